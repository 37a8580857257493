// How controls are initialised and receive the manager's events: DoInit once, the
// set-cursor event, the caption's hit test, and the shared button state of the base.
#include "platform/dui/tests/TestWindow.h"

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

}  // namespace
