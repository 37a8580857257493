// The 4 x 3 grid: placement of its controls, "H_V_num", "Seat_n" and its events.
#include "controls/GridLayout.h"
#include "controls/tests/support/SkinHost.h"

#include <gtest/gtest.h>

using namespace ctltest;

namespace {

// Labels k1 to kN for a grid with the given attributes.
std::wstring Grid(const std::wstring& attributes, int controls) {
  // Builds the grid tag with the given attributes and labels named k1 to kN as children.
  std::wstring xml = L"<Cst_H4V3CO name=\"grid\" " + attributes + L">";
  for (int i = 1; i <= controls; ++i) xml += L"<Label name=\"k" + std::to_wstring(i) + L"\"/>";
  return xml + L"</Cst_H4V3CO>";
}

// Returns the first control in the cell, or null when the cell does not exist or is empty.
CControlUI* ControlIn(CCst_H4V3CO_UI* grid, int column, int row) {
  CContainerUI* cell = grid->GetCell(column, row);
  return cell && cell->GetCount() > 0 ? cell->GetItemAt(0) : nullptr;
}

// Control i (counting from 0) lands in column i % 4 and row i / 4; k6 (i = 5), for example, is in
// column 1, row 1. The 13th has no cell, so the grid holds two children, its root and k13.
TEST(Grid, ControlsFillTheCellsRowByRowAndAThirteenthSitsBesideTheRoot) {
  auto host = OpenSkin(Grid(L"", 13));
  ASSERT_TRUE(host);
  auto* grid = host->Find<CCst_H4V3CO_UI>(L"grid");
  ASSERT_NE(grid, nullptr);
  for (int i = 0; i < 12; ++i) {
    CControlUI* k = host->Find<CControlUI>((L"k" + std::to_wstring(i + 1)).c_str());
    EXPECT_EQ(ControlIn(grid, i % 4, i / 4), k) << "control " << i + 1;
  }
  EXPECT_EQ(host->Find<CControlUI>(L"k13")->GetParent(), grid);
  EXPECT_EQ(grid->GetCount(), 2);
  // Column 4 and cell index 12 lie past the 4 x 3 cells, so both lookups return null.
  EXPECT_EQ(grid->GetCell(4, 0), nullptr);
  EXPECT_EQ(grid->GetCellByIndex(12), nullptr);
}

TEST(Grid, CellsShareTheRootInsideItsInsetAndPaddings) {
  auto host = OpenSkin(Grid(L"", 12));
  ASSERT_TRUE(host);
  auto* grid = host->Find<CCst_H4V3CO_UI>(L"grid");
  // 380 x 280 inside the inset; rows (280 - 2 x 15) / 3, cells (380 - 3 x 15) / 4.
  EXPECT_EQ(grid->GetCell(0, 0)->GetPos(), (RECT{10, 10, 94, 94}));
  EXPECT_EQ(grid->GetCell(3, 2)->GetPos(), (RECT{307, 207, 390, 290}));
  // The grid's background is black and its cells are 0xFF444444.
  EXPECT_EQ(grid->GetBkColor(), 0xFF000000u);
  EXPECT_EQ(grid->GetCell(1, 1)->GetBkColor(), 0xFF444444u);
}

// The value is "columns,rows" and may also be split by ';'. A count of 0 hides that whole
// dimension ("3,0" hides every row), and a count past the grid's size shows all of it (5 columns
// show 4). A single number leaves the grid fully shown, and a later value replaces an earlier one.
TEST(Grid, RowsAndCellsShownByHVNum) {
  struct Case {
    const wchar_t* value;
    bool rows[3];
    bool cells[4];
    const wchar_t* then = nullptr;  // a second value, given after the first
  } cases[] = {
      {L"2,1", {true, false, false}, {true, true, false, false}},
      {L"4;3", {true, true, true}, {true, true, true, true}},
      {L"0,2", {true, true, false}, {false, false, false, false}},
      {L"3,0", {false, false, false}, {true, true, true, false}},
      {L"5,4", {true, true, true}, {true, true, true, true}},
      {L"1,4", {true, true, true}, {true, false, false, false}},
      {L"2", {true, true, true}, {true, true, true, true}},
      {L"1,1", {true, true, true}, {true, true, true, true}, L"4,3"},
      {L"4294967298,1", {true, false, false}, {true, true, true, true}},  // past the int range: no such column
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(qm::WideToUtf8(c.value));
    auto host = OpenSkin(Grid(std::wstring(L"H_V_num=\"") + c.value + L"\"", 0));
    ASSERT_TRUE(host);
    auto* grid = host->Find<CCst_H4V3CO_UI>(L"grid");
    if (c.then) grid->SetAttribute(L"H_V_num", c.then);
    for (int r = 0; r < 3; ++r) {
      EXPECT_EQ(grid->GetRow(r)->IsVisible(), c.rows[r]) << "row " << r;
      for (int col = 0; col < 4; ++col)
        EXPECT_EQ(grid->GetCell(col, r)->IsVisible(), c.rows[r] && c.cells[col]) << "cell " << col << "," << r;
    }
  }
}

// "Seat_n" moves control n to the cell at "column,row", and the name matches in any case. Any bad
// part leaves k3 where the fill put it, column 2, row 0 (index 2 is 2 % 4, 2 / 4).
TEST(Grid, SeatMovesTheControlOfACellToAnother) {
  struct Case {
    const wchar_t* attribute;
    int column, row;  // where the third control ends up
  } cases[] = {
      {L"Seat_3=\"0,2\"", 0, 2},
      {L"seat_3=\"3,1\"", 3, 1},
      {L"Seat_3=\"4,0\"", 2, 0},   // no such cell
      {L"Seat_13=\"0,2\"", 2, 0},  // no such source
      {L"Seat_5=\"0,2\"", 2, 0},   // an empty source
      {L"Seat_3=\"0\"", 2, 0},     // no row given
      {L"Seat_4294967299=\"0,2\"", 2, 0},  // past the int range: no such source
      {L"Seat_3=\"4294967296,2\"", 2, 0},  // nor such a column
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(qm::WideToUtf8(c.attribute));
    auto host = OpenSkin(Grid(c.attribute, 3));
    ASSERT_TRUE(host);
    auto* grid = host->Find<CCst_H4V3CO_UI>(L"grid");
    EXPECT_EQ(ControlIn(grid, c.column, c.row), host->Find<CControlUI>(L"k3"));
    // The control's parent is the new cell, so the control itself moves into it.
    EXPECT_EQ(host->Find<CControlUI>(L"k3")->GetParent(), grid->GetCell(c.column, c.row));
  }
}

TEST(Grid, EventsFromItsCellsEndAtTheGrid) {
  auto host = OpenSkin(
      L"<VerticalLayout name=\"outer\" vscrollbar=\"true\">" + Grid(L"height=\"600\"", 0) + L"</VerticalLayout>", 400,
      300);
  ASSERT_TRUE(host);
  auto* outer = host->Find<CContainerUI>(L"outer");
  // A 600-high grid in a 300-high host makes the outer layout scrollable.
  ASSERT_TRUE(outer->GetVerticalScrollBar()->IsVisible());
  host->Wheel(Centre(host->Find<CCst_H4V3CO_UI>(L"grid")->GetCell(0, 0)), true);
  // A wheel over a cell stops at the grid, so the outer layout stays at 0.
  EXPECT_EQ(outer->GetScrollPos().cy, 0);
  // Without the grid in between the same wheel scrolls.
  host->Wheel(POINT{395, 150}, true);
  EXPECT_GT(outer->GetScrollPos().cy, 0);
}

}  // namespace
