// The drawer (styles, toggling with its notifications, its buttons acting as one) and the
// picture card (its layout and looks), through the window's mouse input.
#include "controls/Drawer.h"
#include "controls/PictureCard.h"
#include "controls/tests/support/SkinHost.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ctltest;

namespace {

// Builds the exact image attribute, trailing space included. Image(L"VL", L'H') gives
// file='skin/res/VLHDrawer.png'.
std::wstring Image(const std::wstring& family, wchar_t state) {
  return L"file='skin/res/" + family + state + L"Drawer.png' ";
}

// Checks that the normal, hot and pushed images all come from one family, with the states N, H and
// P.
void ExpectImages(CButtonUI* button, const std::wstring& family) {
  EXPECT_EQ(button->GetNormalImage(), Image(family, L'N'));
  EXPECT_EQ(button->GetHotImage(), Image(family, L'H'));
  EXPECT_EQ(button->GetPushedImage(), Image(family, L'P'));
}

// The style value is matched regardless of case. Button 2 uses the out family while the drawer is
// out and the back family once it is back. An unknown value leaves the style as it was, which on a
// fresh drawer this table expects to be 1.
struct StyleCase {
  const wchar_t* value;
  int style;
  bool column;  // the buttons stand in a column along a left or right edge
  const wchar_t* outFamily;
  const wchar_t* backFamily;
} const kStyles[] = {
    {L"left", 1, true, L"VL", L"VR"},   {L"UP", 2, false, L"HU", L"HD"},    {L"Right", 3, true, L"VR", L"VL"},
    {L"down", 4, false, L"HD", L"HU"},  {L"aside", 1, true, L"VL", L"VR"},  // unknown: the style it had
};

// A drawer along the top edge of the window, or along its left edge in a row.
std::unique_ptr<SkinHost> OpenDrawer(const StyleCase& c) {
  std::wstring drawer = std::wstring(L"<Cst_Drawer name=\"d\" Cst_style=\"") + c.value + L"\"/>";
  // Left and right styles go into a horizontal layout so the bar forms a column along the left
  // edge. Up and down styles stack above a Control along the top.
  return OpenSkin(c.column ? L"<HorizontalLayout>" + drawer + L"<Control/></HorizontalLayout>" : drawer + L"<Control/>");
}

// The bar is 13 across. A 30-long handle sits centred: on a 300 column that gives (300 - 30) / 2 =
// 135, hence 0-135, 135-165 and 165-300. Across 400 it gives 185-215.
TEST(Drawer, EachStyleBuildsItsBarOfThreeButtons) {
  for (const StyleCase& c : kStyles) {
    SCOPED_TRACE(qm::WideToUtf8(c.value));
    auto host = OpenDrawer(c);
    ASSERT_TRUE(host);
    auto* drawer = host->Find<CCst_DrawerUI>(L"d");
    ASSERT_NE(drawer, nullptr);
    EXPECT_EQ(drawer->GetStyle(), c.style);
    EXPECT_TRUE(drawer->IsOut());
    EXPECT_EQ(drawer->GetCount(), 1);
    EXPECT_EQ(drawer->GetColumn() != nullptr, c.column);
    EXPECT_EQ(drawer->GetRow() != nullptr, !c.column);
    // 13 across the bar; the handle 30 long in the middle, the bar parts share the rest.
    RECT bar = c.column ? RECT{0, 0, 13, 300} : RECT{0, 0, 400, 13};
    RECT parts[3] = {{0, 0, 13, 135}, {0, 135, 13, 165}, {0, 165, 13, 300}};
    if (!c.column) {
      parts[0] = {0, 0, 185, 13};
      parts[1] = {185, 0, 215, 13};
      parts[2] = {215, 0, 400, 13};
    }
    EXPECT_EQ(drawer->GetPos(), bar);
    for (int k = 1; k <= 3; ++k) {
      SCOPED_TRACE("button " + std::to_string(k));
      CCst_ButtonUI* button = drawer->GetButton(k);
      ASSERT_NE(button, nullptr);
      EXPECT_EQ(button->GetName(), L"btn" + std::to_wstring(k));
      EXPECT_EQ(button->GetPos(), parts[k - 1]);
      // Only the handle (button 2) has the teal background and the style's family. The two ends
      // use the BK images.
      EXPECT_EQ(button->GetBkColor(), k == 2 ? 0xFF228899u : 0xFF333333u);
      ExpectImages(button, k == 2 ? c.outFamily : L"BK");
    }
  }
}

// The drawer starts out. Clicking button 2 sends it back, button 2 again brings it out, then
// button 1 sends it back and button 3 brings it out. Any of the three buttons toggles it.
TEST(Drawer, EachReleaseTogglesItAndTellsTheWindow) {
  for (const StyleCase& c : kStyles) {
    SCOPED_TRACE(qm::WideToUtf8(c.value));
    auto host = OpenDrawer(c);
    ASSERT_TRUE(host);
    auto* drawer = host->Find<CCst_DrawerUI>(L"d");
    struct Step {
      int button;  // clicked
      const wchar_t* note;
      bool out;
    } steps[] = {{2, L"DrawerBack", false}, {2, L"DrawerOut", true}, {1, L"DrawerBack", false}, {3, L"DrawerOut", true}};
    for (const Step& s : steps) {
      SCOPED_TRACE("click on button " + std::to_string(s.button));
      host->notes.clear();
      POINT pt = Centre(drawer->GetButton(s.button));
      host->Press(pt);
      host->Release(pt);
      // The press on one marks all three, so the release activates all three.
      std::vector<Note> told;
      // Focus notes come and go with the press, so they are dropped before counting.
      for (const Note& n : host->notes)
        if (n.type != L"setfocus" && n.type != L"killfocus") told.push_back(n);
      // The window is told four things: a click from each button in order 1 to 3, then DrawerOut
      // or DrawerBack from the drawer itself with wParam 0.
      ASSERT_EQ(told.size(), 4u);
      for (int k = 1; k <= 3; ++k) {
        EXPECT_EQ(told[k - 1].type, L"click");
        EXPECT_EQ(told[k - 1].sender, drawer->GetButton(k));
        // No button is left pushed or captured once the release is over.
        EXPECT_EQ(drawer->GetButton(k)->GetButtonState() & (UISTATE_PUSHED | UISTATE_CAPTURED), 0u);
      }
      EXPECT_EQ(told[3].type, s.note);
      EXPECT_EQ(told[3].sender, drawer);
      EXPECT_EQ(told[3].wParam, 0u);
      EXPECT_EQ(drawer->IsOut(), s.out);
      // The handle's images follow the state. Back uses the opposite edge's family, for example VR
      // for a left drawer.
      ExpectImages(drawer->GetButton(2), s.out ? c.outFamily : c.backFamily);
    }
  }
}

// Button 3 is disabled. Hovering button 1 lights buttons 1 and 2 but never 3, and moving away
// clears all three.
TEST(Drawer, ItsEnabledButtonsLightUpAndPressTogether) {
  auto host = OpenDrawer(kStyles[0]);
  ASSERT_TRUE(host);
  auto* drawer = host->Find<CCst_DrawerUI>(L"d");
  drawer->GetButton(3)->SetEnabled(false);
  auto state = [&](int k, UINT bits) { return drawer->GetButton(k)->GetButtonState() & bits; };

  host->MoveTo(Centre(drawer->GetButton(1)));
  EXPECT_EQ(state(1, UISTATE_HOT), UISTATE_HOT);
  EXPECT_EQ(state(2, UISTATE_HOT), UISTATE_HOT);
  EXPECT_EQ(state(3, UISTATE_HOT), 0u);
  host->MoveTo(POINT{200, 150});
  for (int k = 1; k <= 3; ++k) EXPECT_EQ(state(k, UISTATE_HOT), 0u) << "button " << k;

  POINT handle = Centre(drawer->GetButton(2));
  // A press on the handle pushes and captures buttons 1 and 2 together, while the disabled 3 stays
  // untouched.
  host->Press(handle);
  const UINT held = UISTATE_PUSHED | UISTATE_CAPTURED;
  EXPECT_EQ(state(1, held), held);
  EXPECT_EQ(state(2, held), held);
  EXPECT_EQ(state(3, held), 0u);
  // Released away from the bar: still a toggle, and the disabled button is not activated.
  host->Release(POINT{200, 150});
  // Only buttons 1 and 2 report a click, and the drawer goes back once.
  EXPECT_EQ(host->Count(L"click"), 2);
  EXPECT_EQ(host->Count(L"DrawerBack"), 1);
}

// With no style the drawer has no children and no buttons, and clicks on it raise nothing. The
// style attribute's name is matched regardless of case.
TEST(Drawer, WithoutAStyleItHasNoButtonsAndEachStyleAppliedAddsABar) {
  auto host = OpenSkin(L"<HorizontalLayout><Cst_Drawer name=\"d\" width=\"20\"/><Control/></HorizontalLayout>");
  ASSERT_TRUE(host);
  auto* drawer = host->Find<CCst_DrawerUI>(L"d");
  EXPECT_EQ(drawer->GetCount(), 0);
  for (int k = 1; k <= 3; ++k) EXPECT_EQ(drawer->GetButton(k), nullptr);
  host->Press(Centre(drawer));
  host->Release(Centre(drawer));
  EXPECT_EQ(host->Count(L"DrawerOut") + host->Count(L"DrawerBack") + host->Count(L"click"), 0);

  drawer->SetAttribute(L"CST_STYLE", L"down");
  // Keeps the down bar's handle to show that applying a second style builds a new one.
  CCst_ButtonUI* first = drawer->GetButton(2);
  drawer->SetAttribute(L"cst_style", L"right");
  host->Layout();
  // Each applied style adds its own bar. After down and then right there is both a row and a
  // column, each 13 across, and the handle's images follow the last style, right.
  EXPECT_EQ(drawer->GetCount(), 2);
  EXPECT_NE(drawer->GetRow(), nullptr);
  EXPECT_NE(drawer->GetColumn(), nullptr);
  EXPECT_NE(drawer->GetButton(2), first);
  EXPECT_EQ(drawer->GetFixedWidth(), 13);
  EXPECT_EQ(drawer->GetFixedHeight(), 13);
  ExpectImages(drawer->GetButton(2), L"VR");
}

TEST(PictureCard, AFramedPictureBesideFourLines) {
  auto host = OpenSkin(L"<Cst_Pic_Card name=\"card\"/>");
  ASSERT_TRUE(host);
  auto* card = host->Find<CCst_Pic_CardUI>(L"card");
  ASSERT_NE(card, nullptr);
  // The card defaults to 300 by 120, and its frame fills it.
  EXPECT_EQ(card->GetPos(), (RECT{0, 0, 300, 120}));
  EXPECT_EQ(card->GetFrame()->GetPos(), (RECT{0, 0, 300, 120}));
  EXPECT_EQ(card->GetFrame()->GetBkColor(), 0xFF555555u);
  EXPECT_EQ(card->GetFrame()->GetChildPadding(), 10);
  CContainerUI* pictureColumn = card->GetPictureColumn();
  // The picture column is 100 wide inside a 5-pixel margin. The picture itself sits 2 further in
  // at 7-103 by 7-113 and has no bitmap yet.
  EXPECT_EQ(pictureColumn->GetPos(), (RECT{5, 5, 105, 115}));
  // Border and inset written with full-width commas still read as 2 on each side.
  EXPECT_EQ(pictureColumn->GetBorderSize(), (RECT{2, 2, 2, 2}));
  EXPECT_EQ(pictureColumn->GetInset(), (RECT{2, 2, 2, 2}));
  EXPECT_EQ(pictureColumn->GetBorderColor(), 0xFF151515u);
  EXPECT_EQ(card->GetPicture()->GetPos(), (RECT{7, 7, 103, 113}));
  EXPECT_EQ(card->GetPicture()->GetBitmap(), nullptr);
  // The text column starts at 115, 10 of child padding after the picture column's right edge at
  // 105.
  EXPECT_EQ(card->GetTextColumn()->GetPos(), (RECT{115, 5, 295, 115}));
  // The 110 between 5 and 115 is split into four lines of 28, 28, 27 and 27.
  const int tops[] = {5, 33, 61, 88, 115};
  for (int k = 1; k <= 4; ++k) {
    SCOPED_TRACE("line " + std::to_string(k));
    CCst_LabelUI* line = card->GetLine(k);
    EXPECT_EQ(line->GetPos(), (RECT{115, tops[k - 1], 295, tops[k]}));
    EXPECT_EQ(line->GetTextColor(), 0xFFFFFFFFu);
    EXPECT_EQ(line->GetFont(), 8);
    EXPECT_EQ(line->GetText(), L"");
  }
  // Line indexes 0 and 5 lie outside the four lines and give null.
  EXPECT_EQ(card->GetLine(0), nullptr);
  EXPECT_EQ(card->GetLine(5), nullptr);
}

}  // namespace
