#include "platform/dui/UIContainer.h"

#include "platform/dui/UIManager.h"
#include "platform/dui/UIRender.h"

#include <algorithm>
#include <cwchar>

namespace DuiLib {

// ---------------- CScrollBarUI ----------------

constexpr int kScrollBarSize = 10;

CScrollBarUI::CScrollBarUI() {
  m_cxyFixed.cx = kScrollBarSize;
  m_cxyFixed.cy = 0;
}

LPCTSTR CScrollBarUI::GetClass() const { return L"ScrollBarUI"; }

LPVOID CScrollBarUI::GetInterface(LPCTSTR pstrName) {
  if (EqualsNoCase(pstrName, L"ScrollBar")) return this;
  return CControlUI::GetInterface(pstrName);
}

void CScrollBarUI::SetHorizontal(bool bHorizontal) {
  if (m_bHorizontal == bHorizontal) return;
  m_bHorizontal = bHorizontal;
  if (m_bHorizontal) {
    if (m_cxyFixed.cy == 0) {
      m_cxyFixed.cx = 0;
      m_cxyFixed.cy = kScrollBarSize;
    }
  } else if (m_cxyFixed.cx == 0) {
    m_cxyFixed.cx = kScrollBarSize;
    m_cxyFixed.cy = 0;
  }
  if (m_pOwner) m_pOwner->NeedUpdate();
}

void CScrollBarUI::SetScrollRange(int nRange) {
  if (nRange < 0) nRange = 0;
  if (m_nRange == nRange) return;
  m_nRange = nRange;
  if (m_nScrollPos > m_nRange) m_nScrollPos = m_nRange;
  UpdateThumb();
}

void CScrollBarUI::SetScrollPos(int nPos) {
  nPos = std::clamp(nPos, 0, m_nRange);
  if (m_nScrollPos == nPos) return;
  m_nScrollPos = nPos;
  UpdateThumb();
}

void CScrollBarUI::SetPos(RECT rc, bool bNeedInvalidate) {
  CControlUI::SetPos(rc, bNeedInvalidate);
  UpdateThumb();
}

void CScrollBarUI::UpdateThumb() {
  RECT rc = m_rcItem;
  if (m_bHorizontal) {
    int len = rc.right - rc.left;
    int thumb = std::max(len * len / std::max(1, len + m_nRange), std::min(len, 2 * kScrollBarSize));
    int pos = m_nRange > 0 ? (len - thumb) * m_nScrollPos / m_nRange : 0;
    m_rcThumb = RECT{rc.left + pos, rc.top, rc.left + pos + thumb, rc.bottom};
  } else {
    int len = rc.bottom - rc.top;
    int thumb = std::max(len * len / std::max(1, len + m_nRange), std::min(len, 2 * kScrollBarSize));
    int pos = m_nRange > 0 ? (len - thumb) * m_nScrollPos / m_nRange : 0;
    m_rcThumb = RECT{rc.left, rc.top + pos, rc.right, rc.top + pos + thumb};
  }
  Invalidate();
}

void CScrollBarUI::DoEvent(TEventUI& event) {
  if (!IsMouseEnabled() && event.Type > UIEVENT__MOUSEBEGIN && event.Type < UIEVENT__MOUSEEND) {
    if (m_pOwner) m_pOwner->DoEvent(event);
    return;
  }
  auto applyPos = [&](int pos) {
    if (!m_pOwner) {
      SetScrollPos(pos);
      return;
    }
    SIZE sz = m_pOwner->GetScrollPos();
    if (m_bHorizontal) sz.cx = pos;
    else sz.cy = pos;
    m_pOwner->SetScrollPos(sz);
  };
  switch (event.Type) {
    case UIEVENT_BUTTONDOWN:
    case UIEVENT_DBLCLICK:
      if (PtInRect(m_rcThumb, event.ptMouse)) {
        m_uThumbState |= UISTATE_CAPTURED | UISTATE_PUSHED;
        m_ptLastMouse = event.ptMouse;
        m_nLastScrollPos = m_nScrollPos;
      } else {
        // A click beside the thumb moves one page.
        int page = m_bHorizontal ? GetWidth() : GetHeight();
        bool before = m_bHorizontal ? event.ptMouse.x < m_rcThumb.left : event.ptMouse.y < m_rcThumb.top;
        applyPos(m_nScrollPos + (before ? -page : page));
      }
      return;
    case UIEVENT_BUTTONUP:
      m_uThumbState &= ~(UISTATE_CAPTURED | UISTATE_PUSHED);
      Invalidate();
      return;
    case UIEVENT_MOUSEMOVE:
      if (m_uThumbState & UISTATE_CAPTURED) {
        int track = m_bHorizontal ? (GetWidth() - (m_rcThumb.right - m_rcThumb.left))
                                  : (GetHeight() - (m_rcThumb.bottom - m_rcThumb.top));
        int delta = m_bHorizontal ? event.ptMouse.x - m_ptLastMouse.x : event.ptMouse.y - m_ptLastMouse.y;
        if (track > 0) applyPos(m_nLastScrollPos + delta * m_nRange / track);
      } else {
        bool hot = PtInRect(m_rcThumb, event.ptMouse);
        UINT old = m_uThumbState;
        if (hot) m_uThumbState |= UISTATE_HOT;
        else m_uThumbState &= ~UISTATE_HOT;
        if (old != m_uThumbState) Invalidate();
      }
      return;
    case UIEVENT_MOUSELEAVE:
      m_uThumbState &= ~UISTATE_HOT;
      Invalidate();
      return;
    case UIEVENT_SCROLLWHEEL:
      if (m_pOwner) m_pOwner->DoEvent(event);
      return;
    default:
      break;
  }
  if (event.Type == UIEVENT_SETCURSOR || event.Type == UIEVENT_TIMER) CControlUI::DoEvent(event);
}

void CScrollBarUI::SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) {
  if (EqualsNoCase(pstrName, L"hor")) SetHorizontal(ParseBool(pstrValue));
  else if (EqualsNoCase(pstrName, L"linesize")) SetLineSize(static_cast<int>(std::wcstol(pstrValue, nullptr, 10)));
  else if (EqualsNoCase(pstrName, L"range")) SetScrollRange(static_cast<int>(std::wcstol(pstrValue, nullptr, 10)));
  else if (EqualsNoCase(pstrName, L"value")) SetScrollPos(static_cast<int>(std::wcstol(pstrValue, nullptr, 10)));
  else if (EqualsNoCase(pstrName, L"thumbnormalimage")) m_sThumbNormalImage = pstrValue;
  else if (EqualsNoCase(pstrName, L"thumbhotimage")) m_sThumbHotImage = pstrValue;
  else if (EqualsNoCase(pstrName, L"bknormalimage")) m_sBkNormalImage = pstrValue;
  else if (EqualsNoCase(pstrName, L"thumbcolor")) m_dwThumbColor = ParseColor(pstrValue);
  else if (EqualsNoCase(pstrName, L"thumbhotcolor")) m_dwThumbHotColor = ParseColor(pstrValue);
  else if (EqualsNoCase(pstrName, L"trackcolor")) m_dwTrackColor = ParseColor(pstrValue);
  else CControlUI::SetAttribute(pstrName, pstrValue);
}

