/*
 * Handles the drag of one layout edge for a layout that owns a CLayoutSeparator and forwards its
 * events here. A press on the handle sets capture, each move changes m_rcNewPos and the fixed
 * size, and release writes the new rectangle back. Outside immediate mode the owner is registered
 * for post-paint during the drag, so DoPostPaint shades the pending rectangle.
 */
#include "platform/dui/UILayoutSeparator.h"

#include "platform/dui/UIManager.h"
#include "platform/dui/UIRender.h"

#include <algorithm>

namespace DuiLib {

// Leaving deferred mode mid-drag unregisters the owner now, since EndDrag in immediate mode no
// longer does.
void CLayoutSeparator::SetImmMode(CControlUI& owner, bool bImmediately) {
  if (m_bImmMode == bImmediately) return;
  if (IsCaptured() && !m_bImmMode && owner.GetManager()) owner.GetManager()->RemovePostPaint(&owner);
  m_bImmMode = bImmediately;
}

// A non-negative size is a strip that wide at the right or bottom, a negative one a strip of its
// magnitude at the left or top, never wider than the rectangle. With left 0 and right 200, size 4
// gives x 196..200 and size -4 gives x 0..4.
RECT CLayoutSeparator::GetThumbRect(const RECT& rcItem, bool bUseNew) const {
  RECT rc = (IsCaptured() && bUseNew) ? m_rcNewPos : rcItem;
  if (m_bHorizontal) {
    if (m_iSize >= 0) return RECT{std::max(SaturatingSub(rc.right, m_iSize), rc.left), rc.top, rc.right, rc.bottom};
    return RECT{rc.left, rc.top, std::min(SaturatingSub(rc.left, m_iSize), rc.right), rc.bottom};
  }
  if (m_iSize >= 0) return RECT{rc.left, std::max(SaturatingSub(rc.bottom, m_iSize), rc.top), rc.right, rc.bottom};
  return RECT{rc.left, rc.top, rc.right, std::min(SaturatingSub(rc.top, m_iSize), rc.bottom)};
}

void CLayoutSeparator::BeginDrag(CControlUI& owner, POINT pt, const RECT& rcItem) {
  m_uButtonState |= UISTATE_CAPTURED;
  m_ptLastMouse = pt;
  m_rcNewPos = rcItem;
  if (!m_bImmMode && owner.GetManager()) owner.GetManager()->AddPostPaint(&owner);
}

// Capture ends, and the new rectangle is written back. The parent relayout lets siblings fit
// around the new size.
void CLayoutSeparator::EndDrag(CControlUI& owner, RECT* rcItem) {
  m_uButtonState &= ~UISTATE_CAPTURED;
  *rcItem = m_rcNewPos;
  if (!m_bImmMode && owner.GetManager()) owner.GetManager()->RemovePostPaint(&owner);
  owner.NeedParentUpdate();
}

SIZE CLayoutSeparator::TakeMove(POINT pt) {
  SIZE move{SaturatingSub(pt.x, m_ptLastMouse.x), SaturatingSub(pt.y, m_ptLastMouse.y)};
  m_ptLastMouse = pt;
  return move;
}

bool CLayoutSeparator::DoEvent(CControlUI& owner, RECT* rcItem, SIZE* cxyFixed, TEventUI& event) {
  // Size 0 means no handle, so every event goes to the owner.
  if (m_iSize == 0) return false;
  switch (event.Type) {
    case UIEVENT_BUTTONDOWN:
      // A drag starts only on a press inside the handle of the current rectangle.
      if (!owner.IsEnabled() || !PtInRect(GetThumbRect(*rcItem, false), event.ptMouse)) return false;
      BeginDrag(owner, event.ptMouse, *rcItem);
      return true;
    case UIEVENT_BUTTONUP:
      if (!IsCaptured()) return false;
      EndDrag(owner, rcItem);
      return true;
    case UIEVENT_MOUSEMOVE: {
      if (!IsCaptured()) return false;
      SIZE move = TakeMove(event.ptMouse);
      int delta = m_bHorizontal ? move.cx : move.cy;
      RECT rc = m_rcNewPos;
      // The edge the handle sits on moves with the pointer, e.g. a bottom edge at 300 moved 10
      // down becomes 310.
      int& edge = m_bHorizontal ? (m_iSize >= 0 ? rc.right : rc.left) : (m_iSize >= 0 ? rc.bottom : rc.top);
      edge = SaturatingAdd(edge, delta);
      int size = m_bHorizontal ? RectWidth(rc) : RectHeight(rc);
      int min = m_bHorizontal ? owner.GetMinWidth() : owner.GetMinHeight();
      int max = m_bHorizontal ? owner.GetMaxWidth() : owner.GetMaxHeight();
      // A size outside the owner's minimum and maximum is consumed but not applied. The point was
      // already taken, so that move is dropped rather than kept for later.
      if (size < min || size > max) return true;
      // The fixed size is also set, so later layout passes keep the dragged size.
      m_rcNewPos = rc;
      (m_bHorizontal ? cxyFixed->cx : cxyFixed->cy) = size;
      // Immediate mode moves the item and relays out the parent at once; otherwise a full repaint
      // redraws the shade.
      if (m_bImmMode) {
        *rcItem = m_rcNewPos;
        owner.NeedParentUpdate();
      } else if (owner.GetManager()) {
        owner.GetManager()->Invalidate();
      }
      return true;
    }
    case UIEVENT_SETCURSOR:
      if (!owner.IsEnabled() || !PtInRect(GetThumbRect(*rcItem, false), event.ptMouse)) return false;
      if (owner.GetManager()) owner.GetManager()->SetCursor(m_bHorizontal ? IDC_SIZEWE : IDC_SIZENS);
      return true;
    default:
      return false;
  }
}

void CLayoutSeparator::DoPostPaint(HDC hDC) const {
  if (IsCaptured() && !m_bImmMode) CRenderEngine::DrawColor(hDC, m_rcNewPos, 0xAA000000);
}

}  // namespace DuiLib
