// The test driver's input: drags with the button held, the wheel to what lies under
// the pointer (an open native edit first), and keys pressed and released apart.
#include "platform/dui/NativeEdit.h"
#include "platform/dui/tests/TestWindow.h"

#include <gtest/gtest.h>

using namespace duitest;

namespace {

// Records the events a control receives (through its OnEvent delegates).
struct EventLog {
  // Key state holds the MK_ flags of the event, such as MK_LBUTTON while the left button is down.
  struct Entry {
    int type;
    WPARAM keyState;
    POINT pt;
  };
  std::vector<Entry> entries;
  bool Record(void* param) {
    auto* e = static_cast<TEventUI*>(param);
    entries.push_back(Entry{e->Type, e->wKeyState, e->ptMouse});
    return true;
  }
  // Keeps the order and repeats of the chosen types and drops the rest; for example,
  // {UIEVENT_KEYDOWN, UIEVENT_KEYUP} leaves out every mouse event.
  std::vector<int> Types(std::initializer_list<int> wanted) const {
    std::vector<int> out;
    for (const Entry& e : entries)
      if (std::find(wanted.begin(), wanted.end(), e.type) != wanted.end()) out.push_back(e.type);
    return out;
  }
};

class DuiDriver : public ::testing::Test {
protected:
  void SetUp() override {
    SetUpGui();
    wnd.Create(nullptr, L"driver", WS_POPUP | WS_VISIBLE, 0, 0, 0, 0);
    ASSERT_TRUE(wnd.IsCreated());
    uitest::Layout(&wnd);
  }
  // A slider from 0 to 100 floating over the list, its thumb (10 x 10) at the left end.
  CSliderUI* AddSlider() {
    auto* slider = new CSliderUI;
    slider->SetName(L"slider");
    slider->SetFloat(true);
    slider->SetFixedXY(SIZE{10, 160});
    slider->SetFixedWidth(200);
    slider->SetFixedHeight(20);
    // Each move of the thumb while it is held then notifies "movevaluechanged", which the drag
    // test counts.
    slider->SetCanSendMove(true);
    wnd.Find<CContainerUI>(L"root")->Add(slider);
    // The delegate is attached after the slider is added, so only events from this point on are
    // logged.
    slider->OnEvent += MakeDelegate(&log, &EventLog::Record);
    uitest::Layout(&wnd);
    return slider;
  }
  TestWindow wnd;
  EventLog log;
};

TEST_F(DuiDriver, ADragHoldsTheButtonFromPressToRelease) {
  CSliderUI* slider = AddSlider();
  RECT thumb = slider->GetThumbRect();
  POINT from{(thumb.left + thumb.right) / 2, (thumb.top + thumb.bottom) / 2};
  // The target, 205, is the right end of the track (210 - 5), so the value reaches 100.
  ASSERT_TRUE(uitest::Drag(&wnd, from, POINT{205, from.y}, 4));
  EXPECT_EQ(slider->GetValue(), 100);
  EXPECT_EQ(wnd.Count(L"movevaluechanged", L"slider"), 4);
  EXPECT_EQ(wnd.Count(L"valuechanged", L"slider"), 1);
  // The first move carries the pointer to the thumb before the press. Then come the four held
  // steps and the release, which alone gives the one "valuechanged".
  EXPECT_EQ(log.Types({UIEVENT_BUTTONDOWN, UIEVENT_MOUSEMOVE, UIEVENT_BUTTONUP}),
            (std::vector<int>{UIEVENT_MOUSEMOVE, UIEVENT_BUTTONDOWN, UIEVENT_MOUSEMOVE, UIEVENT_MOUSEMOVE,
                              UIEVENT_MOUSEMOVE, UIEVENT_MOUSEMOVE, UIEVENT_BUTTONUP}));
  // Only the four steps made with the button down carry MK_LBUTTON; the move before the press does
  // not.
  int held = 0;
  for (const auto& e : log.entries)
    if (e.type == UIEVENT_MOUSEMOVE && (e.keyState & MK_LBUTTON) != 0) ++held;
  EXPECT_EQ(held, 4);
  EXPECT_EQ(log.entries.back().pt.x, 205);
}

TEST_F(DuiDriver, TheStepsOfADragCanBeWatchedOneByOne) {
  CSliderUI* slider = AddSlider();
  RECT thumb = slider->GetThumbRect();
  POINT from{(thumb.left + thumb.right) / 2, (thumb.top + thumb.bottom) / 2};
  ASSERT_TRUE(uitest::ButtonDownAt(&wnd, from));
  ASSERT_TRUE(uitest::MoveHeldTo(&wnd, POINT{110, from.y}));
  // Halfway along the track (10 + 5 to 210 - 5), still held.
  EXPECT_EQ(slider->GetValue(), 50);
  EXPECT_EQ(wnd.Count(L"valuechanged"), 0);
  // x = 0 lies left of the track's start at 15, so the value stops at 0.
  ASSERT_TRUE(uitest::MoveHeldTo(&wnd, POINT{0, from.y}));
  ASSERT_TRUE(uitest::ButtonUpAt(&wnd, POINT{0, from.y}));
  EXPECT_EQ(slider->GetValue(), 0);
  EXPECT_EQ(wnd.Count(L"valuechanged"), 1);
}

TEST_F(DuiDriver, TheWheelReachesAnOpenNativeEditBeforeTheWindow) {
  auto* list = wnd.Find<CListUI>(L"list");
  for (int i = 0; i < 10; ++i) {
    auto* row = new CListTextElementUI;
    row->SetFixedHeight(30);
    list->Add(row);
  }
  uitest::Layout(&wnd);
  RECT rc = list->GetPos();
  POINT centre{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
  CScrollBarUI* bar = list->GetList()->GetVerticalScrollBar();
  // With a consumed wheel the list must stay where it is. With the wheel left, it goes on to the
  // window and scrolls the list down.
  for (bool consumed : {true, false}) {
    SCOPED_TRACE(consumed ? "the edit takes the wheel" : "the edit leaves it");
    std::vector<int> deltas;
    CNativeEdit::Handlers handlers;
    handlers.onWheel = [&](int delta) {
      deltas.push_back(delta);
      return consumed;
    };
    // A new edit for each pass, inset 10 pixels inside the list, so the list's centre lies over
    // it.
    CNativeEdit edit(wnd.GetPaintManager(), std::move(handlers));
    edit.SetRect(RECT{rc.left + 10, rc.top + 10, rc.right - 10, rc.bottom - 10});
    edit.Show(true);
    // Reset so each pass sees only its own scroll.
    bar->SetScrollPos(0);
    ASSERT_TRUE(uitest::WheelAt(&wnd, centre, -1));
    // One notch down arrives as -120.
    EXPECT_EQ(deltas, std::vector<int>{-120});
    EXPECT_EQ(bar->GetScrollPos() > 0, !consumed);
  }
  // Beside the edit the wheel goes to the window as before.
  bar->SetScrollPos(0);
  // Two pixels inside the list's corner lies outside the edit's inset rectangle.
  ASSERT_TRUE(uitest::WheelAt(&wnd, POINT{rc.left + 2, rc.top + 2}, -1));
  EXPECT_GT(bar->GetScrollPos(), 0);
}

TEST_F(DuiDriver, KeysGoDownAndUpApart) {
  // To an open native edit that has the focus.
  std::vector<std::string> seen;
  CNativeEdit::Handlers handlers;
  handlers.onKeyDown = [&](UINT vk) {
    seen.push_back("down " + std::to_string(vk));
    return true;
  };
  handlers.onKeyUp = [&](UINT vk) {
    seen.push_back("up " + std::to_string(vk));
    return true;
  };
  CNativeEdit edit(wnd.GetPaintManager(), std::move(handlers));
  edit.SetRect(RECT{10, 119, 390, 143});
  edit.Show(true);
  // Without the focus the keys would not reach the edit.
  edit.Focus();
  ASSERT_TRUE(uitest::KeyDown(&wnd, VK_RETURN));
  // 13 is the value of VK_RETURN. KeyDown alone must not also give an up.
  EXPECT_EQ(seen, std::vector<std::string>{"down 13"});
  ASSERT_TRUE(uitest::KeyUp(&wnd, VK_RETURN));
  EXPECT_EQ(seen, (std::vector<std::string>{"down 13", "up 13"}));
  // To the window's focused control once the edit is gone.
  edit.Show(false);
  CControlUI* button = wnd.Find<CControlUI>(L"fixedbtn");
  button->OnEvent += MakeDelegate(&log, &EventLog::Record);
  wnd.GetPaintManager()->SetFocus(button);
  ASSERT_TRUE(uitest::KeyDown(&wnd, VK_DOWN));
  // Before KeyUp only the key-down event has arrived.
  EXPECT_EQ(log.Types({UIEVENT_KEYDOWN, UIEVENT_KEYUP}), std::vector<int>{UIEVENT_KEYDOWN});
  ASSERT_TRUE(uitest::KeyUp(&wnd, VK_DOWN));
  EXPECT_EQ(log.Types({UIEVENT_KEYDOWN, UIEVENT_KEYUP}), (std::vector<int>{UIEVENT_KEYDOWN, UIEVENT_KEYUP}));
}

}  // namespace
