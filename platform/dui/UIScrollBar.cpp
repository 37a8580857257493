/*
 * Scroll bar control that keeps a range and a position, derives a thumb rectangle from them and
 * from its own rectangle, and turns mouse input into new positions. When the bar has an owner
 * container, new positions from the mouse go to the owner's SetScrollPos instead of being set on
 * the bar directly. Changes to range, position or geometry rebuild the thumb through UpdateThumb.
 * DoPaint and the hit tests in DoEvent read that thumb.
 */
#include "platform/dui/UIContainer.h"
#include "platform/dui/UIManager.h"
#include "platform/dui/UIRender.h"

#include <algorithm>
#include <cwchar>

namespace DuiLib {

constexpr int kScrollBarSize = 10;

// Bars start vertical: a fixed width of kScrollBarSize and a free height.
CScrollBarUI::CScrollBarUI() {
  m_cxyFixed.cx = kScrollBarSize;
  m_cxyFixed.cy = 0;
}

LPCTSTR CScrollBarUI::GetClass() const { return L"ScrollBarUI"; }

LPVOID CScrollBarUI::GetInterface(LPCTSTR pstrName) {
  if (EqualsNoCase(pstrName, L"ScrollBar")) return this;
  return CControlUI::GetInterface(pstrName);
}

// The fixed size moves to the new axis only when the cross dimension is zero, so a size the skin
// set is kept. The owner is then asked to lay out again.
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

// A negative range becomes 0, and the position is pulled down so that it stays within [0, range].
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

// The thumb length is len²/(len+range), but at least min(len, 20): len 200 and range 600 give 50.
// The remaining track is spread over the range: position 300 places the thumb (200-50)*300/600 =
// 75 pixels from the start.
void CScrollBarUI::UpdateThumb() {
  RECT rc = m_rcItem;
  // In 64 bits: a length squared or times the position passes int's range on long tracks.
  const long long len = m_bHorizontal ? RectWidth(rc) : RectHeight(rc);
  const long long thumb = std::max(len * len / std::max(1LL, len + m_nRange), std::min(len, 2LL * kScrollBarSize));
  const long long pos = m_nRange > 0 ? (len - thumb) * m_nScrollPos / m_nRange : 0;
  const int start = ClampToInt((m_bHorizontal ? rc.left : rc.top) + pos);
  const int end = ClampToInt(start + thumb);
  m_rcThumb = m_bHorizontal ? RECT{start, rc.top, end, rc.bottom} : RECT{rc.left, start, rc.right, end};
  Invalidate();
}

void CScrollBarUI::DoEvent(TEventUI& event) {
  // While mouse input is disabled, mouse events go to the owner, so the container still receives
  // them.
  if (!IsMouseEnabled() && event.Type > UIEVENT__MOUSEBEGIN && event.Type < UIEVENT__MOUSEEND) {
    if (m_pOwner) m_pOwner->DoEvent(event);
    return;
  }
  // With an owner, the owner's position on the other axis is kept and the owner is set; the bar's
  // own position is not changed here.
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
      // Grabbing the thumb records the mouse point and the current position, so that dragging
      // works from this snapshot.
      if (PtInRect(m_rcThumb, event.ptMouse)) {
        m_uThumbState |= UISTATE_CAPTURED | UISTATE_PUSHED;
        m_ptLastMouse = event.ptMouse;
        m_nLastScrollPos = m_nScrollPos;
      } else {
        // A click beside the thumb moves one page.
        int page = m_bHorizontal ? GetWidth() : GetHeight();
        bool before = m_bHorizontal ? event.ptMouse.x < m_rcThumb.left : event.ptMouse.y < m_rcThumb.top;
        // A page is the bar's pixel length. The sum is taken in 64 bits and clamped to int, and
        // the setter then clamps it to the range.
        applyPos(ClampToInt(static_cast<long long>(m_nScrollPos) + (before ? -page : page)));
      }
      return;
    case UIEVENT_BUTTONUP:
      m_uThumbState &= ~(UISTATE_CAPTURED | UISTATE_PUSHED);
      Invalidate();
      return;
    case UIEVENT_MOUSEMOVE:
      if (m_uThumbState & UISTATE_CAPTURED) {
        long long track = m_bHorizontal ? static_cast<long long>(GetWidth()) - RectWidth(m_rcThumb)
                                        : static_cast<long long>(GetHeight()) - RectHeight(m_rcThumb);
        long long delta = m_bHorizontal ? static_cast<long long>(event.ptMouse.x) - m_ptLastMouse.x
                                        : static_cast<long long>(event.ptMouse.y) - m_ptLastMouse.y;
        // The offset from the grab point, scaled by range over track, is added to the grab-time
        // position, so rounding never accumulates. With track 150 and range 600, a 30-pixel drag
        // adds 120. A thumb that fills the whole track gives a track of 0 and no move.
        if (track > 0) applyPos(ClampToInt(m_nLastScrollPos + delta * m_nRange / track));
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
  // Of the events not handled above, only cursor and timer events reach the base control.
  if (event.Type == UIEVENT_SETCURSOR || event.Type == UIEVENT_TIMER) CControlUI::DoEvent(event);
}

void CScrollBarUI::SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) {
  if (EqualsNoCase(pstrName, L"hor")) SetHorizontal(ParseBool(pstrValue));
  else if (EqualsNoCase(pstrName, L"linesize")) SetLineSize(ParseInt(pstrValue));
  else if (EqualsNoCase(pstrName, L"range")) SetScrollRange(ParseInt(pstrValue));
  else if (EqualsNoCase(pstrName, L"value")) SetScrollPos(ParseInt(pstrValue));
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
  // The hot image is used while the thumb is hot or pushed and a hot image exists; otherwise the
  // normal image is used.
  const CDuiString& img = (m_uThumbState & (UISTATE_HOT | UISTATE_PUSHED)) && !m_sThumbHotImage.empty()
                              ? m_sThumbHotImage
                              : m_sThumbNormalImage;
  if (!img.empty()) {
    CRenderEngine::DrawImageString(hDC, m_pManager, m_rcThumb, m_rcPaint, img.c_str());
  } else {
    // The fallback thumb is inset 2 pixels across the bar. Its radius equals its thickness, and
    // DrawRoundColor halves that, so the ends are fully round.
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

}  // namespace DuiLib
