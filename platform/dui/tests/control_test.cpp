// How controls are initialised and receive the manager's events: DoInit once, the
// set-cursor event, the caption's hit test, and the shared button state of the base.
#include "platform/dui/tests/TestWindow.h"

#include "platform/dui/QtHost.h"

#include <gtest/gtest.h>

#include <map>

using namespace duitest;

namespace {

std::map<std::wstring, int> g_inits;

// A control that counts its initialisations by name.
class Part : public CControlUI {
public:
  explicit Part(LPCTSTR name) { SetName(name); }
  void DoInit() override { ++g_inits[GetName()]; }
};

// A composite: builds a part in DoInit and another when the skin asks ("makepart").
class Composite : public CHorizontalLayoutUI {
public:
  void DoInit() override {
    ++g_inits[GetName()];
    Add(new Part((GetName() + L".built").c_str()));
  }
  void SetAttribute(LPCTSTR name, LPCTSTR value) override {
    if (EqualsNoCase(name, L"makepart")) Add(new Part(value));
    else CHorizontalLayoutUI::SetAttribute(name, value);
  }
};

class PartsWindow : public TestWindow {
public:
  PartsWindow() : TestWindow(L"test_parts.xml") {}
  CControlUI* CreateControl(LPCTSTR pstrClass) override {
    if (EqualsNoCase(pstrClass, L"Composite")) return new Composite;
    return TestWindow::CreateControl(pstrClass);
  }
};

class DuiControlInit : public ::testing::Test {
protected:
  void SetUp() override {
    SetUpGui();
    g_inits.clear();
    wnd.Create(nullptr, L"parts", WS_POPUP | WS_VISIBLE, 0, 0, 0, 0);
    ASSERT_TRUE(wnd.IsCreated());
    uitest::Layout(&wnd);
  }
  PartsWindow wnd;
};

TEST_F(DuiControlInit, EachControlOfTheSkinIsInitialisedOnce) {
  EXPECT_EQ(g_inits, (std::map<std::wstring, int>{{L"comp", 1}, {L"comp.built", 1}, {L"early", 1}}));
  auto* comp = wnd.Find<CContainerUI>(L"comp");
  ASSERT_NE(comp, nullptr);
  EXPECT_EQ(comp->GetCount(), 2);  // the part of the attribute and the one of DoInit
  for (LPCTSTR name : {L"comp", L"comp.built", L"early"}) EXPECT_TRUE(wnd.Find<CControlUI>(name)->IsInited());
}

TEST_F(DuiControlInit, ControlsJoiningTheLiveTreeAreInitialisedOnceAndMovingKeepsThem) {
  auto* box = wnd.Find<CContainerUI>(L"box");
  auto* comp = wnd.Find<CContainerUI>(L"comp");
  // A part moved from one container to another.
  CControlUI* early = wnd.Find<CControlUI>(L"early");
  ASSERT_TRUE(comp->Remove(early, true));
  ASSERT_TRUE(box->Add(early));
  EXPECT_EQ(early->GetParent(), box);
  // A composite added at run time builds its part once, also when moved afterwards.
  auto* late = new Composite;
  late->SetName(L"late");
  ASSERT_TRUE(box->Add(late));
  ASSERT_TRUE(box->Remove(late, true));
  ASSERT_TRUE(comp->Add(late));
  EXPECT_EQ(late->GetCount(), 1);
  EXPECT_EQ(g_inits, (std::map<std::wstring, int>{
                         {L"comp", 1}, {L"comp.built", 1}, {L"early", 1}, {L"late", 1}, {L"late.built", 1}}));
}

TEST_F(DuiControlInit, AFragmentBuiltIntoALiveContainerJoinsItOnceItsAttributesAreSet) {
  auto* box = wnd.Find<CContainerUI>(L"box");
  CDialogBuilder builder;
  CControlUI* frag = builder.Create(L"<Composite name='frag' makepart='frag.attr' width='20'/>", nullptr, &wnd,
                                    wnd.GetPaintManager(), box);
  ASSERT_NE(frag, nullptr);
  EXPECT_EQ(frag->GetParent(), box);
  EXPECT_EQ(frag->GetManager(), wnd.GetPaintManager());
  EXPECT_EQ(frag->GetFixedWidth(), 20);
  auto* parts = static_cast<CContainerUI*>(frag->GetInterface(L"Container"));
  ASSERT_EQ(parts->GetCount(), 2);
  EXPECT_EQ(parts->GetItemAt(0)->GetManager(), wnd.GetPaintManager());
  // DoInit saw the attributes (its part is named after the control).
  EXPECT_EQ(g_inits[L"frag"], 1);
  EXPECT_EQ(g_inits[L"frag.built"], 1);
  EXPECT_EQ(g_inits[L"frag.attr"], 1);
}

// A control with the flags it is given, answering "Cst_Edit" as a custom edit does; it
// shows the west-east cursor and counts the events it receives by type.
class Flagged : public CControlUI {
public:
  Flagged(LPCTSTR name, UINT flags, RECT pos) : m_flags(flags) {
    SetName(name);
    SetFloat(true);
    SetFixedXY(SIZE{pos.left, pos.top});
    SetFixedWidth(RectWidth(pos));
    SetFixedHeight(RectHeight(pos));
  }
  UINT GetControlFlags() const override { return m_flags; }
  LPVOID GetInterface(LPCTSTR name) override {
    if (EqualsNoCase(name, L"Cst_Edit")) return this;
    return CControlUI::GetInterface(name);
  }
  void DoEvent(TEventUI& event) override {
    ++seen[event.Type];
    if (event.Type == UIEVENT_SETCURSOR) {
      lastCursorPoint = event.ptMouse;
      if (m_pManager) m_pManager->SetCursor(IDC_SIZEWE);
      return;
    }
    CControlUI::DoEvent(event);
  }
  std::map<int, int> seen;
  POINT lastCursorPoint;

private:
  UINT m_flags;
};

// Counts the events of any control through its OnEvent delegates.
struct EventCount {
  std::map<int, int> seen;
  bool Count(void* param) {
    ++seen[static_cast<TEventUI*>(param)->Type];
    return true;
  }
};

class DuiManagerEvents : public ::testing::Test {
protected:
  void SetUp() override {
    SetUpGui();
    wnd.Create(nullptr, L"events", WS_POPUP | WS_VISIBLE, 0, 0, 0, 0);
    ASSERT_TRUE(wnd.IsCreated());
    uitest::Layout(&wnd);
  }
  Flagged* AddFlagged(LPCTSTR name, UINT flags, RECT pos) {
    auto* c = new Flagged(name, flags, pos);
    wnd.Find<CContainerUI>(L"root")->Add(c);
    uitest::Layout(&wnd);
    return c;
  }
  static POINT Centre(CControlUI* c) {
    RECT rc = c->GetPos();
    return POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
  }
  Qt::CursorShape Cursor() { return wnd.Host()->cursor().shape(); }
  TestWindow wnd;
};

TEST_F(DuiManagerEvents, OnlyControlsWithTheirOwnCursorGetTheSetCursorEvent) {
  struct Row {
    UINT flags;
    bool gets;
  } rows[] = {{0, false}, {UIFLAG_TABSTOP, false}, {UIFLAG_SETCURSOR, true}, {UIFLAG_TABSTOP | UIFLAG_SETCURSOR, true}};
  int x = 150;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.flags);
    Flagged* c = AddFlagged(L"flagged", row.flags, RECT{x, 150, x + 20, 170});
    x += 30;
    ASSERT_TRUE(uitest::MoveMouse(&wnd, Centre(c)));
    EXPECT_EQ(c->seen[UIEVENT_SETCURSOR], row.gets ? 1 : 0);
    EXPECT_EQ(Cursor(), row.gets ? Qt::SizeHorCursor : Qt::ArrowCursor);
    if (row.gets) {
      EXPECT_EQ(c->lastCursorPoint.x, Centre(c).x);
    }
    uitest::MoveMouse(&wnd, POINT{5, 295});
    EXPECT_EQ(Cursor(), Qt::ArrowCursor);
  }
}

