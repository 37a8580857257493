// The edit control with its native edit window, and the numeric edit's clamping.
#include "controls/CustomEvents.h"
#include "controls/EditControls.h"
#include "controls/tests/support/ControlsTestWindow.h"

#include <gtest/gtest.h>

#include <climits>

using namespace ctltest;

namespace {

// ReadLeadingInt skips leading blanks, takes a sign only when a digit follows it at once ("- 3"
// reads 0), and stops at the first non-digit (" -12x" reads -12). Text with no leading number
// reads 0. Numbers past int's range saturate to INT_MAX or INT_MIN instead of wrapping.
TEST(EditNumbers, LeadingIntegersAreReadAndStepsSaturate) {
  struct Case {
    LPCTSTR text;
    int value;
  } cases[] = {{L"41", 41},         {L"abc", 0},           {L"", 0},
               {L" -12x", -12},     {L"+7", 7},            {L"- 3", 0},
               {L"2147483647", INT_MAX}, {L"99999999999", INT_MAX}, {L"-99999999999", INT_MIN}};
  // Streaming c.text into the failure message names the case that failed.
  for (const Case& c : cases) EXPECT_EQ(ReadLeadingInt(c.text), c.value) << c.text;
  // SaturatingAdd holds at int's ends: INT_MAX + 1 stays INT_MAX and INT_MIN - 1 stays INT_MIN.
  EXPECT_EQ(SaturatingAdd(41, 1), 42);
  EXPECT_EQ(SaturatingAdd(INT_MAX, 1), INT_MAX);
  EXPECT_EQ(SaturatingAdd(INT_MIN, -1), INT_MIN);
}

// "01" turns value mode on as "1" does, so the attribute is read as a number, not compared as
// text; "true" and "2" leave it off.
TEST(EditAttributes, ValueModeIsOnOnlyForTheNumberOne) {
  struct Case {
    LPCTSTR value;
    bool on;
  } cases[] = {{L"1", true}, {L"01", true}, {L"2", false}, {L"true", false}, {L"0", false}};
  for (const Case& c : cases) {
    // Each case builds a fresh edit, so a value set by an earlier case cannot carry over.
    Vrex_CEditUI edit;
    edit.SetAttribute(L"EDIT_TX_OR_VAL", c.value);
    EXPECT_EQ(edit.IsValueMode(), c.on) << c.value;
  }
}

TEST(EditAttributes, StartsWithItsDefaultsAndEachAttributeSetsItsField) {
  Vrex_CEditUI edit;
  EXPECT_EQ(edit.GetClass(), std::wstring(L"Vrex_CEditUI"));
  // The edit answers its own interface name in any case ("vrex_ceditui" against the class name
  // "Vrex_CEditUI") but not the generic "Edit".
  EXPECT_EQ(edit.GetInterface(L"vrex_ceditui"), &edit);
  EXPECT_EQ(edit.GetInterface(L"Edit"), nullptr);
  EXPECT_EQ(edit.GetMaxChar(), 255u);
  EXPECT_EQ(edit.GetPasswordChar(), L'*');
  EXPECT_EQ(edit.GetTipValueColor(), 0xFFBAC0C5u);
  EXPECT_EQ(edit.GetNativeBkColor(), 0xFFFFFFFFu);
  EXPECT_EQ(edit.GetBkColor(), 0xFFFFFFFFu);
  // These paddings are the 4 and 3 that the geometry test adds to the item's left and top, and the
  // 6 it takes from its height.
  EXPECT_EQ(edit.GetTextPadding(), (RECT{4, 3, 4, 3}));
  // Both flags hold only while the edit is enabled; after SetEnabled(false) at the end of this
  // test the flags are 0.
  EXPECT_EQ(edit.GetControlFlags(), UIFLAG_TABSTOP | UIFLAG_SETCURSOR);

  // Boolean attributes accept "TRUE" and "true". "passwordchar" keeps only the first character of
  // "#x". Colours parse as hex ARGB with or without a leading '#'.
  edit.SetAttribute(L"ReadOnly", L"TRUE");
  edit.SetAttribute(L"password", L"true");
  edit.SetAttribute(L"passwordchar", L"#x");
  edit.SetAttribute(L"maxchar", L"12");
  edit.SetAttribute(L"numberonly", L"true");
  edit.SetAttribute(L"tipvaluecolor", L"#FF102030");
  edit.SetAttribute(L"nativebkcolor", L"FF333333");
  EXPECT_TRUE(edit.IsReadOnly());
  EXPECT_TRUE(edit.IsPasswordMode());
  EXPECT_EQ(edit.GetPasswordChar(), L'#');
  EXPECT_EQ(edit.GetMaxChar(), 12u);
  // "numberonly" set to true makes ES_NUMBER the only native window style. Any other word, such as
  // "yes" below, clears it.
  EXPECT_EQ(edit.GetWindowStyles(), ES_NUMBER);
  EXPECT_EQ(edit.GetTipValueColor(), 0xFF102030u);
  EXPECT_EQ(edit.GetNativeBkColor(), 0xFF333333u);
  edit.SetAttribute(L"numberonly", L"yes");
  EXPECT_EQ(edit.GetWindowStyles(), 0u);
  edit.SetEnabled(false);
  EXPECT_EQ(edit.GetControlFlags(), 0u);
}

// A limit outside -999999..999999 is dropped and the previous limit stays. The attribute name
// matches in any case ("CST_NUM_MAX"). The ends themselves are accepted: 999999 given after 50
// restores it. 4294967302 is not cut down to 32 bits (that would leave 6, a valid limit), so the
// earlier 50 stays.
TEST(NumericEdit, LimitsBeyondTheRangeAreIgnored) {
  struct Case {
    LPCTSTR name;
    LPCTSTR value;
    int max;
    int min;
    LPCTSTR before = nullptr;  // given to the same attribute first
  } cases[] = {{L"cst_num_max", L"1000000", 999999, -999999}, {L"CST_NUM_MAX", L"50", 50, -999999},
               {L"cst_num_min", L"-1000000", 999999, -999999}, {L"cst_num_min", L"-300", 999999, -300},
               {L"cst_num_max", L"999999", 999999, -999999, L"50"},
               {L"cst_num_min", L"-999999", 999999, -999999, L"-300"},
               {L"cst_num_max", L"4294967302", 50, -999999, L"50"}};
  for (const Case& c : cases) {
    CCst_Edit_UI edit;
    // The optional earlier value goes to the same attribute, so the case checks that a rejected
    // value leaves the earlier limit in place.
    if (c.before) edit.SetAttribute(c.name, c.before);
    edit.SetAttribute(c.name, c.value);
    EXPECT_EQ(edit.GetMaxNum(), c.max) << c.name << L"=" << c.value;
    EXPECT_EQ(edit.GetMinNum(), c.min) << c.name << L"=" << c.value;
  }
  CCst_Edit_UI edit;
  EXPECT_EQ(edit.GetClass(), std::wstring(L"CCst_Edit_UI"));
  EXPECT_EQ(edit.GetInterface(L"cst_edit"), &edit);
  // The numeric edit also answers its base's interface name and returns itself.
  EXPECT_EQ(edit.GetInterface(L"Vrex_CEditUI"), &edit);
}

// The text's leading integer is read as ReadLeadingInt reads it. A value out of range replaces the
// text with the nearer limit, and empty text becomes the clamped 0. A value already in range keeps
// the text as typed: "abc" reads 0 and stays within 0..50, while "x" reads 0 and becomes "-10" in
// -300..-10.
TEST(NumericEdit, ClampingForcesTheTextIntoTheRange) {
  struct Case {
    int min, max;
    LPCTSTR text;
    LPCTSTR clamped;
  } cases[] = {
      {0, 50, L"250", L"50"},   {0, 50, L"-5", L"0"},       {0, 50, L"", L"0"},     {0, 50, L"abc", L"abc"},
      {0, 50, L"25x", L"25x"},  {-300, -10, L"", L"-10"},   {-300, -10, L"x", L"-10"},
      {10, 5, L"7", L"10"},  // crossed limits: the minimum wins
      {-999999, 999999, L"-9999999", L"-999999"},
  };
  for (const Case& c : cases) {
    CCst_Edit_UI edit;
    // The minimum is set before the maximum. In the crossed case the clamp then gives 10 for 7,
    // the minimum.
    edit.SetMinNum(c.min);
    edit.SetMaxNum(c.max);
    edit.SetText(c.text);
    edit.ClampValueText();
    EXPECT_EQ(edit.GetText(), c.clamped) << c.min << ".." << c.max << L" '" << c.text << L"'";
  }
}

class EditWindow : public ::testing::Test {
protected:
  // The GUI is set up before the window is opened. Each test opens edits.xml afresh and needs the
  // plain edit "vrex" found in it.
  void SetUp() override {
    SetUpGui();
    ASSERT_TRUE(wnd.Open());
    vrex = wnd.Find<Vrex_CEditUI>(L"vrex");
    ASSERT_NE(vrex, nullptr);
  }

