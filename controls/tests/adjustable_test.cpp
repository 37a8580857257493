// The adjustable layout: dragging its edges through the window's mouse input, the
// cursors over its handles and the separator events to its named ancestor.
#include "controls/AdjustableLayout.h"
#include "controls/CustomEvents.h"
#include "controls/tests/support/SkinHost.h"

#include <gtest/gtest.h>

using namespace ctltest;

namespace {

// 200 x 150 at the window's top left: bottom handle y 142-149, right handle x 194-199.
const wchar_t* const kEdges = L"sepheight=\"8\" sepwidth=\"6\" sepimm=\"true\"";

// Every case wraps the layout in a probe named dse_2 so its events can be counted. The edges
// string is spliced in as attributes, so an empty string leaves the layout with no handles. The
// size limits are 40 to 300 wide and 50 to 250 high.
std::unique_ptr<SkinHost> OpenAdjustable(const std::wstring& edges) {
  return OpenSkin(L"<Probe name=\"dse_2\"><Cst_V_H_AdjLayout name=\"adj\" " + edges +
                  L" width=\"200\" height=\"150\" minwidth=\"40\" minheight=\"50\" maxwidth=\"300\" maxheight=\"250\"/>"
                  L"</Probe>");
}

// Counts only the recorded events of one type, so moves and releases can be checked apart in the
// same probe.
int CountEvents(const CProbeUI* probe, int type) {
  int n = 0;
  for (const ProbeEvent& e : probe->events)
    if (e.type == type) ++n;
  return n;
}

// The bottom-edge case presses at y 146, inside the 142-149 handle, and moves to 170. The height
// grows by 24, so the bottom goes from 150 to 174. From the corner, a move of 30 on each axis
// gives 230 by 180.
TEST(AdjustableLayout, DraggingTheEdgesResizesItAndReportsToItsNamedAncestor) {
  // In the below-the-minimum cases, a single move to y 30 gives a height of 150 - 116 = 34. That
  // height is shown unclamped until a layout pass or a further move snaps it to the minimum of 50.
  // Without sepimm the layout keeps its place until the release.
  struct Case {
    const char* what;
    const wchar_t* edges;
    POINT press;
    std::vector<POINT> moves;
    RECT duringDrag;  // after the moves, before the release
    RECT after;       // laid out after the release
    int moved;        // events 323
    int released;     // events 324
  } cases[] = {
      {"bottom edge down", kEdges, {100, 146}, {{100, 170}}, {0, 0, 200, 174}, {0, 0, 200, 174}, 1, 1},
      {"right edge out", kEdges, {197, 75}, {{237, 75}}, {0, 0, 240, 150}, {0, 0, 240, 150}, 1, 1},
      {"both edges from the corner", kEdges, {197, 146}, {{227, 176}}, {0, 0, 230, 180}, {0, 0, 230, 180}, 1, 1},
      {"a move within the handle's reach is dropped", kEdges, {100, 146}, {{100, 150}}, {0, 0, 200, 150},
       {0, 0, 200, 150}, 0, 0},
      {"below the minimum in one move: not yet snapped", kEdges, {100, 146}, {{100, 30}}, {0, 0, 200, 34},
       {0, 0, 200, 50}, 1, 1},
      {"below the minimum in one move, then snapped to it", kEdges, {100, 146}, {{100, 30}, {100, 20}},
       {0, 0, 200, 50}, {0, 0, 200, 50}, 2, 1},
      {"above the maximum in one move, then snapped to it", kEdges, {100, 146}, {{100, 280}, {100, 300}},
       {0, 0, 200, 250}, {0, 0, 200, 250}, 2, 1},
      {"away from the handles: no drag", kEdges, {100, 75}, {{100, 120}}, {0, 0, 200, 150}, {0, 0, 200, 150}, 0, 0},
      {"with a shade: the layout moves on release", L"sepheight=\"8\" sepwidth=\"6\"", {100, 146}, {{100, 170}},
       {0, 0, 200, 150}, {0, 0, 200, 174}, 1, 1},
      {"no handles: never a drag", L"", {199, 149}, {{230, 180}}, {0, 0, 200, 150}, {0, 0, 200, 150}, 0, 0},
      // Handle widths at the ends of the int range: the handle spans the whole layout.
      {"a left handle of the most negative width", L"sepwidth=\"-2147483648\" sepimm=\"true\"", {100, 75},
       {{120, 75}}, {20, 0, 200, 150}, {0, 0, 180, 150}, 1, 1},
      {"a width past the int range saturates", L"sepwidth=\"4294967302\" sepimm=\"true\"", {100, 75}, {{80, 75}},
       {0, 0, 180, 150}, {0, 0, 180, 150}, 1, 1},
  };
  // Each case opens a fresh host, so the probe's events and the layout's drag state never carry
  // over from one case to the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto host = OpenAdjustable(c.edges);
    ASSERT_TRUE(host);
    auto* adj = host->Find<CCst_V_H_AdjLayoutUI>(L"adj");
    auto* probe = host->Find<CProbeUI>(L"dse_2");
    ASSERT_NE(adj, nullptr);
    // Every case's rectangles assume this starting position at the window's top left.
    ASSERT_EQ(adj->GetPos(), (RECT{0, 0, 200, 150}));
    host->MoveTo(c.press);
    host->Press(c.press);
    for (POINT pt : c.moves) host->MoveTo(pt);
    EXPECT_EQ(adj->GetPos(), c.duringDrag);
    // The release happens where the last move ended, so the drag ends at the final point.
    host->Release(c.moves.back());
    // The after rectangle is read only after a layout pass, which is where the unsnapped 34
    // becomes 50.
    host->Layout();
    EXPECT_EQ(adj->GetPos(), c.after);
    // The drag mode is -1 after the release, both when a drag happened and when none began.
    EXPECT_EQ(adj->GetDragMode(), -1);
    EXPECT_EQ(CountEvents(probe, CSTEVENT_SEPARATOR_MOVED), c.moved);
    EXPECT_EQ(CountEvents(probe, CSTEVENT_SEPARATOR_RELEASED), c.released);
    // Each event has the layout as sender and wParam 2, the digit in the probe's name dse_2. With
    // dse_1 the wParam is 1.
    for (const ProbeEvent& e : probe->events) {
      EXPECT_EQ(e.sender, adj);
      EXPECT_EQ(e.wParam, 2u);
    }
  }
}

