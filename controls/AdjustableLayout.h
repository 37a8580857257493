// A vertical layout whose bottom edge ("sepheight") and right edge ("sepwidth") can be
// dragged to resize it, each alone or both at once from the corner where they meet. Each
// accepted move and the release after moves are reported to the nearest ancestor named
// "dse_1" to "dse_4" (events 323 and 324, wParam the digit of its name).
#pragma once
#include "controls/CustomLayouts.h"

class CCst_V_H_AdjLayoutUI : public CCst_VerticalLayoutUI {
public:
  ~CCst_V_H_AdjLayoutUI() override;
  // Own cursor over either handle (the library hands the cursor event only to such controls).
  UINT GetControlFlags() const override;
  void DoEvent(DuiLib::TEventUI& event) override;
  void SetAttribute(DuiLib::LPCTSTR pstrName, DuiLib::LPCTSTR pstrValue) override;

  // The handle along the right edge (`horizontal`) or the bottom edge, in the new position
  // while a drag runs and `useNew`, else in the item rectangle.
  DuiLib::RECT GetDragRect(bool horizontal, bool useNew) const;
  int GetDragMode() const { return m_iDragMode; }

private:
  enum { kNoDrag = -1, kBottomEdge = 0, kRightEdge = 1, kBothEdges = 2 };
  void BeginDrag(DuiLib::TEventUI& event);
  void FollowPointer(DuiLib::TEventUI& event);
  void EndDrag();
  // Moves the bottom edge of `q` by `dy`; false when the move is dropped.
  bool MoveBottomEdge(DuiLib::RECT* q, int dy, int y) const;
  bool MoveRightEdge(DuiLib::RECT* q, int dx, int x) const;
  void NotifySeparator(int type);

  int m_iSepNotify = -1;  // 1 once a move was reported since the last release
  int m_iSepWidth = 0;
  int m_iDragMode = kNoDrag;
};