  // Opens the native edit of an edit control with a click.
  void Edit(LPCTSTR name) {
    // A click on the control must create its native edit window; GetNativeWindow stays null until
    // then.
    ASSERT_TRUE(uitest::Click(&wnd, name));
    ASSERT_NE(wnd.Find<Vrex_CEditUI>(name)->GetNativeWindow(), nullptr);
  }
  // Leaves it by clicking another control, and waits until its window is gone.
  void Leave(LPCTSTR name) {
    uitest::Click(&wnd, L"other");
    auto* edit = wnd.Find<Vrex_CEditUI>(name);
    // The native window goes away only while GUI events are processed, so the check polls for up
    // to kWaitRealMs.
    EXPECT_TRUE(ProcessGuiEvents(kWaitRealMs, [&] { return edit->GetNativeWindow() == nullptr; }));
  }

  ControlsTestWindow wnd{L"edits.xml"};
  Vrex_CEditUI* vrex = nullptr;
};

// Text with no leading number ("abc") reads 0, so Down gives -1. Steps saturate at int's ends.
// Each key press must log exactly two records: the edit's textchanged notify, then a
// CSTEVENT_EDIT_KEY_STEP event with a null sender that carries the key in wParam.
TEST_F(EditWindow, UpAndDownStepTheNumberNotifyTheChangeAndSendTheStepEvent) {
  struct Case {
    LPCTSTR text;
    UINT key;
    LPCTSTR stepped;
  } cases[] = {{L"41", VK_UP, L"42"},
               {L"abc", VK_DOWN, L"-1"},
               {L"2147483647", VK_UP, L"2147483647"},
               {L"-2147483648", VK_DOWN, L"-2147483648"}};
  for (const Case& c : cases) {
    vrex->SetText(c.text);
    Edit(L"vrex");
    // The log is cleared after the click, so only the records from the key press are counted.
    g_log.clear();
    uitest::PressKey(&wnd, c.key);
    EXPECT_EQ(vrex->GetText(), c.stepped) << c.text;
    // The stepped text must appear in both the control and the native window.
    EXPECT_EQ(vrex->GetNativeWindow()->GetWindowText(), c.stepped);
    ASSERT_EQ(g_log.size(), 2u) << c.text;
    EXPECT_EQ(g_log[0].name, L"textchanged");
    EXPECT_EQ(g_log[0].sender, vrex);
    EXPECT_EQ(g_log[1].type, CSTEVENT_EDIT_KEY_STEP);
    EXPECT_EQ(g_log[1].sender, nullptr);
    EXPECT_EQ(g_log[1].wParam, static_cast<WPARAM>(c.key));
    long start = -1, end = -1;
    vrex->GetNativeWindow()->GetSel(&start, &end);
    EXPECT_EQ(end, static_cast<long>(std::wstring(c.stepped).size()));  // the caret after the last character
    // Each case leaves the edit, so the next case opens a new native edit.
    Leave(L"vrex");
  }
}

TEST_F(EditWindow, EnterDownNotifiesReturnAndEnterUpSendsTheReturnEvent) {
  vrex->SetText(L"7");
  Edit(L"vrex");
  g_log.clear();
  // Key down alone must produce exactly one record, the "return" notify from the edit.
  uitest::KeyDown(&wnd, VK_RETURN);
  ASSERT_EQ(g_log.size(), 1u);
  EXPECT_EQ(g_log[0].kind, L"notify");
  EXPECT_EQ(g_log[0].name, L"return");
  EXPECT_EQ(g_log[0].sender, vrex);
  uitest::KeyUp(&wnd, VK_RETURN);
  ASSERT_EQ(g_log.size(), 2u);
  EXPECT_EQ(g_log[1].kind, L"event");
  EXPECT_EQ(g_log[1].name, L"bar");  // passed up from the edit
  EXPECT_EQ(g_log[1].type, CSTEVENT_EDIT_RETURN);
  EXPECT_EQ(g_log[1].sender, vrex);
  // The text is still "7" after Enter, so no newline or other change reached the native edit.
  EXPECT_EQ(vrex->GetText(), L"7");  // Enter never reached the edit
  // Tab is swallowed: the focus stays.
  uitest::PressKey(&wnd, VK_TAB);
  EXPECT_TRUE(vrex->GetNativeWindow()->HasKeyboardFocus());
  // Both the native window and the paint manager must still point at the edit after Tab.
  EXPECT_EQ(wnd.GetPaintManager()->GetFocus(), vrex);
}

// In value mode the wheel steps the number as Up and Down do, and sends CSTEVENT_EDIT_WHEEL_STEP
// with VK_UP or VK_DOWN and a null sender. Otherwise the text stays "5" and a UIEVENT_SCROLLWHEEL
// from the edit reaches the parent, with wParam 0 for forward and 1 for backward.
TEST_F(EditWindow, TheWheelStepsInValueModeAndGoesToAPresetBarOtherwise) {
  struct Case {
    LPCTSTR edit;
    int notches;
    LPCTSTR text;     // after the wheel
    int eventType;    // what reached the edit's parent
    WPARAM wParam;
    bool fromEdit;    // the event's sender is the edit
  } cases[] = {
      {L"valmode", 1, L"6", CSTEVENT_EDIT_WHEEL_STEP, VK_UP, false},
      {L"valmode", -1, L"4", CSTEVENT_EDIT_WHEEL_STEP, VK_DOWN, false},
      {L"vrex", 1, L"5", UIEVENT_SCROLLWHEEL, 0, true},   // forward
      {L"vrex", -1, L"5", UIEVENT_SCROLLWHEEL, 1, true},  // backward
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::wstring(c.edit) + L" " + std::to_wstring(c.notches));
    auto* edit = wnd.Find<Vrex_CEditUI>(c.edit);
    edit->SetText(L"5");
    Edit(c.edit);
    g_log.clear();
    uitest::Wheel(&wnd, c.edit, c.notches);
    EXPECT_EQ(edit->GetText(), c.text);
    // Only "event" records are kept; notifies such as textchanged are not counted.
    std::vector<Record> events;
    for (auto& r : g_log)
      if (r.kind == L"event") events.push_back(r);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, c.eventType);
    EXPECT_EQ(events[0].wParam, c.wParam);
    EXPECT_EQ(events[0].sender, c.fromEdit ? edit : nullptr);
    Leave(c.edit);
  }
}

