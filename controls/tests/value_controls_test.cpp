// Value edits, sliders and value-adjust modules: their parts and looks, and the custom
// events between them and up to the nearest receiver of the named class.
#include "controls/CustomEvents.h"
#include "controls/ValueControls.h"
#include "controls/tests/support/ControlsTestWindow.h"

#include <gtest/gtest.h>

using namespace ctltest;

namespace {

// Every test opens values.xml afresh and needs the value edit "ve" and the module "module" from
// it.
class ValueWindow : public ::testing::Test {
protected:
  void SetUp() override {
    SetUpGui();
    ASSERT_TRUE(wnd.Open());
    ve = wnd.Find<CCst_ValueEdit_UI>(L"ve");
    module = wnd.Find<CCst_ValAdjModual_UI>(L"module");
    ASSERT_NE(ve, nullptr);
    ASSERT_NE(module, nullptr);
  }

  // Integer midpoint of the control's current rectangle.
  static POINT Centre(CControlUI* c) {
    RECT rc = c->GetPos();
    return POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
  }
  // Lays out first, so the centre clicked is the control's current position.
  void ClickOn(CControlUI* c) {
    uitest::Layout(&wnd);
    ASSERT_TRUE(uitest::ClickAt(&wnd, Centre(c)));
  }
  // Types into a numeric edit and leaves it for another control.
  void TypeAndLeave(CCst_Edit_UI* edit, LPCTSTR text) {
    // The click must open the edit's native window; typing goes there. Clicking "other" then takes
    // focus away, and the helper waits up to kWaitRealMs for the native window to close.
    ClickOn(edit);
    ASSERT_NE(edit->GetNativeWindow(), nullptr);
    uitest::TypeText(&wnd, text);
    uitest::Click(&wnd, L"other");
    EXPECT_TRUE(ProcessGuiEvents(kWaitRealMs, [&] { return edit->GetNativeWindow() == nullptr; }));
  }
  // Keeps only spy events of one type, in the order they were logged.
  static std::vector<Record> Events(int type) {
    std::vector<Record> out;
    for (auto& r : g_log)
      if (r.kind == L"event" && r.type == type) out.push_back(r);
    return out;
  }

  ControlsTestWindow wnd{L"values.xml"};
  CCst_ValueEdit_UI* ve = nullptr;
  CCst_ValAdjModual_UI* module = nullptr;
};

// The value edit holds one row of three parts: the edit, then minus, then plus, 5 pixels apart.
// The edit works in value mode with limits of -999999 and 999999, and both buttons are 30 wide.
TEST_F(ValueWindow, AValueEditPlacesItsPartsAndStylesThem) {
  auto* row = static_cast<CContainerUI*>(ve->GetItemAt(0));
  ASSERT_EQ(ve->GetCount(), 1);
  ASSERT_EQ(row->GetCount(), 3);
  EXPECT_EQ(row->GetItemAt(0), ve->GetEdit());
  EXPECT_EQ(row->GetItemAt(1), ve->GetMinus());
  EXPECT_EQ(row->GetItemAt(2), ve->GetPlus());
  EXPECT_EQ(row->GetChildPadding(), 5);
  EXPECT_EQ(ve->GetFixedHeight(), 230);
  EXPECT_EQ(ve->GetEdit()->GetName(), L"val_edit");
  EXPECT_TRUE(ve->GetEdit()->IsValueMode());
  EXPECT_EQ(ve->GetEdit()->GetNativeBkColor(), 0xFF333333u);
  EXPECT_EQ(ve->GetEdit()->GetFont(), 5);
  EXPECT_EQ(ve->GetEdit()->GetMaxNum(), 999999);
  EXPECT_EQ(ve->GetEdit()->GetMinNum(), -999999);
  for (CCst_ButtonUI* button : {ve->GetMinus(), ve->GetPlus()}) {
    EXPECT_EQ(button->GetFixedWidth(), 30);
    EXPECT_EQ(button->GetBkColor(), 0xFFAAAAAAu);
  }
  EXPECT_EQ(ve->GetMinus()->GetName(), L"bt_minus");
  EXPECT_EQ(ve->GetPlus()->GetNormalImage(), L"file='skin/res/bt_plus_n.png' ");
  EXPECT_EQ(ve->GetInterface(L"CST_VALUEEDIT"), ve);
}

// Each button steps the number by one and clamps at the limits: minus at -999999 and plus at
// 999999 leave the text as it was. The report to the "receiver" spy comes before the click
// notification, and its wParam holds the number after stepping.
TEST_F(ValueWindow, ButtonsStepTheNumberWithinTheLimitsAndReportItBeforeTheirClick) {
  struct Case {
    LPCTSTR text;
    bool plus;
    LPCTSTR stepped;
  } cases[] = {{L"5", false, L"4"}, {L"5", true, L"6"}, {L"-999999", false, L"-999999"}, {L"999999", true, L"999999"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::wstring(c.text) + (c.plus ? L" plus" : L" minus"));
    ve->GetEdit()->SetText(c.text);
    g_log.clear();
    CCst_ButtonUI* button = c.plus ? ve->GetPlus() : ve->GetMinus();
    ClickOn(button);
    EXPECT_EQ(ve->GetEdit()->GetText(), c.stepped);
    // Focus notifications are left out here, so the check is only on the report and the click, in
    // that order.
    std::vector<Record> seen;  // the report and the click, leaving the focus notifications aside
    for (auto& r : g_log)
      if (r.kind == L"event" || r.name == L"click") seen.push_back(r);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].name, L"receiver");
    EXPECT_EQ(seen[0].type, CSTEVENT_VALUEEDIT_CHANGED);
    EXPECT_EQ(seen[0].sender, ve);
    EXPECT_EQ(static_cast<int>(seen[0].wParam), ReadLeadingInt(c.stepped));
    EXPECT_EQ(seen[1].name, L"click");
    EXPECT_EQ(seen[1].sender, button);
  }
}

