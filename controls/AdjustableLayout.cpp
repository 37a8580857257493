/*
 * Turns mouse events into drags of the layout's bottom handle, right handle or both. A press
 * inside a handle picks a drag mode and starts m_separator's drag. Each later move takes the
 * pointer's movement from m_separator and shifts the chosen edges of m_separator's new position
 * through MoveBottomEdge and MoveRightEdge. The result becomes the fixed size, is applied or only
 * repainted, and is reported. The release ends the drag and reports once.
 */
#include "controls/AdjustableLayout.h"

#include "controls/CustomEvents.h"
#include "platform/dui/UIManager.h"

#include <algorithm>

using namespace DuiLib;

CCst_V_H_AdjLayoutUI::~CCst_V_H_AdjLayoutUI() = default;

UINT CCst_V_H_AdjLayoutUI::GetControlFlags() const {
  return (IsEnabled() && (m_separator.GetSize() != 0 || m_iSepWidth != 0)) ? UIFLAG_SETCURSOR : 0;
}

void CCst_V_H_AdjLayoutUI::SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) {
  if (EqualsNoCase(pstrName, L"sepwidth")) m_iSepWidth = ParseInt(pstrValue);
  CCst_VerticalLayoutUI::SetAttribute(pstrName, pstrValue);
}

RECT CCst_V_H_AdjLayoutUI::GetDragRect(bool horizontal, bool useNew) const {
  RECT rc = (useNew && m_separator.IsCaptured()) ? m_separator.GetNewPos() : m_rcItem;
  if (!horizontal) return m_separator.GetThumbRect(rc, false);
  // A non-negative sepwidth puts the right handle just inside the right edge, and a negative one
  // puts it at the left edge. With left 10 and right 110, sepwidth 8 gives x 102-110 and sepwidth
  // -8 gives x 10-18.
  if (m_iSepWidth >= 0) return RECT{SaturatingSub(rc.right, m_iSepWidth), rc.top, rc.right, rc.bottom};
  return RECT{rc.left, rc.top, SaturatingSub(rc.left, m_iSepWidth), rc.bottom};
}

void CCst_V_H_AdjLayoutUI::NotifySeparator(int type) {
  static const LPCTSTR kReceivers[] = {L"dse_1", L"dse_2", L"dse_3", L"dse_4"};
  int which = 0;
  CControlUI* receiver =
      FindAncestorNamed(this, {kReceivers[0], kReceivers[1], kReceivers[2], kReceivers[3]}, &which);
  SendCustomEvent(receiver, type, this, static_cast<WPARAM>(which + 1));
}

void CCst_V_H_AdjLayoutUI::BeginDrag(TEventUI& event) {
  bool bottom = PtInRect(GetDragRect(false, false), event.ptMouse);
  bool right = PtInRect(GetDragRect(true, false), event.ptMouse);
  if (!bottom && !right) {
    CContainerUI::DoEvent(event);
    return;
  }
  m_iDragMode = bottom && right ? kBothEdges : (bottom ? kBottomEdge : kRightEdge);
  m_separator.BeginDrag(*this, event.ptMouse, m_rcItem);
}

// A move outwards counts only with the pointer a handle's size beyond the edge, a move
// inwards only with the pointer inside it; a size at or past a limit snaps to the limit
// when it already was there before the move (so one move can pass it).
bool CCst_V_H_AdjLayoutUI::MoveBottomEdge(RECT* q, int dy, int y) const {
  const RECT n = *q;
  int h = m_separator.GetSize();
  int minH = GetMinHeight(), maxH = GetMaxHeight();
  if (h >= 0) {
    // With bottom 200 and h 4, a downward move counts only from y 204 on, and an upward move only
    // at y 200 or above. A negative h mirrors this on the top edge.
    if ((dy > 0 && y < SaturatingAdd(n.bottom, h)) || (dy < 0 && y > n.bottom)) return false;
    q->bottom = SaturatingAdd(q->bottom, dy);
    // With minH 50, a move from height 60 to 40 is kept because the old height was above the
    // limit. The next inward move starts at 40, so it snaps back to 50.
    if (RectHeight(*q) <= minH && RectHeight(n) <= minH) q->bottom = SaturatingAdd(q->top, minH);
    if (RectHeight(*q) >= maxH && RectHeight(n) >= maxH) q->bottom = SaturatingAdd(q->top, maxH);
  } else {
    if ((dy > 0 && y < n.top) || (dy < 0 && y > SaturatingAdd(n.top, h))) return false;
    q->top = SaturatingAdd(q->top, dy);
    if (RectHeight(*q) <= minH && RectHeight(n) <= minH) q->top = SaturatingSub(q->bottom, minH);
    if (RectHeight(*q) >= maxH && RectHeight(n) >= maxH) q->top = SaturatingSub(q->bottom, maxH);
  }
  return true;
}

