// Buttons, labels and options: their size estimate and the two-look button.
#include "controls/Buttons.h"
#include "controls/tests/support/SkinHost.h"

#include <gtest/gtest.h>

#include <climits>

using namespace ctltest;

namespace {

TEST(CustomButtons, AutoCalculatedWidthIsTheTextAndItsPaddingInUnscaledUnits) {
  // The width is checked at 100 and 150 percent. At 150, text plus padding measuring 120 device
  // pixels gives MulDiv(120, 100, 150) = 80 as the fixed width, and the drawn width is 80 scaled
  // back up.
  for (int scale : {100, 150}) {
    SCOPED_TRACE("scale " + std::to_string(scale));
    auto host = OpenSkin(
        L"<TestHLayout><Cst_Label name=\"lb\" text=\"Firmware\" autocalcwidth=\"true\" textpadding=\"5,0,5,0\"/>"
        L"<Control/></TestHLayout>");
    ASSERT_TRUE(host);
    CPaintManagerUI* pm = host->GetPaintManager();
    // The scale changes after the skin is opened, and the following layout recomputes the estimate
    // at that scale.
    pm->SetDPI(scale);
    host->Layout();
    auto* label = host->Find<CLabelUI>(L"lb");
    RECT text{0, 0, 9999, 9999};
    // The text is measured into a large rectangle with the label's own style plus DT_CALCRECT, so
    // it is not clipped and matches what the label measures.
    CRenderEngine::DrawText(nullptr, pm, text, L"Firmware", 0, -1, label->GetTextStyle() | DT_CALCRECT);
    CDPI* dpi = pm->GetDPIObj();
    int expected = MulDiv(RectWidth(text) + 2 * dpi->Scale(5), 100, scale);
    // A zero-width measurement would make the width check pass trivially.
    EXPECT_GT(RectWidth(text), 0);
    EXPECT_EQ(label->GetFixedWidth(), expected);
    EXPECT_EQ(label->GetWidth(), dpi->Scale(expected));
  }
}

// Paddings at INT_MAX, or past the int range, would overflow the sum. The fixed width is expected
// to stop at INT_MAX instead of wrapping.
TEST(CustomButtons, AWidthFromATextPaddingPastTheIntRangeSaturates) {
  for (const wchar_t* padding : {L"2147483647,0,2147483647,0", L"4294967302,0,4294967302,0"}) {
    SCOPED_TRACE(qm::WideToUtf8(padding));
    auto host = OpenSkin(std::wstring(L"<TestHLayout><Cst_Label name=\"lb\" text=\"Firmware\" autocalcwidth=\"true\" "
                                      L"textpadding=\"") +
                         padding + L"\"/></TestHLayout>");
    ASSERT_TRUE(host);
    EXPECT_EQ(host->Find<CLabelUI>(L"lb")->GetFixedWidth(), INT_MAX);
  }
}

// In a 300-high window, c keeps 40 and the remaining 260 is split between a and b, giving 130
// each. The estimate of 0 shows that a asks for no height of its own.
TEST(CustomButtons, WithoutAFixedHeightTheLayoutDecidesTheHeight) {
  for (const wchar_t* tag : {L"Cst_Button", L"Cst_Label", L"Cst_Option"}) {
    SCOPED_TRACE(qm::WideToUtf8(tag));
    std::wstring t = tag;
    // Two controls without a height share the column; one with a height keeps it.
    auto host = OpenSkin(L"<" + t + L" name=\"a\" text=\"A\"/><" + t + L" name=\"b\" text=\"B\"/><" + t +
                             L" name=\"c\" text=\"C\" height=\"40\"/>",
                         200, 300);
    ASSERT_TRUE(host);
    CControlUI* a = host->Find<CControlUI>(L"a");
    EXPECT_EQ(a->EstimateSize(SIZE{200, 300}).cy, 0);
    EXPECT_EQ(a->GetHeight(), 130);
    EXPECT_EQ(host->Find<CControlUI>(L"b")->GetHeight(), 130);
    EXPECT_EQ(host->Find<CControlUI>(L"c")->GetHeight(), 40);
  }
}

// A press and release at the centre select the option and raise exactly one click and one
// selectchanged.
TEST(CustomButtons, TheCustomOptionSelectsAsTheLibrarysOption) {
  auto host = OpenSkin(L"<Cst_Option name=\"opt\" text=\"Opt\" height=\"30\"/>");
  ASSERT_TRUE(host);
  auto* option = host->Find<COptionUI>(L"opt");
  host->Press(Centre(option));
  host->Release(Centre(option));
  EXPECT_TRUE(option->IsSelected());
  EXPECT_EQ(host->Count(L"click"), 1);
  EXPECT_EQ(host->Count(L"selectchanged"), 1);
}

// The looks are off in grey and on in green. A press and release flips them only when toggling is
// on. A double click never flips them, and no case raises a click or leaves the button hot or
// pushed.
TEST(TwoLookButton, EachPressSwitchesTheLookAndNothingElseDoesAnything) {
  struct Look {
    DWORD border, bk;
  };
  const Look off{0xFF797979, 0xFF666666}, on{0xFF009900, 0xFF006600};
  struct Case {
    const char* what;
    int presses;
    int doubleClicks;
    bool toggles;
    Look look;
  } cases[] = {
      {"new: off", 0, 0, true, off},
      {"pressed once: on", 1, 0, true, on},
      {"pressed twice: off again", 2, 0, true, off},
      {"a double click changes nothing", 0, 1, true, off},
      {"not toggling: presses change nothing", 1, 0, false, off},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto host = OpenSkin(L"<TestOptionBK name=\"bk\" text=\"x\" height=\"30\"/>");
    ASSERT_TRUE(host);
    auto* button = host->Find<CCst_Option_BKUI>(L"bk");
    // Toggling is set before any input, so the presses of the case already see it.
    button->SetToggle(c.toggles);
    POINT pt = Centre(button);
    for (int i = 0; i < c.presses; ++i) {
      host->Press(pt);
      host->Release(pt);
    }
    for (int i = 0; i < c.doubleClicks; ++i) host->DoubleClick(pt);
    EXPECT_EQ(button->GetBorderColor(), c.look.border);
    EXPECT_EQ(button->GetBkColor(), c.look.bk);
    // IsOn must agree with the background, which is on's colour only in the on look.
    EXPECT_EQ(button->IsOn(), c.look.bk == on.bk);
    EXPECT_EQ(button->GetButtonState() & (UISTATE_HOT | UISTATE_PUSHED), 0u);
    EXPECT_EQ(host->Count(L"click"), 0);
  }
}

}  // namespace