bool CScrollBarUI::DoPaint(HDC hDC, const RECT& rcPaint, CControlUI*) {
  if (!IntersectRect(&m_rcPaint, rcPaint, m_rcItem)) return true;
  PaintBkColor(hDC);
  if (!m_sBkNormalImage.empty()) DrawImage(hDC, m_sBkNormalImage);
  else CRenderEngine::DrawColor(hDC, m_rcItem, m_dwTrackColor);
  const CDuiString& img = (m_uThumbState & (UISTATE_HOT | UISTATE_PUSHED)) && !m_sThumbHotImage.empty()
                              ? m_sThumbHotImage
                              : m_sThumbNormalImage;
  if (!img.empty()) {
    CRenderEngine::DrawImageString(hDC, m_pManager, m_rcThumb, m_rcPaint, img.c_str());
  } else {
    RECT t = m_rcThumb;
    if (m_bHorizontal) {
      t.top += 2;
      t.bottom -= 2;
    } else {
      t.left += 2;
      t.right -= 2;
    }
    DWORD c = (m_uThumbState & (UISTATE_HOT | UISTATE_PUSHED)) ? m_dwThumbHotColor : m_dwThumbColor;
    int r = m_bHorizontal ? t.bottom - t.top : t.right - t.left;
    CRenderEngine::DrawRoundColor(hDC, t, r, r, c);
  }
  return true;
}

// ---------------- CContainerUI ----------------

CContainerUI::CContainerUI() = default;

CContainerUI::~CContainerUI() {
  m_bDelayedDestroy = false;
  RemoveAll();
  delete m_pVerticalScrollBar;
  delete m_pHorizontalScrollBar;
}

LPCTSTR CContainerUI::GetClass() const { return L"ContainerUI"; }

LPVOID CContainerUI::GetInterface(LPCTSTR pstrName) {
  if (EqualsNoCase(pstrName, L"IContainer")) return static_cast<IContainerUI*>(this);
  if (EqualsNoCase(pstrName, L"Container")) return static_cast<CContainerUI*>(this);
  return CControlUI::GetInterface(pstrName);
}

CControlUI* CContainerUI::GetItemAt(int iIndex) const {
  if (iIndex < 0 || iIndex >= static_cast<int>(m_items.size())) return nullptr;
  return m_items[static_cast<size_t>(iIndex)];
}

int CContainerUI::GetItemIndex(CControlUI* pControl) const {
  for (size_t i = 0; i < m_items.size(); ++i)
    if (m_items[i] == pControl) return static_cast<int>(i);
  return -1;
}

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
  if (iIndex < 0 || iIndex > static_cast<int>(m_items.size())) return false;
  if (m_pManager) m_pManager->InitControls(pControl, this);
  else pControl->SetManager(nullptr, this, false);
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
  m_items.erase(m_items.begin() + iIndex);
  if (m_pManager) m_pManager->ReapObjects(c);
  if (!bDoNotDestroy && m_bAutoDestroy) delete c;
  NeedUpdate();
  return true;
}

void CContainerUI::RemoveAll() {
  std::vector<CControlUI*> items;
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
  if (m_bVisible == bVisible) return;
  CControlUI::SetVisible(bVisible);
  for (CControlUI* c : m_items) c->SetInternVisible(IsVisible());
}

void CContainerUI::SetInternVisible(bool bVisible) {
  CControlUI::SetInternVisible(bVisible);
  if (m_items.empty()) return;
  for (CControlUI* c : m_items) c->SetInternVisible(IsVisible());
}