// The native edit sits inside the 4,3 padding, only as tall as one line of the font, and centred
// in the inner height. For example, an item 30 high with a 16-pixel font has an inner height of 24
// and a top at item.top + 3 + 4.
TEST_F(EditWindow, TheNativeEditLiesInsideThePaddingFittedToTheFontAndCutByTheAncestors) {
  Edit(L"vrex");
  Vrex_CEditWnd* native = vrex->GetNativeWindow();
  RECT item = vrex->GetPos();
  // "Xg" is measured so that the height covers a capital and a descender.
  int font = CRenderEngine::GetTextSize(nullptr, wnd.GetPaintManager(), L"Xg", vrex->GetFont(), vrex->GetTextStyle()).cy;
  int inner = RectHeight(item) - 6;
  // The font must be shorter than the inner height, or the centring offset would not be positive.
  ASSERT_LT(font, inner);
  RECT fitted{item.left + 4, item.top + 3 + (inner - font) / 2, item.right - 4, item.top + 3 + (inner - font) / 2 + font};
  EXPECT_EQ(native->CalPos(), fitted);
  EXPECT_EQ(RectWidth(native->GetClientRect()), RectWidth(fitted));
  EXPECT_EQ(RectHeight(native->GetClientRect()), font);
  // Wider than its container: cut at the container's edge, and the window follows.
  vrex->SetPos(RECT{item.left, item.top, item.left + 2000, item.bottom});
  RECT bar = wnd.Find<CControlUI>(L"bar")->GetClientPos();
  // Once the edit is 2000 wide, the native edit's right side is cut to the container's client
  // edge. The window's client width follows the cut rectangle.
  EXPECT_EQ(native->CalPos().right, bar.right);
  EXPECT_EQ(RectWidth(native->GetClientRect()), bar.right - fitted.left);
  wnd.Find<CControlUI>(L"bar")->SetVisible(false);
  // With the container hidden, no area is left and the rectangle is empty.
  EXPECT_EQ(native->CalPos(), RECT{});
}