// A button-up whose sender is the edit, not a button, steps nothing. It still sends one report,
// carrying the current 12.
TEST_F(ValueWindow, AButtonUpFromAnotherPartReportsTheNumberUnstepped) {
  ve->GetEdit()->SetText(L"12");
  g_log.clear();
  TEventUI up;
  up.Type = UIEVENT_BUTTONUP;
  up.pSender = ve->GetEdit();
  ve->DoEvent(up);
  EXPECT_EQ(ve->GetEdit()->GetText(), L"12");
  auto reports = Events(CSTEVENT_VALUEEDIT_CHANGED);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].wParam, 12u);
}

// Enter gives one "return" notification on key down with no report yet. On key up, focus moves to
// the value edit, which then reports 77 once, and the native edit window closes with the text
// kept.
TEST_F(ValueWindow, EnterInTheEditMovesTheFocusToTheValueEditWhichCommits) {
  CCst_Edit_UI* edit = ve->GetEdit();
  ClickOn(edit);
  g_log.clear();
  uitest::TypeText(&wnd, L"77");
  uitest::KeyDown(&wnd, VK_RETURN);
  EXPECT_EQ(ControlsTestWindow::Count(L"notify", L"return"), 1);
  EXPECT_TRUE(Events(CSTEVENT_VALUEEDIT_CHANGED).empty());
  uitest::KeyUp(&wnd, VK_RETURN);
  EXPECT_EQ(wnd.GetPaintManager()->GetFocus(), ve);
  auto reports = Events(CSTEVENT_VALUEEDIT_CHANGED);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].wParam, 77u);
  EXPECT_TRUE(ProcessGuiEvents(kWaitRealMs, [&] { return edit->GetNativeWindow() == nullptr; }));
  EXPECT_EQ(edit->GetText(), L"77");
}