// Bottom handle gives the north-south cursor, right handle west-east, and their corner the
// diagonal one. A point away from the handles keeps the arrow. Widths at the ends of the int range
// make the handle span the whole layout, so even its middle shows west-east.
TEST(AdjustableLayout, TheCursorShowsWhichEdgesADragWouldMove) {
  struct Case {
    const wchar_t* edges;
    POINT at;
    UINT cursor;
  } cases[] = {
      {kEdges, {100, 146}, IDC_SIZENS},
      {kEdges, {197, 75}, IDC_SIZEWE},
      {kEdges, {197, 146}, IDC_SIZENWSE},
      {kEdges, {100, 75}, IDC_ARROW},
      // Only a right-edge handle: the layout still takes its cursor.
      {L"sepwidth=\"6\"", {197, 75}, IDC_SIZEWE},
      {L"sepwidth=\"-2147483648\"", {100, 75}, IDC_SIZEWE},
      {L"sepwidth=\"4294967302\"", {100, 75}, IDC_SIZEWE},
      {L"sepwidth=\"2147483647\"", {100, 75}, IDC_SIZEWE},
  };
  for (const Case& c : cases) {
    // Each trace names the edges string and the point, so a failure shows which case broke.
    SCOPED_TRACE(qm::WideToUtf8(c.edges) + " at " + std::to_string(c.at.x) + "," + std::to_string(c.at.y));
    auto host = OpenAdjustable(c.edges);
    ASSERT_TRUE(host);
    host->MoveTo(c.at);
    EXPECT_EQ(host->Cursor(), c.cursor);
  }
}

// The probes nest as dse_3, other, dse_1. Only dse_1, the nearest ancestor with one of the names,
// receives the events. The press comes with no hover first, yet it still starts a drag.
TEST(AdjustableLayout, TheNearestAncestorOfTheFourNamesReceivesTheEvents) {
  auto host = OpenSkin(
      L"<Probe name=\"dse_3\"><Probe name=\"other\"><Probe name=\"dse_1\">"
      L"<Cst_V_H_AdjLayout name=\"adj\" sepheight=\"8\" sepimm=\"true\" height=\"150\"/>"
      L"</Probe></Probe></Probe>");
  ASSERT_TRUE(host);
  host->Press(POINT{100, 146});
  host->MoveTo(POINT{100, 170});
  host->Release(POINT{100, 170});
  auto* nearest = host->Find<CProbeUI>(L"dse_1");
  // There are exactly two events, the move and then the release, both carrying wParam 1 from
  // dse_1.
  ASSERT_EQ(nearest->events.size(), 2u);
  EXPECT_EQ(nearest->events[0].type, CSTEVENT_SEPARATOR_MOVED);
  EXPECT_EQ(nearest->events[1].type, CSTEVENT_SEPARATOR_RELEASED);
  EXPECT_EQ(nearest->events[0].wParam, 1u);
  // The outer named probe and the unnamed-pattern probe get nothing.
  EXPECT_TRUE(host->Find<CProbeUI>(L"dse_3")->events.empty());
  EXPECT_TRUE(host->Find<CProbeUI>(L"other")->events.empty());
}

}  // namespace