TEST_F(EditWindow, AnEmptyEditShowsItsTipInTheTipColour) {
  // Counts pixels of the given colour within the edit's rectangle; one pixel is enough.
  auto paintedIn = [&](DWORD colour) { return uitest::CountPixels(&wnd, vrex->GetPos(), colour) > 0; };
  vrex->SetText(L"");
  // 0xFFBAC0C5 is the default tip colour checked in the defaults test.
  EXPECT_TRUE(paintedIn(0xFFBAC0C5));
  vrex->SetAttribute(L"tipvaluecolor", L"#FF102030");
  EXPECT_TRUE(paintedIn(0xFF102030));
  EXPECT_FALSE(paintedIn(0xFFBAC0C5));
  vrex->SetText(L"type here");  // the tip's own text shows as the tip
  EXPECT_TRUE(paintedIn(0xFF102030));
  vrex->SetText(L"typed");
  EXPECT_FALSE(paintedIn(0xFF102030));
  // Any other text is drawn in 0xFF112233 instead of the tip colour.
  EXPECT_TRUE(paintedIn(0xFF112233));
}

TEST_F(EditWindow, TypingIsCopiedIntoTheControlAndLeavingClosesTheNativeEdit) {
  Edit(L"vrex");
  g_log.clear();
  uitest::TypeText(&wnd, L"ab1");
  EXPECT_EQ(vrex->GetText(), L"ab1");
  // Each of the three typed characters sends its own textchanged notify.
  EXPECT_EQ(ControlsTestWindow::Count(L"notify", L"textchanged"), 3);
  Leave(L"vrex");
  EXPECT_EQ(vrex->GetText(), L"ab1");
  // Leaving keeps the typed text and moves the focus to the clicked control.
  EXPECT_EQ(wnd.GetPaintManager()->GetFocus()->GetName(), L"other");
}