bool CCst_V_H_AdjLayoutUI::MoveRightEdge(RECT* q, int dx, int x) const {
  const RECT n = *q;
  int w = m_iSepWidth;
  int minW = GetMinWidth(), maxW = GetMaxWidth();
  if (w >= 0) {
    // With right 300 and sepwidth 6, a move right counts from x 294 on, and a move left only at x
    // 300 or less. A negative sepwidth moves both tests to the left edge.
    if ((dx > 0 && x < SaturatingSub(n.right, w)) || (dx < 0 && x > n.right)) return false;
    q->right = SaturatingAdd(q->right, dx);
    if (RectWidth(*q) <= minW && RectWidth(n) <= minW) q->right = SaturatingAdd(q->left, minW);
    if (RectWidth(*q) >= maxW && RectWidth(n) >= maxW) q->right = SaturatingAdd(q->left, maxW);
  } else {
    if ((dx > 0 && x < n.left) || (dx < 0 && x > SaturatingSub(n.left, w))) return false;
    q->left = SaturatingAdd(q->left, dx);
    if (RectWidth(*q) <= minW && RectWidth(n) <= minW) q->left = SaturatingSub(q->right, minW);
    if (RectWidth(*q) >= maxW && RectWidth(n) >= maxW) q->left = SaturatingSub(q->right, maxW);
  }
  return true;
}

void CCst_V_H_AdjLayoutUI::FollowPointer(TEventUI& event) {
  SIZE move = m_separator.TakeMove(event.ptMouse);
  RECT q = m_separator.GetNewPos();
  if (m_iDragMode == kBottomEdge || m_iDragMode == kBothEdges) {
    // A dropped edge ends the whole step before anything is stored. In corner mode, a dropped
    // bottom move therefore drops the right move as well.
    if (!MoveBottomEdge(&q, move.cy, event.ptMouse.y)) return;
  }
  if (m_iDragMode == kRightEdge || m_iDragMode == kBothEdges) {
    if (!MoveRightEdge(&q, move.cx, event.ptMouse.x)) return;
  }
  // Taken before SetNewPos, so the repaint below also covers where the handle was drawn before
  // this move.
  RECT invalid = GetDragRect(false, true);
  m_separator.SetNewPos(q);
  m_cxyFixed.cx = RectWidth(q);
  m_cxyFixed.cy = RectHeight(q);
  // In immediate mode the item rectangle moves now and the parent lays out again. Otherwise only
  // the handle areas are repainted, and m_rcItem is handed to m_separator.EndDrag at the release.
  if (m_separator.IsImmMode()) {
    m_rcItem = q;
    NeedParentUpdate();
  } else {
    UnionRect(&invalid, invalid, GetDragRect(false, true));
    UnionRect(&invalid, invalid, GetDragRect(false, false));
    if (m_pManager) m_pManager->Invalidate(invalid);
  }
  m_iSepNotify = 1;
  NotifySeparator(CSTEVENT_SEPARATOR_MOVED);
}

void CCst_V_H_AdjLayoutUI::EndDrag() {
  m_iDragMode = kNoDrag;
  m_separator.EndDrag(*this, &m_rcItem);
}

void CCst_V_H_AdjLayoutUI::DoEvent(TEventUI& event) {
  switch (event.Type) {
    case UIEVENT_BUTTONDOWN:
      if (!IsEnabled()) break;
      BeginDrag(event);
      return;
    case UIEVENT_MOUSEMOVE:
      if (!m_separator.IsCaptured()) break;
      FollowPointer(event);
      return;
    case UIEVENT_BUTTONUP: {
      // The release report is sent whenever a move was reported, even if the capture is already
      // gone. Resetting to -1 means a release without moves reports nothing.
      bool captured = m_separator.IsCaptured();
      if (captured) EndDrag();
      if (m_iSepNotify == 1) {
        NotifySeparator(CSTEVENT_SEPARATOR_RELEASED);
        m_iSepNotify = -1;
      }
      if (captured) return;
      break;
    }
    case UIEVENT_SETCURSOR: {
      bool bottom = IsEnabled() && PtInRect(GetDragRect(false, false), event.ptMouse);
      bool right = IsEnabled() && PtInRect(GetDragRect(true, false), event.ptMouse);
      UINT cursor = bottom && right ? IDC_SIZENWSE : (bottom ? IDC_SIZENS : (right ? IDC_SIZEWE : IDC_ARROW));
      if (m_pManager) m_pManager->SetCursor(cursor);
      return;
    }
    default:
      break;
  }
  CContainerUI::DoEvent(event);
}
