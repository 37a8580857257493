// A grid of 3 rows of 4 cells. The controls added to it fill the cells row by row (a
// thirteenth and later ones sit beside the grid's root); "H_V_num" shows fewer rows and
// cells, "Seat_n" moves the control of cell n to another cell. Events end at the grid.
#pragma once
#include "controls/ControlParts.h"
#include "controls/CustomLayouts.h"

class CCst_H4V3CO_UI : public CCst_HorizontalLayoutUI {
public:
  static constexpr int kColumns = 4;
  static constexpr int kRows = 3;
  static constexpr int kCells = kColumns * kRows;

  CCst_H4V3CO_UI();
  ~CCst_H4V3CO_UI() override;
  DuiLib::LPCTSTR GetClass() const override;
  DuiLib::LPVOID GetInterface(DuiLib::LPCTSTR pstrName) override;
  void DoInit() override;
  void DoEvent(DuiLib::TEventUI& event) override;
  void SetAttribute(DuiLib::LPCTSTR pstrName, DuiLib::LPCTSTR pstrValue) override;
  bool Add(DuiLib::CControlUI* pControl) override;

  // The cell of column 0-3 and row 0-2, and cell n 0-11 (row-major); else null.
  DuiLib::CContainerUI* GetCell(int column, int row) const;
  DuiLib::CContainerUI* GetCellByIndex(int n) const;
  DuiLib::CContainerUI* GetRow(int row) const;

private:
  void BuildGrid();
  // Moves the first control of cell `n` (1-12) to the cell at column, row; false when
  // nothing moved.
  bool MoveSeat(int n, int column, int row);

  CPartList m_owned;
  CCst_VerticalLayoutUI* m_pRoot;
  CCst_HorizontalLayoutUI* m_pRows[kRows];
  CCst_VerticalLayoutUI* m_pCells[kCells];
  int m_nAdded = 0;
};
