/*
 * Gives a control an ordered list of child controls and optional vertical and horizontal scroll
 * bars. Children are bound to the paint manager when added, kept in m_items, and deleted on
 * removal when auto-destroy is set. The order of m_items is paint order, and the reverse order is
 * hit-test order. SetPos gives each visible non-floating child the inset rectangle and places
 * floating children by their fixed offsets. ProcessScrollBar shows or hides the bars to fit a
 * required size and lays the children out again, with m_bScrollProcess stopping a nested relayout.
 * Scrolling moves the children by the change in bar position and then asks for a new layout.
 */
#include "platform/dui/UIContainer.h"

#include "platform/dui/UIManager.h"
#include "platform/dui/UIRender.h"

#include <algorithm>
#include <cwchar>

namespace DuiLib {

CContainerUI::CContainerUI() = default;

CContainerUI::~CContainerUI() {
  m_bDelayedDestroy = false;
  // Each child is handed to the manager's ReapObjects and deleted if auto-destroy is set; the bars
  // are deleted after the children.
  RemoveAll();
  delete m_pVerticalScrollBar;
  delete m_pHorizontalScrollBar;
}

LPCTSTR CContainerUI::GetClass() const { return L"ContainerUI"; }

LPVOID CContainerUI::GetInterface(LPCTSTR pstrName) {
  // Both names return this object; any other name is passed on to CControlUI.
  if (EqualsNoCase(pstrName, L"IContainer")) return static_cast<IContainerUI*>(this);
  if (EqualsNoCase(pstrName, L"Container")) return static_cast<CContainerUI*>(this);
  return CControlUI::GetInterface(pstrName);
}

CControlUI* CContainerUI::GetItemAt(int iIndex) const {
  // An index out of range returns null instead of failing.
  if (iIndex < 0 || iIndex >= static_cast<int>(m_items.size())) return nullptr;
  return m_items[static_cast<size_t>(iIndex)];
}

int CContainerUI::GetItemIndex(CControlUI* pControl) const {
  for (size_t i = 0; i < m_items.size(); ++i)
    if (m_items[i] == pControl) return static_cast<int>(i);
  return -1;
}

// Moves a child that is already in the list. iIndex must lie in [0, count) before the removal. For
// example, with items [a, b, c], moving a to 2 gives [b, c, a]. A control not in the list returns
// false.
bool CContainerUI::SetItemIndex(CControlUI* pControl, int iIndex) {
  int old = GetItemIndex(pControl);
  if (old < 0 || iIndex < 0 || iIndex >= static_cast<int>(m_items.size())) return false;
  m_items.erase(m_items.begin() + old);
  m_items.insert(m_items.begin() + iIndex, pControl);
  NeedUpdate();
  return true;
}

int CContainerUI::GetCount() const { return static_cast<int>(m_items.size()); }

bool CContainerUI::Add(CControlUI* pControl) {
  return AddAt(pControl, static_cast<int>(m_items.size()));
}

bool CContainerUI::AddAt(CControlUI* pControl, int iIndex) {
  if (!pControl) return false;
  // iIndex may equal the count, which appends the child.
  if (iIndex < 0 || iIndex > static_cast<int>(m_items.size())) return false;
  // The child is bound to the manager, or given this container as parent when there is no manager,
  // before it enters the list.
  if (m_pManager) m_pManager->InitControls(pControl, this);
  else pControl->SetManager(nullptr, this, false);
  // A visible container only asks for a new layout. A hidden one marks the new child hidden
  // internally, so it does not appear under a hidden parent.
  if (IsVisible()) NeedUpdate();
  else pControl->SetInternVisible(false);
  m_items.insert(m_items.begin() + iIndex, pControl);
  return true;
}

bool CContainerUI::Remove(CControlUI* pControl, bool bDoNotDestroy) {
  int i = GetItemIndex(pControl);
  if (i < 0) return false;
  return RemoveAt(i, bDoNotDestroy);
}

bool CContainerUI::RemoveAt(int iIndex, bool bDoNotDestroy) {
  CControlUI* c = GetItemAt(iIndex);
  if (!c) return false;
  // The child leaves m_items before it is reaped and deleted, so it can no longer be reached
  // through the list while it is torn down.
  m_items.erase(m_items.begin() + iIndex);
  if (m_pManager) m_pManager->ReapObjects(c);
  // bDoNotDestroy keeps the child alive for the caller even when auto-destroy is on.
  if (!bDoNotDestroy && m_bAutoDestroy) delete c;
  NeedUpdate();
  return true;
}

void CContainerUI::RemoveAll() {
  std::vector<CControlUI*> items;
  // The list is swapped out first, so m_items is already empty while the children are reaped and
  // deleted.
  items.swap(m_items);
  for (CControlUI* c : items) {
    if (m_pManager) m_pManager->ReapObjects(c);
    if (m_bAutoDestroy) delete c;
  }
  NeedUpdate();
}

bool CContainerUI::IsAutoDestroy() const { return m_bAutoDestroy; }
void CContainerUI::SetAutoDestroy(bool b) { m_bAutoDestroy = b; }
bool CContainerUI::IsDelayedDestroy() const { return m_bDelayedDestroy; }
void CContainerUI::SetDelayedDestroy(bool b) { m_bDelayedDestroy = b; }
RECT CContainerUI::GetInset() const { return m_rcInset; }
void CContainerUI::SetInset(RECT rc) {
  m_rcInset = rc;
  NeedUpdate();
}
int CContainerUI::GetChildPadding() const { return m_iChildPadding; }
void CContainerUI::SetChildPadding(int p) {
  m_iChildPadding = p;
  NeedUpdate();
}
UINT CContainerUI::GetChildAlign() const { return m_iChildAlign; }
void CContainerUI::SetChildAlign(UINT a) {
  m_iChildAlign = a;
  NeedUpdate();
}
UINT CContainerUI::GetChildVAlign() const { return m_iChildVAlign; }
void CContainerUI::SetChildVAlign(UINT a) {
  m_iChildVAlign = a;
  NeedUpdate();
}
bool CContainerUI::IsMouseChildEnabled() const { return m_bMouseChildEnabled; }
void CContainerUI::SetMouseChildEnabled(bool b) { m_bMouseChildEnabled = b; }

void CContainerUI::SetVisible(bool bVisible) {
  // Nothing happens if the visible flag does not change.
  if (m_bVisible == bVisible) return;
  CControlUI::SetVisible(bVisible);
  // Each child gets the container's resulting visibility as its internal visibility; the child's
  // own visible flag is left unchanged.
  for (CControlUI* c : m_items) c->SetInternVisible(IsVisible());
}

void CContainerUI::SetInternVisible(bool bVisible) {
  CControlUI::SetInternVisible(bVisible);
  if (m_items.empty()) return;
  // Passes the combined visibility down the tree, so a child under a hidden ancestor is hidden
  // too.
  for (CControlUI* c : m_items) c->SetInternVisible(IsVisible());
}

void CContainerUI::SetEnabled(bool bEnabled) {
  if (m_bEnabled == bEnabled) return;
  // Only this flag and the scroll bars change; each child keeps its own enabled state.
  m_bEnabled = bEnabled;
  if (m_pVerticalScrollBar) m_pVerticalScrollBar->SetEnabled(bEnabled);
  if (m_pHorizontalScrollBar) m_pHorizontalScrollBar->SetEnabled(bEnabled);
  NeedUpdate();
}

void CContainerUI::SetMouseEnabled(bool bEnable) {
  if (m_pVerticalScrollBar) m_pVerticalScrollBar->SetMouseEnabled(bEnable);
  if (m_pHorizontalScrollBar) m_pHorizontalScrollBar->SetMouseEnabled(bEnable);
  CControlUI::SetMouseEnabled(bEnable);
}

void CContainerUI::DoEvent(TEventUI& event) {
  // With mouse input off, mouse events are passed to the parent, so the mouse goes through the
  // container.
  if (!IsMouseEnabled() && event.Type > UIEVENT__MOUSEBEGIN && event.Type < UIEVENT__MOUSEEND) {
    if (m_pParent) m_pParent->DoEvent(event);
    return;
  }
  // Focus events only set m_bFocused and are not passed on to CControlUI.
  if (event.Type == UIEVENT_SETFOCUS) {
    m_bFocused = true;
    return;
  }
  if (event.Type == UIEVENT_KILLFOCUS) {
    m_bFocused = false;
    return;
  }
  // A vertical bar that is visible and enabled takes the arrow, page, Home and End keys and the
  // wheel; any other key falls through to CControlUI.
  if (m_pVerticalScrollBar && m_pVerticalScrollBar->IsVisible() && m_pVerticalScrollBar->IsEnabled()) {
    if (event.Type == UIEVENT_KEYDOWN) {
      switch (event.chKey) {
        case VK_DOWN: LineDown(); return;
        case VK_UP: LineUp(); return;
        case VK_NEXT: PageDown(); return;
        case VK_PRIOR: PageUp(); return;
        case VK_HOME: HomeUp(); return;
        case VK_END: EndDown(); return;
        default: break;
      }
    } else if (event.Type == UIEVENT_SCROLLWHEEL) {
      // wParam 1: turned down (towards the user), 0: up.
      if (event.wParam == 1) {
        // Each wheel event scrolls three lines.
        for (int i = 0; i < 3; ++i) LineDown();
      } else {
        for (int i = 0; i < 3; ++i) LineUp();
      }
      return;
    }
  } else if (m_pHorizontalScrollBar && m_pHorizontalScrollBar->IsVisible() && m_pHorizontalScrollBar->IsEnabled()) {
    // The horizontal bar gets the wheel only when the vertical bar cannot take it, and moves 8
    // pixels per event. Keys are not handled for it.
    if (event.Type == UIEVENT_SCROLLWHEEL) {
      if (event.wParam == 1) LineRight();
      else LineLeft();
      return;
    }
  }
  CControlUI::DoEvent(event);
}

SIZE CContainerUI::GetScrollPos() const {
  SIZE sz;
  // Only visible bars are read; an absent or hidden bar adds nothing on its axis.
  if (m_pVerticalScrollBar && m_pVerticalScrollBar->IsVisible()) sz.cy = m_pVerticalScrollBar->GetScrollPos();
  if (m_pHorizontalScrollBar && m_pHorizontalScrollBar->IsVisible()) sz.cx = m_pHorizontalScrollBar->GetScrollPos();
  return sz;
}

SIZE CContainerUI::GetScrollRange() const {
  SIZE sz;
  if (m_pVerticalScrollBar && m_pVerticalScrollBar->IsVisible()) sz.cy = m_pVerticalScrollBar->GetScrollRange();
  if (m_pHorizontalScrollBar && m_pHorizontalScrollBar->IsVisible()) sz.cx = m_pHorizontalScrollBar->GetScrollRange();
  return sz;
}

void CContainerUI::SetScrollPos(SIZE szPos, bool) {
  int cx = 0, cy = 0;
  if (m_pVerticalScrollBar && m_pVerticalScrollBar->IsVisible()) {
    int old = m_pVerticalScrollBar->GetScrollPos();
    m_pVerticalScrollBar->SetScrollPos(szPos.cy);
    // The shift is measured from the bar's position before and after the change, so children move
    // only as far as the bar's reported position moved. For example, at 40, asked for 100,
    // reporting 60: cy is 20.
    cy = SaturatingSub(m_pVerticalScrollBar->GetScrollPos(), old);
  }
  if (m_pHorizontalScrollBar && m_pHorizontalScrollBar->IsVisible()) {
    int old = m_pHorizontalScrollBar->GetScrollPos();
    m_pHorizontalScrollBar->SetScrollPos(szPos.cx);
    cx = SaturatingSub(m_pHorizontalScrollBar->GetScrollPos(), old);
  }
  // If neither position changed, nothing is moved or repainted.
  if (cx == 0 && cy == 0) return;
  for (CControlUI* c : m_items) {
    if (!c->IsVisible() || c->IsFloat()) continue;
    // Children move opposite to the scroll: scrolling down by 20 moves them up by 20. Floating and
    // hidden children stay where they are.
    c->Move(SIZE{SaturatingSub(0, cx), SaturatingSub(0, cy)}, false);
  }
  // Children that hold native windows follow through a new layout pass.
  NeedUpdate();
  Invalidate();
}

void CContainerUI::LineUp() {
  // The step is the bar's line size, or 8 when there is no bar, and it goes through the manager's
  // DPI scaling.
  int line = m_pVerticalScrollBar ? m_pVerticalScrollBar->GetLineSize() : 8;
  if (m_pManager) line = m_pManager->GetDPIObj()->Scale(line);
  SIZE sz = GetScrollPos();
  sz.cy = SaturatingSub(sz.cy, line);
  SetScrollPos(sz);
}
void CContainerUI::LineDown() {
  int line = m_pVerticalScrollBar ? m_pVerticalScrollBar->GetLineSize() : 8;
  if (m_pManager) line = m_pManager->GetDPIObj()->Scale(line);
  SIZE sz = GetScrollPos();
  sz.cy = SaturatingAdd(sz.cy, line);
  SetScrollPos(sz);
}
// A page: the height inside the inset, at least a pixel.
int CContainerUI::PageHeight() const { return std::max(1, RectHeight(DeflateRect(m_rcItem, m_rcInset))); }
void CContainerUI::PageUp() {
  SIZE sz = GetScrollPos();
  sz.cy = SaturatingSub(sz.cy, PageHeight());
  SetScrollPos(sz);
}
void CContainerUI::PageDown() {
  SIZE sz = GetScrollPos();
  sz.cy = SaturatingAdd(sz.cy, PageHeight());
  SetScrollPos(sz);
}
void CContainerUI::HomeUp() {
  SIZE sz = GetScrollPos();
  // Home asks for position 0.
  sz.cy = 0;
  SetScrollPos(sz);
}
void CContainerUI::EndDown() {
  SIZE sz = GetScrollPos();
  // End asks for the full range, which is the last position.
  sz.cy = GetScrollRange().cy;
  SetScrollPos(sz);
}
void CContainerUI::LineLeft() {
  SIZE sz = GetScrollPos();
  // Horizontal steps are a fixed 8 pixels and are not scaled for DPI.
  sz.cx = SaturatingSub(sz.cx, 8);
  SetScrollPos(sz);
}
void CContainerUI::LineRight() {
  SIZE sz = GetScrollPos();
  sz.cx = SaturatingAdd(sz.cx, 8);
  SetScrollPos(sz);
}

// A new bar gets this container as owner, the manager with no parent, and the manager's default
// VScrollBar or HScrollBar attributes. A removed bar is reaped from the manager before it is
// deleted. Asking for the state a bar already has leaves the bar as it is.
void CContainerUI::EnableScrollBar(bool bEnableVertical, bool bEnableHorizontal) {
  if (bEnableVertical && !m_pVerticalScrollBar) {
    m_pVerticalScrollBar = new CScrollBarUI;
    m_pVerticalScrollBar->SetOwner(this);
    m_pVerticalScrollBar->SetManager(m_pManager, nullptr, false);
    if (m_pManager) {
      LPCTSTR attrs = m_pManager->GetDefaultAttributeList(L"VScrollBar");
      if (attrs) m_pVerticalScrollBar->ApplyAttributeList(attrs);
    }
  } else if (!bEnableVertical && m_pVerticalScrollBar) {
    if (m_pManager) m_pManager->ReapObjects(m_pVerticalScrollBar);
    delete m_pVerticalScrollBar;
    m_pVerticalScrollBar = nullptr;
  }
  if (bEnableHorizontal && !m_pHorizontalScrollBar) {
    m_pHorizontalScrollBar = new CScrollBarUI;
    // The horizontal flag is set before the default attributes are applied to the bar.
    m_pHorizontalScrollBar->SetHorizontal(true);
    m_pHorizontalScrollBar->SetOwner(this);
    m_pHorizontalScrollBar->SetManager(m_pManager, nullptr, false);
    if (m_pManager) {
      LPCTSTR attrs = m_pManager->GetDefaultAttributeList(L"HScrollBar");
      if (attrs) m_pHorizontalScrollBar->ApplyAttributeList(attrs);
    }
  } else if (!bEnableHorizontal && m_pHorizontalScrollBar) {
    if (m_pManager) m_pManager->ReapObjects(m_pHorizontalScrollBar);
    delete m_pHorizontalScrollBar;
    m_pHorizontalScrollBar = nullptr;
  }
  NeedUpdate();
}

CScrollBarUI* CContainerUI::GetVerticalScrollBar() const { return m_pVerticalScrollBar; }
CScrollBarUI* CContainerUI::GetHorizontalScrollBar() const { return m_pHorizontalScrollBar; }

int CContainerUI::FindSelectable(int iIndex, bool bForward) const {
  int n = GetCount();
  if (n == 0) return -1;
  // The start index is clamped into range first. For example, with 5 items, a backward search from
  // 9 starts at 4.
  iIndex = std::clamp(iIndex, 0, n - 1);
  for (int i = iIndex; i >= 0 && i < n; i += bForward ? 1 : -1) {
    CControlUI* c = GetItemAt(i);
    // The search stops at the first visible, enabled list item. It returns -1 when there is none
    // or the list is empty.
    if (c->GetInterface(L"ListItem") && c->IsVisible() && c->IsEnabled()) return i;
  }
  return -1;
}

RECT CContainerUI::GetClientPos() const {
  RECT rc = DeflateRect(m_rcItem, m_rcInset);
  // The client area is the item rectangle minus the inset, less the width and height of any
  // visible bar on the right and at the bottom.
  if (m_pVerticalScrollBar && m_pVerticalScrollBar->IsVisible())
    rc.right = SaturatingSub(rc.right, m_pVerticalScrollBar->GetFixedWidth());
  if (m_pHorizontalScrollBar && m_pHorizontalScrollBar->IsVisible())
    rc.bottom = SaturatingSub(rc.bottom, m_pHorizontalScrollBar->GetFixedHeight());
  return rc;
}

void CContainerUI::SetPos(RECT rc, bool bNeedInvalidate) {
  CControlUI::SetPos(rc, bNeedInvalidate);
  if (m_items.empty()) return;
  // The inset is scaled for DPI when there is a manager.
  RECT inset = m_pManager ? m_pManager->GetDPIObj()->Scale(m_rcInset) : m_rcInset;
  rc = DeflateRect(m_rcItem, inset);
  for (size_t i = 0; i < m_items.size(); ++i) {
    CControlUI* c = m_items[i];
    if (!c->IsVisible()) continue;
    if (c->IsFloat()) SetFloatPos(static_cast<int>(i));
    else c->SetPos(rc, false);
  }
}

void CContainerUI::Move(SIZE szOffset, bool bNeedInvalidate) {
  CControlUI::Move(szOffset, bNeedInvalidate);
  if (m_pVerticalScrollBar && m_pVerticalScrollBar->IsVisible()) m_pVerticalScrollBar->Move(szOffset, false);
  if (m_pHorizontalScrollBar && m_pHorizontalScrollBar->IsVisible()) m_pHorizontalScrollBar->Move(szOffset, false);
  // Hidden children are not moved and keep their old rectangles.
  for (CControlUI* c : m_items)
    if (c->IsVisible()) c->Move(szOffset, false);
}

bool CContainerUI::DoPaint(HDC hDC, const RECT& rcPaint, CControlUI* pStopControl) {
  RECT rcTemp;
  // When the container lies outside the dirty area, it returns true so that painting goes on.
  if (!IntersectRect(&rcTemp, rcPaint, m_rcItem)) return true;
  if (!CControlUI::DoPaint(hDC, rcPaint, pStopControl)) return false;
  if (!m_items.empty()) {
    RECT rc = GetClientPos();
    RECT rcClip;
    if (IntersectRect(&rcClip, rcPaint, rc)) {
      for (CControlUI* c : m_items) {
        // Reaching pStopControl returns false, and that false passes up so outer containers stop
        // painting too.
        if (c == pStopControl) return false;
        if (!c->IsVisible() || c->IsFloat()) continue;
        RECT r;
        if (!IntersectRect(&r, rcClip, c->GetPos())) continue;
        // Non-floating children are clipped to the client area; floating ones are painted
        // afterwards, over them, with the full paint rectangle.
        if (!c->DoPaint(hDC, rcClip, pStopControl)) return false;
      }
    }
    for (CControlUI* c : m_items) {
      if (!c->IsVisible() || !c->IsFloat()) continue;
      RECT r;
      if (!IntersectRect(&r, rcPaint, c->GetPos())) continue;
      if (!c->DoPaint(hDC, rcPaint, pStopControl)) return false;
    }
  }
  if (m_pVerticalScrollBar && m_pVerticalScrollBar->IsVisible()) m_pVerticalScrollBar->DoPaint(hDC, rcPaint);
  if (m_pHorizontalScrollBar && m_pHorizontalScrollBar->IsVisible()) m_pHorizontalScrollBar->DoPaint(hDC, rcPaint);
  return true;
}

void CContainerUI::SetFloatPos(int iIndex) {
  CControlUI* c = GetItemAt(iIndex);
  if (!c || !c->IsVisible() || !c->IsFloat()) return;
  CDPI dpi;
  if (m_pManager) dpi = *m_pManager->GetDPIObj();
  // Offsets and sizes are scaled for DPI; a default-constructed CDPI is used when there is no
  // manager.
  SIZE xy = dpi.Scale(c->GetFixedXY());
  SIZE sz{dpi.Scale(c->GetFixedWidth()), dpi.Scale(c->GetFixedHeight())};
  RECT r;
  // A non-negative offset is measured from the left or top edge, a negative one from the right or
  // bottom edge. For example, right edge 300, x -10 and width 50 give right 290 and left 240.
  if (xy.cx >= 0) {
    r.left = SaturatingAdd(m_rcItem.left, xy.cx);
    r.right = SaturatingAdd(r.left, sz.cx);
  } else {
    r.right = SaturatingAdd(m_rcItem.right, xy.cx);
    r.left = SaturatingSub(r.right, sz.cx);
  }
  if (xy.cy >= 0) {
    r.top = SaturatingAdd(m_rcItem.top, xy.cy);
    r.bottom = SaturatingAdd(r.top, sz.cy);
  } else {
    r.bottom = SaturatingAdd(m_rcItem.bottom, xy.cy);
    r.top = SaturatingSub(r.bottom, sz.cy);
  }
  c->SetPos(r, false);
}

void CContainerUI::ProcessScrollBar(RECT rc, int cxRequired, int cyRequired) {
  if (m_pHorizontalScrollBar) {
    // The range is the overflow: a required 500 in a 300-wide rectangle gives a range of 200.
    int range = SaturatingSub(cxRequired, RectWidth(rc));
    if (range > 0) {
      if (!m_pHorizontalScrollBar->IsVisible()) m_pHorizontalScrollBar->SetVisible(true);
      m_pHorizontalScrollBar->SetScrollRange(range);
      int h = m_pHorizontalScrollBar->GetFixedHeight();
      m_pHorizontalScrollBar->SetPos(RECT{rc.left, rc.bottom, rc.right, SaturatingAdd(rc.bottom, h)}, false);
    } else if (m_pHorizontalScrollBar->IsVisible()) {
      m_pHorizontalScrollBar->SetScrollPos(0);
      m_pHorizontalScrollBar->SetVisible(false);
      // Hiding the bar changes the client area, so the children are laid out again. The flag keeps
      // a nested call from starting another relayout.
      if (!m_bScrollProcess) {
        m_bScrollProcess = true;
        SetPos(m_rcItem, false);
        m_bScrollProcess = false;
        // It returns right after the relayout, so the vertical bar is not processed in this call.
        return;
      }
    }
  }
  if (!m_pVerticalScrollBar) return;
  int range = SaturatingSub(cyRequired, RectHeight(rc));
  if (range > 0) {
    bool wasVisible = m_pVerticalScrollBar->IsVisible();
    m_pVerticalScrollBar->SetScrollRange(range);
    int w = m_pVerticalScrollBar->GetFixedWidth();
    // The bar is placed just outside rc, on its right edge.
    m_pVerticalScrollBar->SetPos(RECT{rc.right, rc.top, SaturatingAdd(rc.right, w), rc.bottom}, false);
    // Showing the bar takes width from the children, so they are laid out again once, guarded by
    // the flag.
    if (!wasVisible) {
      m_pVerticalScrollBar->SetVisible(true);
      // The bar takes width from the children: lay them out again.
      if (!m_bScrollProcess) {
        m_bScrollProcess = true;
        SetPos(m_rcItem, false);
        m_bScrollProcess = false;
      }
    } else if (m_pVerticalScrollBar->GetScrollPos() > range) {
      m_pVerticalScrollBar->SetScrollPos(range);
    }
  } else if (m_pVerticalScrollBar->IsVisible()) {
    // The position is reset to 0 before the bar is hidden, so no offset is left over for the next
    // time it is shown.
    m_pVerticalScrollBar->SetScrollPos(0);
    m_pVerticalScrollBar->SetVisible(false);
    if (!m_bScrollProcess) {
      m_bScrollProcess = true;
      SetPos(m_rcItem, false);
      m_bScrollProcess = false;
    }
  }
}

void CContainerUI::SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) {
  auto is = [&](LPCTSTR n) { return EqualsNoCase(pstrName, n); };
  // Names that are not recognised here are passed on to CControlUI.
  if (is(L"inset")) SetInset(ParseRect(pstrValue));
  else if (is(L"mousechild")) SetMouseChildEnabled(ParseBool(pstrValue));
  else if (is(L"vscrollbar")) EnableScrollBar(ParseBool(pstrValue), GetHorizontalScrollBar() != nullptr);
  else if (is(L"hscrollbar")) EnableScrollBar(GetVerticalScrollBar() != nullptr, ParseBool(pstrValue));
  else if (is(L"vscrollbarstyle")) {
    // A style attribute creates the bar if it is missing and keeps the other bar as it is.
    EnableScrollBar(true, GetHorizontalScrollBar() != nullptr);
    if (m_pVerticalScrollBar) m_pVerticalScrollBar->ApplyAttributeList(pstrValue);
  } else if (is(L"hscrollbarstyle")) {
    EnableScrollBar(GetVerticalScrollBar() != nullptr, true);
    if (m_pHorizontalScrollBar) m_pHorizontalScrollBar->ApplyAttributeList(pstrValue);
  } else if (is(L"childpadding")) SetChildPadding(ParseInt(pstrValue));
  else if (is(L"childalign")) {
    // Unrecognised values leave the alignment unchanged, and unlike SetChildAlign this path asks
    // for no new layout.
    if (EqualsNoCase(pstrValue, L"left")) m_iChildAlign = DT_ALIGN_LEFT;
    else if (EqualsNoCase(pstrValue, L"center")) m_iChildAlign = DT_ALIGN_CENTER;
    else if (EqualsNoCase(pstrValue, L"right")) m_iChildAlign = DT_ALIGN_RIGHT;
  } else if (is(L"childvalign")) {
    if (EqualsNoCase(pstrValue, L"top")) m_iChildVAlign = DT_VALIGN_TOP;
    else if (EqualsNoCase(pstrValue, L"vcenter") || EqualsNoCase(pstrValue, L"center")) m_iChildVAlign = DT_VALIGN_CENTER;
    else if (EqualsNoCase(pstrValue, L"bottom")) m_iChildVAlign = DT_VALIGN_BOTTOM;
  } else CControlUI::SetAttribute(pstrName, pstrValue);
}