TEST_F(EditWindow, TurningInvisibleClosesAnOpenNativeEdit) {
  struct Case {
    LPCTSTR hidden;  // the edit itself, or its container
  } cases[] = {{L"vrex"}, {L"bar"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hidden);
    Edit(L"vrex");
    wnd.Find<CControlUI>(c.hidden)->SetVisible(false);
    EXPECT_TRUE(ProcessGuiEvents(kWaitRealMs, [&] { return vrex->GetNativeWindow() == nullptr; }));
    // Visibility and layout are restored so the next case's click hits the edit again.
    wnd.Find<CControlUI>(c.hidden)->SetVisible(true);
    uitest::Layout(&wnd);
  }
}

TEST_F(EditWindow, NativeColoursFollowTheAttributes) {
  struct Case {
    LPCTSTR bk;
    LPCTSTR text;
    DWORD nativeBk;
    DWORD nativeText;
  } cases[] = {{L"#FFFFFFFF", L"#FF00FF00", 0xFFFFFFFF, 0},  // system colours, text colour too
               {L"#FF333333", L"0", 0xFF333333, 0xFF112233},  // the label's text colour
               {L"#FF333333", L"#FF00FF00", 0xFF333333, 0xFF00FF00}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bk);
    vrex->SetAttribute(L"nativebkcolor", c.bk);
    vrex->SetAttribute(L"nativetextcolor", c.text);
    Edit(L"vrex");
    EXPECT_EQ(vrex->GetNativeWindow()->GetBkColor(), c.nativeBk);
    EXPECT_EQ(vrex->GetNativeWindow()->GetTextColor(), c.nativeText);
    Leave(L"vrex");
  }
}