// The slider and the value edit share the limits -300 and 1080. The slider is 110 by 14 with a
// 14-pixel thumb and starts at 0. The row puts its label above its module in one column, and the
// label is padded 8 pixels from the left.
TEST_F(ValueWindow, AModuleHoldsASliderAndAValueEditOnTheSameLimits) {
  CCst_Slider_UI* slider = module->GetSlider();
  EXPECT_EQ(slider->GetMinValue(), -300);
  EXPECT_EQ(slider->GetMaxValue(), 1080);
  EXPECT_TRUE(slider->IsMouseEnabled());
  EXPECT_EQ(slider->GetValue(), 0);
  EXPECT_EQ(slider->GetFixedWidth(), 110);
  EXPECT_EQ(slider->GetFixedHeight(), 14);
  EXPECT_EQ(slider->GetThumbSize().cx, 14);
  EXPECT_EQ(module->GetValueEdit()->GetEdit()->GetMinNum(), -300);
  EXPECT_EQ(module->GetValueEdit()->GetEdit()->GetMaxNum(), 1080);
  EXPECT_EQ(module->GetFixedHeight(), 230);
  EXPECT_EQ(module->GetBkColor(), 0xFF333333u);
  EXPECT_EQ(module->GetValue(), 0);
  // The row: its module is built with it and placed under the label.
  auto* row = wnd.Find<CCst_TxVAM_UI>(L"row");
  ASSERT_NE(row, nullptr);
  auto* column = static_cast<CContainerUI*>(row->GetItemAt(0));
  ASSERT_EQ(column->GetCount(), 2);
  EXPECT_EQ(column->GetItemAt(0), row->GetLabel());
  EXPECT_EQ(column->GetItemAt(1), row->GetModule());
  EXPECT_EQ(row->GetFixedHeight(), 60);
  EXPECT_EQ(row->GetLabel()->GetTextColor(), 0xFFFFFFFFu);
  EXPECT_EQ(row->GetLabel()->GetPadding(), (RECT{8, 0, 0, 0}));
}

// Value = -300 + offset * 1380 / 96, where 1380 = 1080 - (-300) and offset counts from left + 7,
// clamped to 0..96. For 24 pixels: 24 * 1380 / 96 = 345, giving 45. For 48 pixels: 690, giving
// 390. right - 8 is offset 95: 1365.6, truncated to 1365, giving 1065. Points outside the track
// give the end values.
TEST_F(ValueWindow, ReleasingTheThumbSetsTheValueByThePointerAtBothEndsAndInside) {
  CCst_Slider_UI* slider = module->GetSlider();
  uitest::Layout(&wnd);
  RECT rc = slider->GetPos();
  ASSERT_EQ(RectWidth(rc), 110);
  int y = (rc.top + rc.bottom) / 2;
  // h = 7; the track runs over 110 - 14 = 96 pixels from left + 7.
  struct Case {
    int x;
    int value;
  } cases[] = {{rc.left - 20, -300},      {rc.left + 7, -300},  {rc.left + 7 + 24, 45},
               {rc.left + 7 + 48, 390},   {rc.right - 8, 1065}, {rc.right - 7, 1080},
               {rc.right + 30, 1080}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x - rc.left);
    g_log.clear();
    RECT t = slider->GetThumbRect();
    POINT thumb{(t.left + t.right) / 2, (t.top + t.bottom) / 2};
    ASSERT_TRUE(uitest::ButtonDownAt(&wnd, thumb));
    ASSERT_TRUE(uitest::MoveHeldTo(&wnd, POINT{c.x, y}));
    ASSERT_TRUE(uitest::ButtonUpAt(&wnd, POINT{c.x, y}));
    EXPECT_EQ(slider->GetValue(), c.value);
    EXPECT_EQ(module->GetValue(), c.value);
    EXPECT_EQ(module->GetValueEdit()->GetEdit()->GetText(), std::to_wstring(c.value));
    // Each release makes exactly one "valuechanged" notification and one module-changed event. The
    // event reaches the spy "page" with the module as sender.
    EXPECT_EQ(ControlsTestWindow::Count(L"notify", L"valuechanged"), 1);
    auto changed = Events(CSTEVENT_MODULE_CHANGED);
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(changed[0].name, L"page");
    EXPECT_EQ(changed[0].sender, module);
  }
}