TEST_F(DuiManagerEvents, AControlHoldingThePointerKeepsItsCursorOutsideItself) {
  Flagged* c = AddFlagged(L"handle", UIFLAG_SETCURSOR, RECT{150, 150, 170, 170});
  ASSERT_TRUE(uitest::ButtonDownAt(&wnd, Centre(c)));
  ASSERT_TRUE(uitest::MoveHeldTo(&wnd, POINT{5, 295}));
  EXPECT_EQ(c->seen[UIEVENT_SETCURSOR], 2);
  EXPECT_EQ(c->lastCursorPoint.y, 295);
  EXPECT_EQ(Cursor(), Qt::SizeHorCursor);
  ASSERT_TRUE(uitest::ButtonUpAt(&wnd, POINT{5, 295}));
  uitest::MoveMouse(&wnd, POINT{5, 294});
  EXPECT_EQ(Cursor(), Qt::ArrowCursor);
}

TEST_F(DuiManagerEvents, InTheCaptionControlsThatTakeThePointerKeepThePress) {
  // The whole window is caption here.
  wnd.GetPaintManager()->SetCaptionRect(RECT{0, 0, 0, 300});
  auto* list = wnd.Find<CListUI>(L"list");
  for (int i = 0; i < 10; ++i) {
    auto* row = new CListTextElementUI;
    row->SetFixedHeight(30);
    row->SetName((L"row" + std::to_wstring(i)).c_str());
    list->Add(row);
  }
  AddFlagged(L"custom edit", UIFLAG_TABSTOP | UIFLAG_SETCURSOR, RECT{150, 150, 170, 170});
  AddFlagged(L"tab stop", UIFLAG_TABSTOP, RECT{180, 150, 200, 170});
  AddFlagged(L"own cursor", UIFLAG_SETCURSOR, RECT{210, 150, 230, 170});
  AddFlagged(L"passive", 0, RECT{240, 150, 260, 170});
  CScrollBarUI* bar = list->GetList()->GetVerticalScrollBar();
  bar->SetName(L"listbar");
  struct Row {
    LPCTSTR name;
    bool keeps;
  } rows[] = {
      {L"custom edit", true}, {L"tab stop", true}, {L"own cursor", true}, {L"passive", false},
      {L"fixedbtn", true},    {L"opt2", true},     {L"edit", true},       {L"row1", true},
      {L"listbar", true},     {L"titlelb", false}, {L"adj1", false},      {L"prog", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(qm::WideToUtf8(row.name));
    CControlUI* c = row.name == std::wstring(L"listbar") ? bar : wnd.Find<CControlUI>(row.name);
    ASSERT_NE(c, nullptr);
    EventCount count;
    c->OnEvent += MakeDelegate(&count, &EventCount::Count);
    POINT pt = Centre(c);
    if (c == bar) pt.y = bar->GetPos().bottom - 2;  // beside the thumb
    ASSERT_TRUE(uitest::ClickAt(&wnd, pt));
    EXPECT_EQ(count.seen[UIEVENT_BUTTONDOWN], row.keeps ? 1 : 0);
    c->OnEvent -= MakeDelegate(&count, &EventCount::Count);
  }
}

// Keeps the types of the events handed to it.
template <class Base>
class Recorder : public Base {
public:
  void DoEvent(TEventUI& event) override { types.push_back(event.Type); }
  std::vector<int> types;
};

TEST(DuiButtonState, StockControlsShareTheBaseStateAndHandMouseEventsOnWhenMouseDisabled) {
  SetUpGui();
  Recorder<CHorizontalLayoutUI> parent;
  auto* list = new Recorder<CListUI>;
  parent.Add(list);
  auto* row = new CListTextElementUI;
  list->Add(row);
  struct Row {
    const char* name;
    CControlUI* control;
    std::vector<int>* receiver;  // where a mouse-disabled control's events go
    bool hot;                    // follows mouse enter and leave
  } rows[] = {
      {"button", new CButtonUI, &parent.types, true},
      {"option", new COptionUI, &parent.types, true},
      {"edit", new CEditUI, &parent.types, true},
      {"slider", new CSliderUI, &parent.types, false},
      {"list row", row, &list->types, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    if (r.control != row) parent.Add(r.control);
    r.control->SetPos(RECT{0, 0, 10, 10});
    auto send = [&](int type) {
      TEventUI e;
      e.Type = type;
      e.ptMouse = POINT{5, 5};
      r.control->DoEvent(e);
    };
    send(UIEVENT_MOUSEENTER);
    EXPECT_EQ((r.control->GetButtonState() & UISTATE_HOT) != 0, r.hot);
    send(UIEVENT_MOUSELEAVE);
    EXPECT_EQ(r.control->GetButtonState() & UISTATE_HOT, 0u);
    r.control->SetButtonState(UISTATE_HOT | UISTATE_CAPTURED);
    r.control->SetEnabled(false);
    EXPECT_EQ(r.control->GetButtonState(), 0u);  // disabling clears the state
    send(UIEVENT_MOUSEENTER);
    EXPECT_EQ(r.control->GetButtonState(), 0u);
    r.control->SetEnabled(true);
    // Without mouse input, mouse events go to the parent or owner instead.
    r.control->SetMouseEnabled(false);
    r.receiver->clear();
    send(UIEVENT_BUTTONDOWN);
    send(UIEVENT_SCROLLWHEEL);
    EXPECT_EQ(*r.receiver, (std::vector<int>{UIEVENT_BUTTONDOWN, UIEVENT_SCROLLWHEEL}));
    EXPECT_EQ(r.control->GetButtonState(), 0u);
  }
  // A mouse-disabled list hands them to its parent in turn.
  list->SetMouseEnabled(false);
  parent.types.clear();
  TEventUI e;
  e.Type = UIEVENT_BUTTONUP;
  list->CListUI::DoEvent(e);
  EXPECT_EQ(parent.types, std::vector<int>{UIEVENT_BUTTONUP});
}

}  // namespace

TEST(DuiPainting, AControlShowsOnlyWithinTheRoomItsContainersGiveIt) {
  SetUpGui();
  TestWindow wnd(L"test_clip.xml");
  wnd.Create(nullptr, L"clip", WS_POPUP | WS_VISIBLE, 0, 0, 0, 0);
  ASSERT_TRUE(wnd.IsCreated());
  uitest::Layout(&wnd);
  ASSERT_EQ(wnd.Find<CControlUI>(L"tall")->GetPos(), (RECT{0, 0, 200, 120}));
  ASSERT_EQ(wnd.Find<CControlUI>(L"wide")->GetPos(), (RECT{0, 50, 180, 90}));
  struct Probe {
    POINT pt;
    DWORD colour;
  } probes[] = {
      {{100, 25}, 0xFFFF0000},  // the tall child inside its box
      {{100, 70}, 0xFF000000},  // ... and below the box: the root's black, not red
      {{50, 70}, 0xFF00FF00},   // the wide child inside its row's client area
      {{150, 70}, 0xFF000000},  // ... and in the row's inset
  };
  for (const Probe& p : probes) {
    EXPECT_EQ(uitest::PixelAt(&wnd, p.pt), p.colour) << p.pt.x << "," << p.pt.y;
  }
  wnd.DestroyWindow();
}