// Setting text while the native edit is open puts the caret at the old selection end, cut to the
// new length. A caret at 5 with "hi" ends at 2, and a caret at 3 with "abcdef" stays at 3. Each
// SetText sends one textchanged notify.
TEST_F(EditWindow, TextSetWhileEditingKeepsTheCaretAtTheOldSelectionEnd) {
  struct Case {
    long caret;
    LPCTSTR text;
    long kept;
  } cases[] = {{5, L"hi", 2}, {3, L"abcdef", 3}};
  for (const Case& c : cases) {
    vrex->SetText(L"hello");
    Edit(L"vrex");
    vrex->GetNativeWindow()->SetSel(c.caret, c.caret);
    g_log.clear();
    vrex->SetText(c.text);
    long start = -1, end = -1;
    vrex->GetNativeWindow()->GetSel(&start, &end);
    EXPECT_EQ(start, c.kept) << c.text;
    EXPECT_EQ(end, c.kept) << c.text;
    EXPECT_EQ(vrex->GetNativeWindow()->GetWindowText(), c.text);
    EXPECT_EQ(ControlsTestWindow::Count(L"notify", L"textchanged"), 1);
    Leave(L"vrex");
  }
}

// Removing the edit while its native edit is open must not leave the focus pointing at it once 50
// ms of events have run. vrex is not used after the removal.
TEST_F(EditWindow, AnEditRemovedWhileItsNativeEditIsOpenLeavesNothingBehind) {
  Edit(L"vrex");
  auto* bar = wnd.Find<CContainerUI>(L"bar");
  ASSERT_TRUE(bar->Remove(vrex));
  ProcessGuiEvents(50);
  EXPECT_EQ(wnd.GetPaintManager()->GetFocus(), nullptr);
}

// Leaving applies the same clamping as ClampValueText: 250 drops to 50, -5 rises to 0, "abc" is
// kept, and the empty "neg" edit gets -10.
TEST_F(EditWindow, NumericEditClampsWhenLeft) {
  struct Case {
    LPCTSTR name;
    LPCTSTR typed;
    LPCTSTR left;
  } cases[] = {{L"num", L"250", L"50"}, {L"num", L"-5", L"0"}, {L"num", L"abc", L"abc"}, {L"neg", L"", L"-10"}};
  for (const Case& c : cases) {
    auto* edit = wnd.Find<CCst_Edit_UI>(c.name);
    // The text is cleared first so the typed text is the whole value.
    edit->SetText(L"");
    Edit(c.name);
    uitest::TypeText(&wnd, c.typed);
    Leave(c.name);
    EXPECT_EQ(edit->GetText(), c.left) << c.name << L" " << c.typed;
  }
}

}  // namespace
