// The drag handle along one edge of a layout: "sepheight" on a vertical layout (its bottom
// edge, the top edge when negative), "sepwidth" on a horizontal one (its right edge, the
// left edge when negative). Pressing the handle and moving the pointer resizes the layout:
// at once in immediate mode ("sepimm"), otherwise a shade shows the new size until the
// button is released.
#pragma once
#include "platform/dui/UIControl.h"

namespace DuiLib {

class CLayoutSeparator {
public:
  // `horizontal`: the handle resizes the width (a horizontal layout's), else the height.
  explicit CLayoutSeparator(bool horizontal) : m_bHorizontal(horizontal) {}

  int GetSize() const { return m_iSize; }
  void SetSize(int size) { m_iSize = size; }
  bool IsImmMode() const { return m_bImmMode; }
  void SetImmMode(CControlUI& owner, bool bImmediately);
  bool IsCaptured() const { return (m_uButtonState & UISTATE_CAPTURED) != 0; }

  // The handle within `rcItem`, or within the new position while a drag runs and `bUseNew`.
  RECT GetThumbRect(const RECT& rcItem, bool bUseNew) const;
  // A drag of the layout whose item rectangle and fixed size are given: starts at
  // `pt`, then follows the pointer; ending it gives the layout its new position.
  void BeginDrag(CControlUI& owner, POINT pt, const RECT& rcItem);
  void EndDrag(CControlUI& owner, RECT* rcItem);
  // The pointer's move since the last point, which becomes `pt`.
  SIZE TakeMove(POINT pt);
  RECT GetNewPos() const { return m_rcNewPos; }
  void SetNewPos(const RECT& rc) { m_rcNewPos = rc; }

  // The stock handling of press, move, release and cursor over the handle; true when the
  // event was the handle's.
  bool DoEvent(CControlUI& owner, RECT* rcItem, SIZE* cxyFixed, TEventUI& event);
  // The shade over the new position while a drag runs outside immediate mode.
  void DoPostPaint(HDC hDC) const;

private:
  bool m_bHorizontal;
  int m_iSize = 0;
  bool m_bImmMode = false;
  UINT m_uButtonState = 0;
  POINT m_ptLastMouse;
  RECT m_rcNewPos;
};

}  // namespace DuiLib
