/*
 * Lays out a grid of three rows of four cell containers inside a root column, which sits in this
 * horizontal layout, and places incoming controls into the cells. The constructor only makes the
 * root, rows and cells; BuildGrid, run from DoInit, nests them and colours them. Add hands
 * controls to the cells in row-major order, counting them in m_nAdded, and puts any control after
 * the twelfth straight into the grid beside the root. SetAttribute reads "H_V_num" to hide rows
 * and columns and "Seat_<n>" to move a placed control, and DoEvent swallows every event.
 */
#include "controls/GridLayout.h"

#include "platform/core/Text.h"

#include <cwchar>

using namespace DuiLib;

namespace {

// Two decimal numbers "a,b": the second is read from the character after the one that
// ended the first, so any one separator serves. False when the text has no second one.
bool ReadPair(LPCTSTR value, int* a, int* b) {
  if (!value) return false;
  std::size_t used = 0;
  *a = qm::LeadingNumber(value, &used);
  LPCTSTR end = value + used;
  // For "4,2", a is 4 after one character is used, end points at the comma, and b is 2 from the
  // text after it. "4" alone stops here, so nothing is read past the terminator.
  if (*end == L'\0') return false;
  *b = ParseInt(end + 1);
  return true;
}

}  // namespace

CCst_H4V3CO_UI::CCst_H4V3CO_UI() {
  m_pRoot = m_owned.Make<CCst_VerticalLayoutUI>();
  for (auto*& row : m_pRows) row = m_owned.Make<CCst_HorizontalLayoutUI>();
  for (auto*& cell : m_pCells) cell = m_owned.Make<CCst_VerticalLayoutUI>();
}

CCst_H4V3CO_UI::~CCst_H4V3CO_UI() = default;

LPCTSTR CCst_H4V3CO_UI::GetClass() const { return L"CCst_H4V3CO_UI"; }

LPVOID CCst_H4V3CO_UI::GetInterface(LPCTSTR pstrName) {
  if (EqualsNoCase(pstrName, L"Cst_H4V3CO")) return this;
  return CCst_HorizontalLayoutUI::GetInterface(pstrName);
}

CContainerUI* CCst_H4V3CO_UI::GetCell(int column, int row) const {
  if (column < 0 || column >= kColumns || row < 0 || row >= kRows) return nullptr;
  // Row-major: column 2 of row 1 is m_pCells[1 * 4 + 2], which is cell 6.
  return m_pCells[row * kColumns + column];
}

CContainerUI* CCst_H4V3CO_UI::GetCellByIndex(int n) const {
  if (n < 0 || n >= kCells) return nullptr;
  // The inverse of GetCell: n = 6 gives column 6 % 4 = 2 and row 6 / 4 = 1.
  return GetCell(n % kColumns, n / kColumns);
}

CContainerUI* CCst_H4V3CO_UI::GetRow(int row) const { return row >= 0 && row < kRows ? m_pRows[row] : nullptr; }

void CCst_H4V3CO_UI::DoInit() { BuildGrid(); }

void CCst_H4V3CO_UI::BuildGrid() {
  // The base Add is used so the root goes straight into the grid; the grid's own Add would put it
  // into cell 0 and count it as a placed control.
  m_owned.Placed(m_pRoot, CContainerUI::Add(m_pRoot));
  for (int r = 0; r < kRows; ++r) m_owned.Placed(m_pRows[r], m_pRoot->Add(m_pRows[r]));
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kColumns; ++c) m_owned.Placed(GetCell(c, r), m_pRows[r]->Add(GetCell(c, r)));
  SetAttribute(L"bkcolor", L"#FF000000");
  m_pRoot->SetAttribute(L"bkcolor", L"#FF222222");
  m_pRoot->SetAttribute(L"inset", L"10,10,10,10");
  m_pRoot->SetChildPadding(15);
  for (auto* row : m_pRows) row->SetChildPadding(15);
  for (auto* cell : m_pCells) cell->SetAttribute(L"bkcolor", L"#FF444444");
}

bool CCst_H4V3CO_UI::Add(CControlUI* pControl) {
  // After twelve controls the base Add puts each new one beside the root. This test comes before
  // the null check, so a null at that point also goes to the base.
  if (m_nAdded >= kCells) return CContainerUI::Add(pControl);
  if (!pControl) return false;
  PrepareChild(*this, pControl);
  CContainerUI* cell = GetCellByIndex(m_nAdded);
  // The cell is used up even if its Add fails.
  ++m_nAdded;
  return cell->Add(pControl);
}

bool CCst_H4V3CO_UI::MoveSeat(int n, int column, int row) {
  CContainerUI* target = GetCell(column, row);
  // n counts from 1, so "Seat_1" moves the control of cell index 0.
  CContainerUI* source = n >= 1 && n <= kCells ? GetCellByIndex(n - 1) : nullptr;
  if (!target || !source || source->GetCount() == 0) return false;
  CControlUI* control = source->GetItemAt(0);
  // Auto-destroy is off only around the Remove, so the cell lets go of the control without
  // deleting it and still deletes its children later.
  source->SetAutoDestroy(false);
  source->Remove(control);
  source->SetAutoDestroy(true);
  target->Add(control);
  return true;
}

void CCst_H4V3CO_UI::SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) {
  int a = 0, b = 0;
  if (EqualsNoCase(pstrName, L"H_V_num")) {
    if (ReadPair(pstrValue, &a, &b)) {
      // For "3,2", a is 3 columns and b is 2 rows, so row 2 is hidden, along with column 3 of
      // every row. A number out of range leaves that direction as it was.
      if (b >= 0 && b <= kRows)
        for (int r = 0; r < kRows; ++r) m_pRows[r]->SetVisible(r < b);
      if (a >= 0 && a <= kColumns)
        for (int r = 0; r < kRows; ++r)
          for (int c = 0; c < kColumns; ++c) GetCell(c, r)->SetVisible(c < a);
    }
  } else if (std::wcslen(pstrName) >= 5 && EqualsNoCase(CDuiString(pstrName, 5).c_str(), L"Seat_")) {
    // The prefix test above puts the first underscore at index 4, so "Seat_7" gives n = 7.
    int n = ParseInt(std::wcschr(pstrName, L'_') + 1);
    // A move that succeeds consumes the attribute. Otherwise, and always for "H_V_num", the base
    // layout gets it as well.
    if (ReadPair(pstrValue, &a, &b) && MoveSeat(n, a, b)) return;
  }
  CCst_HorizontalLayoutUI::SetAttribute(pstrName, pstrValue);
}

// Events end here: nothing reaches the grid's ancestors, also what its cells pass up.
void CCst_H4V3CO_UI::DoEvent(TEventUI&) {}