// A drag past the slider's right end still shows 1080 in the edit. Because this module sits in no
// spy, no event of any kind is logged.
TEST_F(ValueWindow, AModuleOutsideAnyPageOnlyShowsTheValue) {
  auto* lonely = wnd.Find<CCst_ValAdjModual_UI>(L"lonely");
  uitest::Layout(&wnd);
  RECT rc = lonely->GetSlider()->GetPos();
  g_log.clear();
  ASSERT_TRUE(uitest::Drag(&wnd, Centre(lonely->GetSlider()), POINT{rc.right + 5, (rc.top + rc.bottom) / 2}));
  EXPECT_EQ(lonely->GetValueEdit()->GetEdit()->GetText(), L"1080");
  for (auto& r : g_log) EXPECT_NE(r.kind, L"event") << r.type;
}

// Leaving the edit clamps the typed number to -300..1080 and moves the slider to match: 5000 shows
// 1080 and -999 shows -300. The module's own value stays 0 in every case.
TEST_F(ValueWindow, ALeftEditClampsAndMovesTheSliderOnlyWhenTheValueDiffers) {
  CCst_Edit_UI* edit = module->GetValueEdit()->GetEdit();
  struct Case {
    LPCTSTR typed;
    LPCTSTR shown;
    int slider;
  } cases[] = {{L"500", L"500", 500}, {L"5000", L"1080", 1080}, {L"-999", L"-300", -300}, {L"-300", L"-300", -300}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    TypeAndLeave(edit, c.typed);
    EXPECT_EQ(edit->GetText(), c.shown);
    EXPECT_EQ(module->GetSlider()->GetValue(), c.slider);
    EXPECT_EQ(module->GetValue(), 0);  // only the slider's own reports set it
  }
}

// The cases run in order on one module and are sent straight to it. A first 250 is forwarded once,
// to the spy "rowpage" with the row as sender. A second 250 is not forwarded, because the value is
// unchanged, and -10 is forwarded again.
TEST_F(ValueWindow, ARowForwardsItsModulesChangeToThePageAbove) {
  auto* row = wnd.Find<CCst_TxVAM_UI>(L"row");
  CCst_ValAdjModual_UI* inner = row->GetModule();
  struct Case {
    int value;
    size_t forwarded;
  } cases[] = {{250, 1}, {250, 0}, {-10, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    g_log.clear();
    SendCustomEvent(inner, CSTEVENT_VALUEEDIT_CHANGED, inner->GetValueEdit(), static_cast<WPARAM>(c.value));
    EXPECT_EQ(inner->GetSlider()->GetValue(), c.value);
    auto changed = Events(CSTEVENT_MODULE_CHANGED);
    ASSERT_EQ(changed.size(), c.forwarded);
    if (c.forwarded) {
      EXPECT_EQ(changed[0].name, L"rowpage");
      EXPECT_EQ(changed[0].sender, row);
    }
  }
}

// The wheel over the slider leaves it at 0. Exactly one wheel event reaches the spy "page", the
// module's parent.
TEST_F(ValueWindow, TheWheelOverTheSliderGoesToTheModulesParent) {
  g_log.clear();
  uitest::Layout(&wnd);
  ASSERT_TRUE(uitest::WheelAt(&wnd, Centre(module->GetSlider()), -1));
  EXPECT_EQ(module->GetSlider()->GetValue(), 0);
  auto wheels = Events(UIEVENT_SCROLLWHEEL);
  ASSERT_EQ(wheels.size(), 1u);
  EXPECT_EQ(wheels[0].name, L"page");
}

// Two wheel notches over the open edit step its text to 2 while the slider stays at 0. Only Enter
// passes the number on, and the slider then reads 2.
TEST_F(ValueWindow, TheWheelStepsTheEditedNumberAndTheSliderFollowsOnEnter) {
  CCst_Edit_UI* edit = module->GetValueEdit()->GetEdit();
  ClickOn(edit);
  ASSERT_NE(edit->GetNativeWindow(), nullptr);
  uitest::WheelAt(&wnd, Centre(edit), 1);
  uitest::WheelAt(&wnd, Centre(edit), 1);
  EXPECT_EQ(edit->GetText(), L"2");
  EXPECT_EQ(module->GetSlider()->GetValue(), 0);
  uitest::PressKey(&wnd, VK_RETURN);
  EXPECT_EQ(module->GetSlider()->GetValue(), 2);
}

}  // namespace