void CContainerUI::SetEnabled(bool bEnabled) {
  if (m_bEnabled == bEnabled) return;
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
  if (!IsMouseEnabled() && event.Type > UIEVENT__MOUSEBEGIN && event.Type < UIEVENT__MOUSEEND) {
    if (m_pParent) m_pParent->DoEvent(event);
    return;
  }
  if (event.Type == UIEVENT_SETFOCUS) {
    m_bFocused = true;
    return;
  }
  if (event.Type == UIEVENT_KILLFOCUS) {
    m_bFocused = false;
    return;
  }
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
        for (int i = 0; i < 3; ++i) LineDown();
      } else {
        for (int i = 0; i < 3; ++i) LineUp();
      }
      return;
    }
  } else if (m_pHorizontalScrollBar && m_pHorizontalScrollBar->IsVisible() && m_pHorizontalScrollBar->IsEnabled()) {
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
    cy = m_pVerticalScrollBar->GetScrollPos() - old;
  }
  if (m_pHorizontalScrollBar && m_pHorizontalScrollBar->IsVisible()) {
    int old = m_pHorizontalScrollBar->GetScrollPos();
    m_pHorizontalScrollBar->SetScrollPos(szPos.cx);
    cx = m_pHorizontalScrollBar->GetScrollPos() - old;
  }
  if (cx == 0 && cy == 0) return;
  for (CControlUI* c : m_items) {
    if (!c->IsVisible() || c->IsFloat()) continue;
    c->Move(SIZE{-cx, -cy}, false);
  }
  // Children that hold native windows follow through a new layout pass.
  NeedUpdate();
  Invalidate();
}

void CContainerUI::LineUp() {
  int line = m_pVerticalScrollBar ? m_pVerticalScrollBar->GetLineSize() : 8;
  if (m_pManager) line = m_pManager->GetDPIObj()->Scale(line);
  SIZE sz = GetScrollPos();
  sz.cy -= line;
  SetScrollPos(sz);
}
void CContainerUI::LineDown() {
  int line = m_pVerticalScrollBar ? m_pVerticalScrollBar->GetLineSize() : 8;
  if (m_pManager) line = m_pManager->GetDPIObj()->Scale(line);
  SIZE sz = GetScrollPos();
  sz.cy += line;
  SetScrollPos(sz);
}
void CContainerUI::PageUp() {
  SIZE sz = GetScrollPos();
  sz.cy -= std::max(1, m_rcItem.bottom - m_rcItem.top - m_rcInset.top - m_rcInset.bottom);
  SetScrollPos(sz);
}
void CContainerUI::PageDown() {
  SIZE sz = GetScrollPos();
  sz.cy += std::max(1, m_rcItem.bottom - m_rcItem.top - m_rcInset.top - m_rcInset.bottom);
  SetScrollPos(sz);
}
void CContainerUI::HomeUp() {
  SIZE sz = GetScrollPos();
  sz.cy = 0;
  SetScrollPos(sz);
}
void CContainerUI::EndDown() {
  SIZE sz = GetScrollPos();
  sz.cy = GetScrollRange().cy;
  SetScrollPos(sz);
}
void CContainerUI::LineLeft() {
  SIZE sz = GetScrollPos();
  sz.cx -= 8;
  SetScrollPos(sz);
}
void CContainerUI::LineRight() {
  SIZE sz = GetScrollPos();
  sz.cx += 8;
  SetScrollPos(sz);
}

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
  iIndex = std::clamp(iIndex, 0, n - 1);
  for (int i = iIndex; i >= 0 && i < n; i += bForward ? 1 : -1) {
    CControlUI* c = GetItemAt(i);
    if (c->GetInterface(L"ListItem") && c->IsVisible() && c->IsEnabled()) return i;
  }
  return -1;
}

RECT CContainerUI::GetClientPos() const {
  RECT rc = m_rcItem;
  rc.left += m_rcInset.left;
  rc.top += m_rcInset.top;
  rc.right -= m_rcInset.right;
  rc.bottom -= m_rcInset.bottom;
  if (m_pVerticalScrollBar && m_pVerticalScrollBar->IsVisible()) rc.right -= m_pVerticalScrollBar->GetFixedWidth();
  if (m_pHorizontalScrollBar && m_pHorizontalScrollBar->IsVisible())
    rc.bottom -= m_pHorizontalScrollBar->GetFixedHeight();
  return rc;
}

void CContainerUI::SetPos(RECT rc, bool bNeedInvalidate) {
  CControlUI::SetPos(rc, bNeedInvalidate);
  if (m_items.empty()) return;
  RECT inset = m_pManager ? m_pManager->GetDPIObj()->Scale(m_rcInset) : m_rcInset;
  rc = m_rcItem;
  rc.left += inset.left;
  rc.top += inset.top;
  rc.right -= inset.right;
  rc.bottom -= inset.bottom;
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
  for (CControlUI* c : m_items)
    if (c->IsVisible()) c->Move(szOffset, false);
}

