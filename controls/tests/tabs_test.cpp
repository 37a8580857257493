// Pop tabs, the pop card and the tab container: presets, highlights and page switching
// by clicks on the tab titles through the window's mouse input.
#include "controls/PopCards.h"
#include "controls/TabContainer.h"
#include "controls/tests/support/SkinHost.h"

#include <gtest/gtest.h>

#include <climits>

using namespace ctltest;

namespace {

// Title background colours: a raised tab, a lowered open tab, and a lowered closed tab.
constexpr DWORD kRaised = 0xFF333333, kOpen = 0xFF2a2a2a, kClosed = 0xFF202020;

// A press and a release at the same centre, sent through the window's mouse handling, make one
// click on the control.
void ClickOn(SkinHost& host, CControlUI* control) {
  host.Press(Centre(control));
  host.Release(Centre(control));
}

// In the default 400-pixel window the card is 40 high and its four tabs are 100 wide each, tab k
// spanning (k - 1) * 100 to k * 100. Only tab 1 is raised, with a 34-pixel title against 28 for
// the others. Tabs are numbered from 1, so 0 and 5 give null.
TEST(PopCard, FourTabsShareTheWidthTheFirstRaised) {
  auto host = OpenSkin(L"<Cst_HPopCard name=\"card\"/>");
  ASSERT_TRUE(host);
  auto* card = host->Find<CCst_HPopCardUI>(L"card");
  ASSERT_NE(card, nullptr);
  EXPECT_EQ(card->GetHeight(), 40);
  EXPECT_EQ(card->GetCurrent(), 1);
  for (int k = 1; k <= 4; ++k) {
    SCOPED_TRACE("tab " + std::to_string(k));
    CCst_VPopUI* pop = card->GetPop(k);
    EXPECT_EQ(pop->GetPos(), (RECT{(k - 1) * 100, 0, k * 100, 40}));
    EXPECT_EQ(pop->IsHighlighted(), k == 1);
    EXPECT_EQ(pop->GetTitle()->GetHeight(), k == 1 ? 34 : 28);
    EXPECT_EQ(pop->GetTitle()->GetBkColor(), k == 1 ? kRaised : kOpen);
    EXPECT_FALSE(card->IsPopOpen(k));
  }
  EXPECT_EQ(card->GetPop(0), nullptr);
  EXPECT_EQ(card->GetPop(5), nullptr);
}

// The steps act on one pop one after another. A raised title stays kRaised whatever its open
// state. Once lowered, its colour follows the open state, and a highlight value of 2 lowers it as
// 0 does.
TEST(PopCard, TitleColourFollowsRaisedThenOpenOrClosed) {
  CCst_VPopUI pop;
  struct Step {
    const char* what;
    void (*apply)(CCst_VPopUI&);
    DWORD colour;
    int height;
  } steps[] = {
      {"raised", [](CCst_VPopUI& p) { p.SetHighlight(1); }, kRaised, 34},
      {"opened while raised", [](CCst_VPopUI& p) { p.SetOpen(1); }, kRaised, 34},
      {"lowered: open colour", [](CCst_VPopUI& p) { p.SetHighlight(0); }, kOpen, 28},
      {"closed", [](CCst_VPopUI& p) { p.SetOpen(0); }, kClosed, 28},
      {"any value but 1 lowers", [](CCst_VPopUI& p) { p.SetHighlight(2); }, kClosed, 28},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    s.apply(pop);
    EXPECT_EQ(pop.GetTitle()->GetBkColor(), s.colour);
    EXPECT_EQ(pop.GetTitle()->GetFixedHeight(), s.height);
  }
}

// Tab 3's title is renamed before the click. When tab 3 is closed, the press leaves tab 1 current
// and no button-down reaches the probe around the card. When it is open, the press raises tab 3,
// lowers tab 1, and the button-down also reaches the probe.
TEST(PopCard, APressOnAnOpenTabRaisesItAndGoesOnAClosedOneEndsThere) {
  for (bool open : {false, true}) {
    SCOPED_TRACE(open ? "tab 3 open" : "tab 3 closed");
    auto host = OpenSkin(L"<Probe name=\"probe\"><Cst_HPopCard name=\"card\"/></Probe>");
    ASSERT_TRUE(host);
    auto* card = host->Find<CCst_HPopCardUI>(L"card");
    card->GetPop(3)->SetTitleName(L"tab_p3");
    card->SetPopState(3, open ? 1 : 0);
    ClickOn(*host, card->GetPop(3)->GetTitle());
    EXPECT_EQ(card->GetCurrent(), open ? 3 : 1);
    EXPECT_EQ(card->GetPop(3)->IsHighlighted(), open);
    EXPECT_EQ(card->GetPop(1)->IsHighlighted(), !open);
    EXPECT_EQ(host->Find<CProbeUI>(L"probe")->Received(UIEVENT_BUTTONDOWN), open);
  }
}

// The container's name picks which tabs start open, without regard to case ("TAB_DEST",
// "P2_input_tab"). The name "tabs" matches no preset and leaves all four closed.
TEST(TabContainer, TheNamePicksWhichTabsAreOpen) {
  struct Case {
    const wchar_t* name;
    bool open[4];
  } cases[] = {
      {L"tab_set", {true, true, false, false}},     {L"TAB_DEST", {true, false, false, false}},
      {L"P2_input_tab", {true, false, false, false}}, {L"p2_edit_tab", {true, true, true, true}},
      {L"P2_pre_tab", {true, false, false, false}},  {L"tabs", {false, false, false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(qm::WideToUtf8(c.name));
    auto host = OpenSkin(std::wstring(L"<Cst_TabCo name=\"") + c.name + L"\"/>");
    ASSERT_TRUE(host);
    auto* tabs = host->Find<CCst_TabCoUI>(c.name);
    ASSERT_NE(tabs, nullptr);
    for (int k = 1; k <= 4; ++k) {
      EXPECT_EQ(tabs->GetStrip()->IsPopOpen(k), c.open[k - 1]) << "tab " << k;
      // Tab 1 is raised; without a preset the others keep the colour they start with.
      bool preset = std::wstring(c.name) != L"tabs";
      // Tab 1 is skipped because it is raised. The others must show kOpen when open or when no
      // preset ran, and kClosed otherwise.
      DWORD colour = c.open[k - 1] || !preset ? kOpen : kClosed;
      if (k > 1) {
        EXPECT_EQ(tabs->GetStrip()->GetPop(k)->GetTitle()->GetBkColor(), colour);
      }
    }
  }
}

// The p1n/p2n/P3N attributes name each tab's page; the attribute names are read without case. The
// c1t and c2t attributes give the title texts. Under the "tab_set" preset only tabs 1 and 2 are
// open, so the clicks on tabs 3 and 4 change nothing.
TEST(TabContainer, ClicksOnOpenTabsSwitchThePage) {
  auto host = OpenSkin(
      L"<Cst_TabCo name=\"tab_set\" p1n=\"P_1\" p2n=\"P_2\" P3N=\"P_3\" c1t=\"Ports\" c2t=\"Files\">"
      L"<Control name=\"P_1\"/><Control name=\"P_2\"/><Control name=\"P_3\"/><Control name=\"P_90\"/>"
      L"</Cst_TabCo>");
  ASSERT_TRUE(host);
  auto* tabs = host->Find<CCst_TabCoUI>(L"tab_set");
  CCst_HPopCardUI* strip = tabs->GetStrip();
  auto visible = [&](const wchar_t* page) { return host->Find<CControlUI>(page)->IsVisible(); };
  EXPECT_EQ(strip->GetPop(1)->GetTitle()->GetName(), L"tab_p1");
  EXPECT_EQ(strip->GetPop(1)->GetTitle()->GetText(), L"Ports");
  EXPECT_EQ(strip->GetPop(2)->GetTitle()->GetText(), L"Files");
  struct Step {
    int tab;  // clicked, 0 before any click
    bool p1, p2, p3;
    int current;
  } steps[] = {
      {0, true, false, false, 1},
      {2, false, true, false, 2},
      {3, false, true, false, 2},  // closed: nothing changes
      {4, false, true, false, 2},
      {1, true, false, false, 1},
  };
  // The steps are cumulative: each one checks the page visibility left by every click before it.
  for (const Step& s : steps) {
    SCOPED_TRACE("clicked tab " + std::to_string(s.tab));
    if (s.tab > 0) ClickOn(*host, strip->GetPop(s.tab)->GetTitle());
    EXPECT_EQ(visible(L"P_1"), s.p1);
    EXPECT_EQ(visible(L"P_2"), s.p2);
    EXPECT_EQ(visible(L"P_3"), s.p3);
    // A page number beyond 80 is never collected, so never hidden.
    EXPECT_TRUE(visible(L"P_90"));
    EXPECT_EQ(strip->GetCurrent(), s.current);
  }
}

// A page number past the int range is no page number at all: it does not wrap to page 1,
// so a control named "P_1" inside another page is never hidden as a page.
TEST(TabContainer, PageNumbersPastTheIntRangeAreNotPages) {
  auto host = OpenSkin(
      L"<Cst_TabCo name=\"t\" p1n=\"P_2\"><Control name=\"P_2\"/>"
      L"<VerticalLayout name=\"P_4294967297\"><Control name=\"P_1\"/></VerticalLayout></Cst_TabCo>");
  ASSERT_TRUE(host);
  // P_1 lies inside a control whose page number does not fit an int, so it is never treated as
  // page 1 and stays visible. P_2 is tab 1's page, which is current, so it shows too.
  EXPECT_TRUE(host->Find<CControlUI>(L"P_1")->IsVisible());
  EXPECT_TRUE(host->Find<CControlUI>(L"P_2")->IsVisible());
}

// Only adjb equal to "true", in any case, turns on the bottom edge: minimum 230, maximum 720, and
// an 8-pixel separator and bottom inset. "yes" counts as off. h_full="true" lifts the maximum to
// 9999 and drops the separator and inset. Tab_H_max sets the maximum and saturates at INT_MAX.
// When the same attribute is given twice in different case, the later value wins.
TEST(TabContainer, TheBottomEdgeOptions) {
  struct Case {
    const wchar_t* attributes;
    int minHeight, maxHeight, sepHeight, insetBottom;
  } cases[] = {
      {L"", 0, 9999, 0, 0},
      {L"adjb=\"true\"", 230, 720, 8, 8},
      {L"adjb=\"TRUE\" h_full=\"true\"", 230, 9999, 0, 0},
      {L"adjb=\"yes\"", 0, 9999, 0, 0},
      {L"Tab_H_max=\"500\"", 0, 500, 0, 0},
      {L"Tab_H_max=\"4294967796\"", 0, INT_MAX, 0, 0},
      {L"Tab_H_max=\"500\" adjb=\"true\" h_full=\"yes\"", 230, 500, 8, 8},
      {L"h_full=\"true\" adjb=\"true\" H_FULL=\"FALSE\"", 230, 720, 8, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(qm::WideToUtf8(c.attributes));
    auto host = OpenSkin(std::wstring(L"<Cst_TabCo name=\"t\" ") + c.attributes + L"/>");
    ASSERT_TRUE(host);
    auto* tabs = host->Find<CCst_TabCoUI>(L"t");
    EXPECT_EQ(tabs->GetMinHeight(), c.minHeight);
    EXPECT_EQ(tabs->GetMaxHeight(), c.maxHeight);
    EXPECT_EQ(tabs->GetSepHeight(), c.sepHeight);
    EXPECT_EQ(tabs->GetInset().bottom, c.insetBottom);
    EXPECT_EQ(tabs->GetBkColor(), 0xFF333333u);
  }
}

// The layout is 300 high in a 400 by 600 window. At y = 296, four pixels above its bottom edge,
// the pointer shows the resize cursor. Dragging to 450 is kept. 550 is above the 500 maximum and
// 150 is below the 230 minimum, so both are ignored, and 450 stays after release and layout.
TEST(TabContainer, TheBottomEdgeDragsWithinItsLimits) {
  auto host = OpenSkin(L"<Cst_TabCo name=\"t\" adjb=\"true\" Tab_H_max=\"500\" height=\"300\"/>", 400, 600);
  ASSERT_TRUE(host);
  auto* tabs = host->Find<CCst_TabCoUI>(L"t");
  ASSERT_EQ(tabs->GetPos(), (RECT{0, 0, 400, 300}));
  host->MoveTo(POINT{200, 296});
  EXPECT_EQ(host->Cursor(), IDC_SIZENS);
  host->Press(POINT{200, 296});
  host->MoveTo(POINT{200, 446});  // 450: within the maximum
  host->MoveTo(POINT{200, 546});  // 550: beyond it, dropped
  host->MoveTo(POINT{200, 446 - 300});  // 150: below the minimum, dropped
  host->Release(POINT{200, 146});
  host->Layout();
  EXPECT_EQ(tabs->GetHeight(), 450);
}

}  // namespace
