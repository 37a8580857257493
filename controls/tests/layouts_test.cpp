// The custom layouts and the centring layouts, built from skin fragments.
#include "controls/CenterLayouts.h"
#include "controls/tests/support/SkinHost.h"

#include <gtest/gtest.h>

#include <climits>

using namespace ctltest;

namespace {

// Every case of the first test uses these three unnamed-size children, so only the layout's tag
// and padding change between cases.
std::wstring ThreeChildren() { return L"<Control name=\"a\"/><Control name=\"b\"/><Control name=\"c\"/>"; }

// Three children share an 80-pixel line. With no padding, 80 / 3 is 26 with 2 left over, so the
// first two children get 27. With padding 5, two gaps leave 70, and 70 / 3 is 23 with 1 left over,
// so only the first child gets 24.
TEST(CustomLayouts, AdjustableChildrenShareTheLineTheFirstOnesAPixelMore) {
  struct Case {
    const wchar_t* tag;
    int padding;
    int sizes[3];
  } cases[] = {
      {L"TestHLayout", 0, {27, 27, 26}},
      {L"TestHLayout", 5, {24, 23, 23}},
      {L"TestVLayout", 0, {27, 27, 26}},
      {L"TestVLayout", 5, {24, 23, 23}},
  };
  for (const Case& c : cases) {
    // The tag picks the axis. The horizontal layout gets a window 80 wide and 30 high, the
    // vertical one 30 wide and 80 high, so the shared line is 80 pixels in both.
    bool horizontal = std::wstring(c.tag) == L"TestHLayout";
    SCOPED_TRACE(std::string(horizontal ? "horizontal" : "vertical") + ", padding " + std::to_string(c.padding));
    std::wstring xml = std::wstring(L"<") + c.tag + L" childpadding=\"" + std::to_wstring(c.padding) + L"\">" +
                       ThreeChildren() + L"</" + c.tag + L">";
    auto host = horizontal ? OpenSkin(xml, 80, 30) : OpenSkin(xml, 30, 80);
    ASSERT_TRUE(host);
    // `at` is where the next child must start: each expected size plus the padding. With padding 5
    // the starts are 0, 29 (0 + 24 + 5) and 57 (29 + 23 + 5).
    int at = 0;
    const wchar_t* names[] = {L"a", L"b", L"c"};
    for (int i = 0; i < 3; ++i) {
      RECT rc = host->Find<CControlUI>(names[i])->GetPos();
      EXPECT_EQ(horizontal ? rc.left : rc.top, at) << "child " << i;
      EXPECT_EQ(horizontal ? RectWidth(rc) : RectHeight(rc), c.sizes[i]) << "child " << i;
      at += c.sizes[i] + c.padding;
    }
  }
}

// One child in a row 100 by 30. For maxheight 0 with paddings 3 and 4 the child keeps 30 - 3 - 4 =
// 23 pixels, from 3 to 26. For maxheight 10, centred, (30 - 10) / 2 = 10 puts it at 10..20. A
// fixed height is capped by a smaller maximum: 20 and 12 give 12.
TEST(CustomLayouts, TheSizeAcrossTheLineComesFromTheMaximumSize) {
  struct Case {
    const char* what;
    const wchar_t* attributes;
    RECT pos;  // in a row 100 x 30
  } cases[] = {
      {"nothing set: the whole height", L"", {0, 0, 100, 30}},
      {"a maximum of 0: the whole height less the paddings", L"maxheight=\"0\" padding=\"0,3,0,4\"", {0, 3, 100, 26}},
      {"a fixed height of 20: at most 20", L"height=\"20\"", {0, 0, 100, 20}},
      {"a maximum below the fixed height", L"height=\"20\" maxheight=\"12\"", {0, 0, 100, 12}},
      {"centred by the row's vertical alignment", L"maxheight=\"10\"", {0, 10, 100, 20}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Only the case whose description holds "centred" adds childvalign="vcenter" to the row; the
    // other cases set no alignment.
    bool centre = std::string(c.what).find("centred") != std::string::npos;
    std::wstring xml = std::wstring(L"<TestHLayout") + (centre ? L" childvalign=\"vcenter\"" : L"") +
                       L"><Control name=\"kid\" " + c.attributes + L"/></TestHLayout>";
    auto host = OpenSkin(xml, 100, 30);
    ASSERT_TRUE(host);
    EXPECT_EQ(host->Find<CControlUI>(L"kid")->GetPos(), c.pos);
  }
}

// An outer scrolling layout holds the custom layout, 400 high, and its child is 800 high, so both
// show a vertical scroll bar. The wheel at (50, 50) lands inside the inner layout, yet only the
// outer one must move.
TEST(CustomLayouts, TheWheelScrollsTheNearestAncestorThatScrollsNeverTheLayout) {
  auto host = OpenSkin(
      L"<VerticalLayout name=\"outer\" vscrollbar=\"true\">"
      L"  <TestVLayout name=\"inner\" height=\"400\" vscrollbar=\"true\"><Control name=\"tall\" height=\"800\"/></TestVLayout>"
      L"</VerticalLayout>",
      200, 200);
  ASSERT_TRUE(host);
  auto* outer = host->Find<CContainerUI>(L"outer");
  auto* inner = host->Find<CContainerUI>(L"inner");
  // Both bars must be visible first; otherwise an inner position of 0 would prove nothing about
  // where the wheel went.
  ASSERT_TRUE(outer->GetVerticalScrollBar()->IsVisible());
  ASSERT_TRUE(inner->GetVerticalScrollBar()->IsVisible());
  host->Wheel(POINT{50, 50}, true);
  EXPECT_GT(outer->GetScrollPos().cy, 0);
  EXPECT_EQ(inner->GetScrollPos().cy, 0);
}

// The window is OpenSkin's default 400 by 300. A child of 100 by 40 centres at left (400 - 100) /
// 2 = 150 and top (300 - 40) / 2 = 130. The lower bounds 250 and 200 are above those values, so
// they push the child to 250..350 by 200..240.
TEST(CentreLayouts, HoldTheirOneChildInTheMiddle) {
  struct Case {
    const char* what;
    const wchar_t* xml;
    RECT child;  // in a window 400 x 300
  } cases[] = {
      {"horizontal", L"<Cst_H_CenterLayout childwidth=\"100\" childheight=\"40\"><Control name=\"kid\"/></Cst_H_CenterLayout>",
       {150, 130, 250, 170}},
      {"vertical", L"<Cst_V_CenterLayout childwidth=\"100\" childheight=\"40\"><Control name=\"kid\"/></Cst_V_CenterLayout>",
       {150, 130, 250, 170}},
      {"vertical with lower bounds on top and left",
       L"<Cst_V_CenterLayout childwidth=\"100\" childheight=\"40\" adj_min_top=\"200\" adj_min_left=\"250\">"
       L"<Control name=\"kid\"/></Cst_V_CenterLayout>",
       {250, 200, 350, 240}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto host = OpenSkin(c.xml);
    ASSERT_TRUE(host);
    EXPECT_EQ(host->Find<CControlUI>(L"kid")->GetPos(), c.child);
  }
}

// The builder's second child must not appear in the tree. Add through the container interface must
// also report failure, checked here with a null control.
TEST(CentreLayouts, ASecondChildIsRefused) {
  for (const wchar_t* tag : {L"Cst_H_CenterLayout", L"Cst_V_CenterLayout"}) {
    SCOPED_TRACE(qm::WideToUtf8(tag));
    auto host = OpenSkin(std::wstring(L"<") + tag + L"><Control name=\"first\"/><Control name=\"second\"/></" + tag + L">");
    ASSERT_TRUE(host);
    EXPECT_NE(host->Find<CControlUI>(L"first"), nullptr);
    EXPECT_EQ(host->Find<CControlUI>(L"second"), nullptr);
    // First() is the fragment's first control, which here is the centre layout itself.
    auto* layout = static_cast<CContainerUI*>(host->First());
    EXPECT_FALSE(static_cast<IContainerUI*>(layout->GetInterface(L"IContainer"))->Add(nullptr));
  }
}

// The margins' minimum widths are 10 + 20 = 30, so a child minimum of 60 gives the centre part 90.
// INT_MAX plus 30 stays at INT_MAX, and a value past the int range is read as INT_MAX.
TEST(CentreLayouts, ChildMinWidthOfTheVerticalOneAddsTheMarginsMinimumWidths) {
  struct Case {
    const wchar_t* childMinWidth;
    int centreMinWidth;
  } cases[] = {
      {L"60", 90},
      {L"2147483647", INT_MAX},  // the sum saturates
      {L"4294967302", INT_MAX},  // so does the number
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(qm::WideToUtf8(c.childMinWidth));
    auto host = OpenSkin(std::wstring(L"<Cst_V_CenterLayout name=\"vc\" adj_min_left=\"10\" adj_min_right=\"20\" "
                                      L"childminwidth=\"") +
                         c.childMinWidth + L"\"><Control/></Cst_V_CenterLayout>");
    ASSERT_TRUE(host);
    auto* vc = host->Find<CCst_V_CenterLayoutUI>(L"vc");
    ASSERT_NE(vc, nullptr);
    // The centre part is read directly, so only the minimum it was given is checked, not any
    // laid-out width.
    EXPECT_EQ(vc->Parts().m_pCentre->GetMinWidth(), c.centreMinWidth);
  }
}

// With no adjcolor, the layout keeps its own 0xFFF00000 and its five parts get 0xFF000000. With
// adjcolor, the layout and every part take the given colour. Scroll bars must exist in every case.
TEST(CentreLayouts, LooksAtInitialisationUnlessAdjColorWasGiven) {
  struct Case {
    const wchar_t* xml;
    DWORD own, parts;
  } cases[] = {
      {L"<Cst_H_CenterLayout name=\"c\"/>", 0xFFF00000, 0xFF000000},
      {L"<Cst_V_CenterLayout name=\"c\"/>", 0xFFF00000, 0xFF000000},
      {L"<Cst_H_CenterLayout name=\"c\" adjcolor=\"#FF123456\"/>", 0xFF123456, 0xFF123456},
      {L"<Cst_V_CenterLayout name=\"c\" adjcolor=\"#FF123456\"/>", 0xFF123456, 0xFF123456},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(qm::WideToUtf8(c.xml));
    auto host = OpenSkin(c.xml);
    ASSERT_TRUE(host);
    auto* layout = host->Find<CContainerUI>(L"c");
    // The horizontal and vertical layouts are separate types, each with its own Parts(), so both
    // casts are tried and exactly one must succeed.
    const CCenterParts* parts = nullptr;
    if (auto* h = dynamic_cast<CCst_H_CenterLayoutUI*>(layout)) parts = &h->Parts();
    if (auto* v = dynamic_cast<CCst_V_CenterLayoutUI*>(layout)) parts = &v->Parts();
    ASSERT_NE(parts, nullptr);
    EXPECT_EQ(layout->GetBkColor(), c.own);
    for (CContainerUI* part : {parts->m_pBefore, parts->m_pCentre, parts->m_pAfter, parts->m_pLeadMargin, parts->m_pTrailMargin})
      EXPECT_EQ(part->GetBkColor(), c.parts);
    EXPECT_NE(layout->GetVerticalScrollBar(), nullptr);
    EXPECT_NE(layout->GetHorizontalScrollBar(), nullptr);
  }
}

}  // namespace