void CContainerUI::SetManager(CPaintManagerUI* pManager, CControlUI* pParent, bool bInit) {
  // Children and bars get the manager before the container itself does; the bars get no parent.
  for (CControlUI* c : m_items) c->SetManager(pManager, this, bInit);
  if (m_pVerticalScrollBar) m_pVerticalScrollBar->SetManager(pManager, nullptr, bInit);
  if (m_pHorizontalScrollBar) m_pHorizontalScrollBar->SetManager(pManager, nullptr, bInit);
  CControlUI::SetManager(pManager, pParent, bInit);
}

CControlUI* CContainerUI::FindControl(FINDCONTROLPROC Proc, LPVOID pData, UINT uFlags) {
  // The visible and enabled filters skip the whole subtree when the container fails them.
  if ((uFlags & UIFIND_VISIBLE) != 0 && !IsVisible()) return nullptr;
  if ((uFlags & UIFIND_ENABLED) != 0 && !IsEnabled()) return nullptr;
  if ((uFlags & UIFIND_HITTEST) != 0) {
    POINT pt = *static_cast<POINT*>(pData);
    if (!PtInRect(m_rcItem, pt)) return nullptr;
    // With mouse children disabled, only the bars or the container itself can be hit.
    if (!m_bMouseChildEnabled) {
      CControlUI* r = nullptr;
      if (m_pVerticalScrollBar) r = m_pVerticalScrollBar->FindControl(Proc, pData, uFlags);
      if (!r && m_pHorizontalScrollBar) r = m_pHorizontalScrollBar->FindControl(Proc, pData, uFlags);
      if (!r) r = CControlUI::FindControl(Proc, pData, uFlags);
      return r;
    }
  }
  CControlUI* r = nullptr;
  // The bars are tried before the children, so they win where the two overlap.
  if (m_pVerticalScrollBar) r = m_pVerticalScrollBar->FindControl(Proc, pData, uFlags);
  if (!r && m_pHorizontalScrollBar) r = m_pHorizontalScrollBar->FindControl(Proc, pData, uFlags);
  if (r) return r;
  // With UIFIND_ME_FIRST the container is tried before its children, otherwise after them.
  if ((uFlags & UIFIND_ME_FIRST) != 0) {
    r = CControlUI::FindControl(Proc, pData, uFlags);
    if (r) return r;
  }
  if ((uFlags & UIFIND_HITTEST) != 0) {
    POINT pt = *static_cast<POINT*>(pData);
    RECT rc = GetClientPos();
    // Floating children lie above the others: they are hit first, topmost last added.
    for (auto it = m_items.rbegin(); it != m_items.rend(); ++it) {
      if (!(*it)->IsFloat()) continue;
      r = (*it)->FindControl(Proc, pData, uFlags);
      if (r) return r;
    }
    // Non-floating children are hit only inside the client area, so a point in the inset or over a
    // bar misses them.
    if (PtInRect(rc, pt)) {
      for (auto it = m_items.rbegin(); it != m_items.rend(); ++it) {
        if ((*it)->IsFloat()) continue;
        r = (*it)->FindControl(Proc, pData, uFlags);
        if (r) return r;
      }
    }
  } else {
    // Searches that are not hit tests visit the children in list order.
    for (CControlUI* c : m_items) {
      r = c->FindControl(Proc, pData, uFlags);
      if (r) return r;
    }
  }
  if ((uFlags & UIFIND_ME_FIRST) == 0) r = CControlUI::FindControl(Proc, pData, uFlags);
  return r;
}

CControlUI* CContainerUI::FindSubControl(LPCTSTR pstrSubControlName) {
  if (!m_pManager) return nullptr;
  // The lookup by name is done by the manager; without a manager nothing is found.
  return m_pManager->FindSubControlByName(this, pstrSubControlName);
}

bool CContainerUI::SetSubControlText(LPCTSTR pstrSubControlName, LPCTSTR pstrText) {
  CControlUI* c = FindSubControl(pstrSubControlName);
  if (!c) return false;
  c->SetText(pstrText);
  return true;
}

}  // namespace DuiLib