bool CContainerUI::DoPaint(HDC hDC, const RECT& rcPaint, CControlUI* pStopControl) {
  RECT rcTemp;
  if (!IntersectRect(&rcTemp, rcPaint, m_rcItem)) return true;
  if (!CControlUI::DoPaint(hDC, rcPaint, pStopControl)) return false;
  if (!m_items.empty()) {
    RECT rc = GetClientPos();
    RECT rcClip;
    if (IntersectRect(&rcClip, rcPaint, rc)) {
      for (CControlUI* c : m_items) {
        if (c == pStopControl) return false;
        if (!c->IsVisible() || c->IsFloat()) continue;
        RECT r;
        if (!IntersectRect(&r, rcClip, c->GetPos())) continue;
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
  SIZE xy = dpi.Scale(c->GetFixedXY());
  SIZE sz{dpi.Scale(c->GetFixedWidth()), dpi.Scale(c->GetFixedHeight())};
  RECT r;
  if (xy.cx >= 0) {
    r.left = m_rcItem.left + xy.cx;
    r.right = r.left + sz.cx;
  } else {
    r.right = m_rcItem.right + xy.cx;
    r.left = r.right - sz.cx;
  }
  if (xy.cy >= 0) {
    r.top = m_rcItem.top + xy.cy;
    r.bottom = r.top + sz.cy;
  } else {
    r.bottom = m_rcItem.bottom + xy.cy;
    r.top = r.bottom - sz.cy;
  }
  c->SetPos(r, false);
}

void CContainerUI::ProcessScrollBar(RECT rc, int cxRequired, int cyRequired) {
  if (m_pHorizontalScrollBar) {
    int range = cxRequired - (rc.right - rc.left);
    if (range > 0) {
      if (!m_pHorizontalScrollBar->IsVisible()) m_pHorizontalScrollBar->SetVisible(true);
      m_pHorizontalScrollBar->SetScrollRange(range);
      int h = m_pHorizontalScrollBar->GetFixedHeight();
      m_pHorizontalScrollBar->SetPos(RECT{rc.left, rc.bottom, rc.right, rc.bottom + h}, false);
    } else if (m_pHorizontalScrollBar->IsVisible()) {
      m_pHorizontalScrollBar->SetScrollPos(0);
      m_pHorizontalScrollBar->SetVisible(false);
      if (!m_bScrollProcess) {
        m_bScrollProcess = true;
        SetPos(m_rcItem, false);
        m_bScrollProcess = false;
        return;
      }
    }
  }
  if (!m_pVerticalScrollBar) return;
  int range = cyRequired - (rc.bottom - rc.top);
  if (range > 0) {
    bool wasVisible = m_pVerticalScrollBar->IsVisible();
    m_pVerticalScrollBar->SetScrollRange(range);
    int w = m_pVerticalScrollBar->GetFixedWidth();
    m_pVerticalScrollBar->SetPos(RECT{rc.right, rc.top, rc.right + w, rc.bottom}, false);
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
  if (is(L"inset")) SetInset(ParseRect(pstrValue));
  else if (is(L"mousechild")) SetMouseChildEnabled(ParseBool(pstrValue));
  else if (is(L"vscrollbar")) EnableScrollBar(ParseBool(pstrValue), GetHorizontalScrollBar() != nullptr);
  else if (is(L"hscrollbar")) EnableScrollBar(GetVerticalScrollBar() != nullptr, ParseBool(pstrValue));
  else if (is(L"vscrollbarstyle")) {
    EnableScrollBar(true, GetHorizontalScrollBar() != nullptr);
    if (m_pVerticalScrollBar) m_pVerticalScrollBar->ApplyAttributeList(pstrValue);
  } else if (is(L"hscrollbarstyle")) {
    EnableScrollBar(GetVerticalScrollBar() != nullptr, true);
    if (m_pHorizontalScrollBar) m_pHorizontalScrollBar->ApplyAttributeList(pstrValue);
  } else if (is(L"childpadding")) SetChildPadding(static_cast<int>(std::wcstol(pstrValue, nullptr, 10)));
  else if (is(L"childalign")) {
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
  for (CControlUI* c : m_items) c->SetManager(pManager, this, bInit);
  if (m_pVerticalScrollBar) m_pVerticalScrollBar->SetManager(pManager, nullptr, bInit);
  if (m_pHorizontalScrollBar) m_pHorizontalScrollBar->SetManager(pManager, nullptr, bInit);
  CControlUI::SetManager(pManager, pParent, bInit);
}

CControlUI* CContainerUI::FindControl(FINDCONTROLPROC Proc, LPVOID pData, UINT uFlags) {
  if ((uFlags & UIFIND_VISIBLE) != 0 && !IsVisible()) return nullptr;
  if ((uFlags & UIFIND_ENABLED) != 0 && !IsEnabled()) return nullptr;
  if ((uFlags & UIFIND_HITTEST) != 0) {
    POINT pt = *static_cast<POINT*>(pData);
    if (!PtInRect(m_rcItem, pt)) return nullptr;
    if (!m_bMouseChildEnabled) {
      CControlUI* r = nullptr;
      if (m_pVerticalScrollBar) r = m_pVerticalScrollBar->FindControl(Proc, pData, uFlags);
      if (!r && m_pHorizontalScrollBar) r = m_pHorizontalScrollBar->FindControl(Proc, pData, uFlags);
      if (!r) r = CControlUI::FindControl(Proc, pData, uFlags);
      return r;
    }
  }
  CControlUI* r = nullptr;
  if (m_pVerticalScrollBar) r = m_pVerticalScrollBar->FindControl(Proc, pData, uFlags);
  if (!r && m_pHorizontalScrollBar) r = m_pHorizontalScrollBar->FindControl(Proc, pData, uFlags);
  if (r) return r;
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
    if (PtInRect(rc, pt)) {
      for (auto it = m_items.rbegin(); it != m_items.rend(); ++it) {
        if ((*it)->IsFloat()) continue;
        r = (*it)->FindControl(Proc, pData, uFlags);
        if (r) return r;
      }
    }
  } else {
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
  return m_pManager->FindSubControlByName(this, pstrSubControlName);
}

bool CContainerUI::SetSubControlText(LPCTSTR pstrSubControlName, LPCTSTR pstrText) {
  CControlUI* c = FindSubControl(pstrSubControlName);
  if (!c) return false;
  c->SetText(pstrText);
  return true;
}

// ---------------- layouts ----------------

namespace {

// One layout pass along an axis. `horizontal` lays children out left to right.
struct Axis {
  bool horizontal;
  int Main(SIZE s) const { return horizontal ? s.cx : s.cy; }
  int Cross(SIZE s) const { return horizontal ? s.cy : s.cx; }
  int MainFixed(CControlUI* c) const { return horizontal ? c->GetFixedWidth() : c->GetFixedHeight(); }
  int CrossFixed(CControlUI* c) const { return horizontal ? c->GetFixedHeight() : c->GetFixedWidth(); }
  int MainMin(CControlUI* c) const { return horizontal ? c->GetMinWidth() : c->GetMinHeight(); }
  int MainMax(CControlUI* c) const { return horizontal ? c->GetMaxWidth() : c->GetMaxHeight(); }
  int CrossMin(CControlUI* c) const { return horizontal ? c->GetMinHeight() : c->GetMinWidth(); }
  int CrossMax(CControlUI* c) const { return horizontal ? c->GetMaxHeight() : c->GetMaxWidth(); }
};

}  // namespace

// The pass of both layouts: children along the main axis share what the fixed ones
// leave; each child fills the cross axis unless it has a fixed or maximum size.
static void LayoutPass(CContainerUI* self, const Axis& ax, const RECT& item, CPaintManagerUI* pm,
                       std::vector<CControlUI*>& items, CScrollBarUI* vbar, CScrollBarUI* hbar,
                       int childPadding, UINT align, UINT valign, int* needMain, int* needCross, RECT* inner) {
  CDPI dpi;
  if (pm) dpi = *pm->GetDPIObj();
  RECT inset = dpi.Scale(self->GetInset());
  RECT R{item.left + inset.left, item.top + inset.top, item.right - inset.right, item.bottom - inset.bottom};
  bool vVis = vbar && vbar->IsVisible();
  bool hVis = hbar && hbar->IsVisible();
  if (vVis) R.right -= vbar->GetFixedWidth();
  if (hVis) R.bottom -= hbar->GetFixedHeight();
  *inner = R;
  *needMain = 0;
  *needCross = 0;
  if (items.empty()) return;
  childPadding = dpi.Scale(childPadding);
  SIZE A{R.right - R.left, R.bottom - R.top};
  // Scrolling along the cross axis widens the space on that axis.
  if (ax.horizontal && vVis) A.cy += vbar->GetScrollRange();
  if (!ax.horizontal && hVis) A.cx += hbar->GetScrollRange();
  int availMain = ax.Main(A), availCross = ax.Cross(A);

  auto padMainBefore = [&](const RECT& p) { return ax.horizontal ? p.left : p.top; };
  auto padMainAfter = [&](const RECT& p) { return ax.horizontal ? p.right : p.bottom; };
  auto padCrossBefore = [&](const RECT& p) { return ax.horizontal ? p.top : p.left; };
  auto padCrossAfter = [&](const RECT& p) { return ax.horizontal ? p.bottom : p.right; };
  auto limit = [&](int fixed, int max) { return fixed > 0 ? dpi.Scale(fixed) : dpi.Scale(max); };
  auto makeSize = [&](int main, int cross) { return ax.horizontal ? SIZE{main, cross} : SIZE{cross, main}; };

  int nAdj = 0, fixedMain = 0, nEst = 0;
  for (CControlUI* c : items) {
    if (!c->IsVisible() || c->IsFloat()) continue;
    RECT P = dpi.Scale(c->GetPadding());
    int lMain = limit(ax.MainFixed(c), ax.MainMax(c));
    int lCross = limit(ax.CrossFixed(c), ax.CrossMax(c));
    SIZE E = c->EstimateSize(makeSize(std::min(availMain, lMain),
                                      std::min(availCross - padCrossBefore(P) - padCrossAfter(P), lCross)));
    int eMain = ax.Main(E), eCross = ax.Cross(E);
    if (eMain == 0) {
      ++nAdj;
    } else {
      eMain = std::max(eMain, dpi.Scale(ax.MainMin(c)));
      eMain = std::min(eMain, dpi.Scale(ax.MainMax(c)));
    }
    fixedMain += eMain + padMainBefore(P) + padMainAfter(P);
    eCross = std::max(eCross, 0);
    eCross = std::max(eCross, dpi.Scale(ax.CrossMin(c)));
    eCross = std::min(eCross, dpi.Scale(ax.CrossMax(c)));
    *needCross = std::max(*needCross, eCross + padCrossBefore(P) + padCrossAfter(P));
    ++nEst;
  }
  if (nEst > 1) fixedMain += (nEst - 1) * childPadding;
  int expand = 0;
  if (nAdj > 0) expand = std::max(0, (availMain - fixedMain) / nAdj);
  int rem = availMain - expand * nAdj - fixedMain;

  int scrollMain = 0, scrollCross = 0, crossRange = 0;
  if (ax.horizontal) {
    if (hVis) scrollMain = hbar->GetScrollPos();
    if (vVis) {
      scrollCross = vbar->GetScrollPos();
      crossRange = vbar->GetScrollRange();
    }
  } else {
    if (vVis) scrollMain = vbar->GetScrollPos();
    if (hVis) {
      scrollCross = hbar->GetScrollPos();
      crossRange = hbar->GetScrollRange();
    }
  }
  int pos = (ax.horizontal ? R.left : R.top) - scrollMain;
  int W = availMain, F = fixedMain, k = 0, j = 0;
  for (size_t idx = 0; idx < items.size(); ++idx) {
    CControlUI* c = items[idx];
    if (!c->IsVisible()) continue;
    if (c->IsFloat()) continue;  // placed by the caller
    ++k;
    RECT P = dpi.Scale(c->GetPadding());
    W -= padMainBefore(P);
    int lMain = limit(ax.MainFixed(c), ax.MainMax(c));
    int lCross = limit(ax.CrossFixed(c), ax.CrossMax(c));
    SIZE C = makeSize(std::min(W, lMain), std::min(availCross - padCrossBefore(P) - padCrossAfter(P), lCross));
    F -= padMainBefore(P) + padMainAfter(P);
    if (k > 1) F -= childPadding;
    SIZE E = c->EstimateSize(C);
    int w;
    if (ax.Main(E) == 0) {
      ++j;
      w = expand;
      if (rem > 0) {
        ++w;
        --rem;
      }
      if (j == nAdj) w = std::max(0, W - padMainAfter(P) - F);
      w = std::max(w, dpi.Scale(ax.MainMin(c)));
      w = std::min(w, dpi.Scale(ax.MainMax(c)));
    } else {
      w = ax.Main(E);
      w = std::max(w, dpi.Scale(ax.MainMin(c)));
      w = std::min(w, dpi.Scale(ax.MainMax(c)));
      F -= w;
    }
    // The cross size comes from the fixed size (not the estimate): a label fills its row.
    int h = dpi.Scale(ax.CrossFixed(c));
    if (h == 0) h = availCross - padCrossBefore(P) - padCrossAfter(P);
    h = std::max(h, 0);
    h = std::min(h, ax.Cross(C));
    h = std::max(h, dpi.Scale(ax.CrossMin(c)));
    int crossStart;
    int cb = ax.horizontal ? R.top : R.left, ce = ax.horizontal ? R.bottom : R.right;
    bool centre = ax.horizontal ? (valign == DT_VALIGN_CENTER) : (align == DT_ALIGN_CENTER);
    bool end = ax.horizontal ? (valign == DT_VALIGN_BOTTOM) : (align == DT_ALIGN_RIGHT);
    if (centre) {
      int m = (cb + ce) / 2 + crossRange / 2 - scrollCross;
      crossStart = m - h / 2;
    } else if (end) {
      crossStart = ce + crossRange - scrollCross - padCrossAfter(P) - h;
    } else {
      crossStart = cb - scrollCross + padCrossBefore(P);
    }
    RECT rc = ax.horizontal ? RECT{pos + P.left, crossStart, pos + P.left + w, crossStart + h}
                            : RECT{crossStart, pos + P.top, crossStart + h, pos + P.top + w};
    c->SetPos(rc, false);
    pos += w + childPadding + padMainBefore(P) + padMainAfter(P);
    *needMain += w + padMainBefore(P) + padMainAfter(P);
    W -= w + childPadding + padMainAfter(P);
  }
  if (nEst > 1) *needMain += (nEst - 1) * childPadding;
}

CVerticalLayoutUI::CVerticalLayoutUI() = default;
LPCTSTR CVerticalLayoutUI::GetClass() const { return L"VerticalLayoutUI"; }
LPVOID CVerticalLayoutUI::GetInterface(LPCTSTR pstrName) {
  if (EqualsNoCase(pstrName, L"VerticalLayout")) return this;
  return CContainerUI::GetInterface(pstrName);
}
UINT CVerticalLayoutUI::GetControlFlags() const {
  return (IsEnabled() && m_iSepHeight != 0) ? UIFLAG_SETCURSOR : 0;
}

void CVerticalLayoutUI::SetPos(RECT rc, bool bNeedInvalidate) {
  CControlUI::SetPos(rc, bNeedInvalidate);
  RECT inner;
  int needMain = 0, needCross = 0;
  LayoutPass(this, Axis{false}, m_rcItem, m_pManager, m_items, m_pVerticalScrollBar, m_pHorizontalScrollBar,
             m_iChildPadding, m_iChildAlign, m_iChildVAlign, &needMain, &needCross, &inner);
  for (size_t i = 0; i < m_items.size(); ++i)
    if (m_items[i]->IsVisible() && m_items[i]->IsFloat()) SetFloatPos(static_cast<int>(i));
  ProcessScrollBar(inner, needCross, needMain);
}

void CVerticalLayoutUI::SetSepHeight(int h) { m_iSepHeight = h; }
void CVerticalLayoutUI::SetSepImmMode(bool b) {
  if (m_bImmMode == b) return;
  if ((m_uButtonState & UISTATE_CAPTURED) != 0 && !m_bImmMode && m_pManager) m_pManager->RemovePostPaint(this);
  m_bImmMode = b;
}

void CVerticalLayoutUI::SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) {
  if (EqualsNoCase(pstrName, L"sepheight")) SetSepHeight(static_cast<int>(std::wcstol(pstrValue, nullptr, 10)));
  else if (EqualsNoCase(pstrName, L"sepimm")) SetSepImmMode(ParseBool(pstrValue));
  else CContainerUI::SetAttribute(pstrName, pstrValue);
}

RECT CVerticalLayoutUI::GetThumbRect(bool bUseNew) const {
  RECT rc = ((m_uButtonState & UISTATE_CAPTURED) != 0 && bUseNew) ? m_rcNewPos : m_rcItem;
  if (m_iSepHeight >= 0) return RECT{rc.left, std::max(rc.bottom - m_iSepHeight, rc.top), rc.right, rc.bottom};
  return RECT{rc.left, rc.top, rc.right, std::min(rc.top - m_iSepHeight, rc.bottom)};
}

// A separator along the bottom edge ("sepheight") lets the user drag the layout's height.
void CVerticalLayoutUI::DoEvent(TEventUI& event) {
  if (m_iSepHeight != 0) {
    if (event.Type == UIEVENT_BUTTONDOWN && IsEnabled()) {
      RECT rcSep = GetThumbRect(false);
      if (PtInRect(rcSep, event.ptMouse)) {
        m_uButtonState |= UISTATE_CAPTURED;
        ptLastMouse = event.ptMouse;
        m_rcNewPos = m_rcItem;
        if (!m_bImmMode && m_pManager) m_pManager->AddPostPaint(this);
        return;
      }
    }
    if (event.Type == UIEVENT_BUTTONUP) {
      if ((m_uButtonState & UISTATE_CAPTURED) != 0) {
        m_uButtonState &= ~UISTATE_CAPTURED;
        m_rcItem = m_rcNewPos;
        if (!m_bImmMode && m_pManager) m_pManager->RemovePostPaint(this);
        NeedParentUpdate();
        return;
      }
    }
    if (event.Type == UIEVENT_MOUSEMOVE) {
      if ((m_uButtonState & UISTATE_CAPTURED) != 0) {
        int dy = event.ptMouse.y - ptLastMouse.y;
        ptLastMouse = event.ptMouse;
        RECT rc = m_rcNewPos;
        if (m_iSepHeight >= 0) rc.bottom += dy;
        else rc.top += dy;
        int h = rc.bottom - rc.top;
        if (h < GetMinHeight()) return;
        if (h > GetMaxHeight()) return;
        m_rcNewPos = rc;
        m_cxyFixed.cy = h;
        if (m_bImmMode) {
          m_rcItem = m_rcNewPos;
          NeedParentUpdate();
        } else if (m_pManager) {
          m_pManager->Invalidate();
        }
        return;
      }
    }
    if (event.Type == UIEVENT_SETCURSOR) {
      RECT rcSep = GetThumbRect(false);
      if (IsEnabled() && PtInRect(rcSep, event.ptMouse)) {
        if (m_pManager) m_pManager->SetCursor(IDC_SIZENS);
        return;
      }
    }
  }
  CContainerUI::DoEvent(event);
}

void CVerticalLayoutUI::DoPostPaint(HDC hDC, const RECT&) {
  if ((m_uButtonState & UISTATE_CAPTURED) != 0 && !m_bImmMode) {
    CRenderEngine::DrawColor(hDC, m_rcNewPos, 0xAA000000);
  }
}

CHorizontalLayoutUI::CHorizontalLayoutUI() = default;
LPCTSTR CHorizontalLayoutUI::GetClass() const { return L"HorizontalLayoutUI"; }
LPVOID CHorizontalLayoutUI::GetInterface(LPCTSTR pstrName) {
  if (EqualsNoCase(pstrName, L"HorizontalLayout")) return this;
  return CContainerUI::GetInterface(pstrName);
}
UINT CHorizontalLayoutUI::GetControlFlags() const {
  return (IsEnabled() && m_iSepWidth != 0) ? UIFLAG_SETCURSOR : 0;
}

void CHorizontalLayoutUI::SetPos(RECT rc, bool bNeedInvalidate) {
  CControlUI::SetPos(rc, bNeedInvalidate);
  RECT inner;
  int needMain = 0, needCross = 0;
  LayoutPass(this, Axis{true}, m_rcItem, m_pManager, m_items, m_pVerticalScrollBar, m_pHorizontalScrollBar,
             m_iChildPadding, m_iChildAlign, m_iChildVAlign, &needMain, &needCross, &inner);
  for (size_t i = 0; i < m_items.size(); ++i)
    if (m_items[i]->IsVisible() && m_items[i]->IsFloat()) SetFloatPos(static_cast<int>(i));
  ProcessScrollBar(inner, needMain, needCross);
}

void CHorizontalLayoutUI::SetSepWidth(int w) { m_iSepWidth = w; }
void CHorizontalLayoutUI::SetSepImmMode(bool b) {
  if (m_bImmMode == b) return;
  if ((m_uButtonState & UISTATE_CAPTURED) != 0 && !m_bImmMode && m_pManager) m_pManager->RemovePostPaint(this);
  m_bImmMode = b;
}

void CHorizontalLayoutUI::SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) {
  if (EqualsNoCase(pstrName, L"sepwidth")) SetSepWidth(static_cast<int>(std::wcstol(pstrValue, nullptr, 10)));
  else if (EqualsNoCase(pstrName, L"sepimm")) SetSepImmMode(ParseBool(pstrValue));
  else CContainerUI::SetAttribute(pstrName, pstrValue);
}

RECT CHorizontalLayoutUI::GetThumbRect(bool bUseNew) const {
  RECT rc = ((m_uButtonState & UISTATE_CAPTURED) != 0 && bUseNew) ? m_rcNewPos : m_rcItem;
  if (m_iSepWidth >= 0) return RECT{std::max(rc.right - m_iSepWidth, rc.left), rc.top, rc.right, rc.bottom};
  return RECT{rc.left, rc.top, std::min(rc.left - m_iSepWidth, rc.right), rc.bottom};
}

void CHorizontalLayoutUI::DoEvent(TEventUI& event) {
  if (m_iSepWidth != 0) {
    if (event.Type == UIEVENT_BUTTONDOWN && IsEnabled() && PtInRect(GetThumbRect(false), event.ptMouse)) {
      m_uButtonState |= UISTATE_CAPTURED;
      ptLastMouse = event.ptMouse;
      m_rcNewPos = m_rcItem;
      if (!m_bImmMode && m_pManager) m_pManager->AddPostPaint(this);
      return;
    }
    if (event.Type == UIEVENT_BUTTONUP && (m_uButtonState & UISTATE_CAPTURED) != 0) {
      m_uButtonState &= ~UISTATE_CAPTURED;
      m_rcItem = m_rcNewPos;
      if (!m_bImmMode && m_pManager) m_pManager->RemovePostPaint(this);
      NeedParentUpdate();
      return;
    }
    if (event.Type == UIEVENT_MOUSEMOVE && (m_uButtonState & UISTATE_CAPTURED) != 0) {
      int dx = event.ptMouse.x - ptLastMouse.x;
      ptLastMouse = event.ptMouse;
      RECT rc = m_rcNewPos;
      if (m_iSepWidth >= 0) rc.right += dx;
      else rc.left += dx;
      int w = rc.right - rc.left;
      if (w < GetMinWidth() || w > GetMaxWidth()) return;
      m_rcNewPos = rc;
      m_cxyFixed.cx = w;
      if (m_bImmMode) {
        m_rcItem = m_rcNewPos;
        NeedParentUpdate();
      } else if (m_pManager) {
        m_pManager->Invalidate();
      }
      return;
    }
    if (event.Type == UIEVENT_SETCURSOR && IsEnabled() && PtInRect(GetThumbRect(false), event.ptMouse)) {
      if (m_pManager) m_pManager->SetCursor(IDC_SIZEWE);
      return;
    }
  }
  CContainerUI::DoEvent(event);
}

void CHorizontalLayoutUI::DoPostPaint(HDC hDC, const RECT&) {
  if ((m_uButtonState & UISTATE_CAPTURED) != 0 && !m_bImmMode) CRenderEngine::DrawColor(hDC, m_rcNewPos, 0xAA000000);
}

// ---------------- CTabLayoutUI ----------------

LPCTSTR CTabLayoutUI::GetClass() const { return L"TabLayoutUI"; }
LPVOID CTabLayoutUI::GetInterface(LPCTSTR pstrName) {
  if (EqualsNoCase(pstrName, L"TabLayout")) return this;
  return CContainerUI::GetInterface(pstrName);
}

bool CTabLayoutUI::Add(CControlUI* pControl) { return AddAt(pControl, GetCount()); }

bool CTabLayoutUI::AddAt(CControlUI* pControl, int iIndex) {
  if (!CContainerUI::AddAt(pControl, iIndex)) return false;
  if (m_iCurSel == -1 && pControl->IsVisible()) {
    m_iCurSel = GetItemIndex(pControl);
  } else {
    if (iIndex <= m_iCurSel && m_iCurSel >= 0 && GetCount() > 1) ++m_iCurSel;
    pControl->SetVisible(false);
  }
  return true;
}

bool CTabLayoutUI::Remove(CControlUI* pControl, bool bDoNotDestroy) {
  int index = GetItemIndex(pControl);
  if (index < 0) return false;
  if (!CContainerUI::RemoveAt(index, bDoNotDestroy)) return false;
  if (m_iCurSel == index) {
    m_iCurSel = -1;
    if (GetCount() > 0) SelectItem(0);
  } else if (m_iCurSel > index) {
    --m_iCurSel;
  }
  return true;
}

void CTabLayoutUI::RemoveAll() {
  m_iCurSel = -1;
  CContainerUI::RemoveAll();
}

bool CTabLayoutUI::SelectItem(int iIndex) {
  if (iIndex < 0 || iIndex >= GetCount()) return false;
  if (iIndex == m_iCurSel) return true;
  int old = m_iCurSel;
  m_iCurSel = iIndex;
  for (int i = 0; i < GetCount(); ++i) GetItemAt(i)->SetVisible(i == iIndex);
  NeedParentUpdate();
  if (m_pManager) {
    m_pManager->SetNextTabControl();
    m_pManager->SendNotify(this, L"tabselect", static_cast<WPARAM>(m_iCurSel), static_cast<LPARAM>(old));
  }
  return true;
}

bool CTabLayoutUI::SelectItem(CControlUI* pControl) {
  int i = GetItemIndex(pControl);
  return i >= 0 && SelectItem(i);
}

void CTabLayoutUI::SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) {
  if (EqualsNoCase(pstrName, L"selectedid")) SelectItem(static_cast<int>(std::wcstol(pstrValue, nullptr, 10)));
  else CContainerUI::SetAttribute(pstrName, pstrValue);
}

void CTabLayoutUI::SetPos(RECT rc, bool bNeedInvalidate) {
  CControlUI::SetPos(rc, bNeedInvalidate);
  RECT inset = m_pManager ? m_pManager->GetDPIObj()->Scale(m_rcInset) : m_rcInset;
  RECT r{m_rcItem.left + inset.left, m_rcItem.top + inset.top, m_rcItem.right - inset.right,
         m_rcItem.bottom - inset.bottom};
  for (size_t i = 0; i < m_items.size(); ++i) {
    CControlUI* c = m_items[i];
    if (!c->IsVisible()) continue;
    if (c->IsFloat()) {
      SetFloatPos(static_cast<int>(i));
      continue;
    }
    c->SetPos(r, false);
  }
}

}  // namespace DuiLib
