/*
 * Implements the base control. Geometry setters check their input and mark the parent or the
 * control itself for a new layout. The file also covers visibility, enabled and focus state, and
 * attribute parsing from skin strings. Events the control does not handle bubble up the parent
 * chain. Painting runs in a fixed order: background colour, background image, state image, text,
 * then border. Invalidate does nothing until SetManager has given the control a paint manager. A
 * thread-local counter grows with each construction and is never decremented.
 */
#include "platform/dui/UIControl.h"

#include "platform/dui/UIManager.h"
#include "platform/dui/UIRender.h"

#include <cwchar>
#include <cwctype>

namespace DuiLib {

namespace {
// thread_local, so each thread counts only the controls it constructs itself. The destructor does
// not decrement it, so it is a running total, not a live count.
thread_local std::size_t g_controlsCreated = 0;
}  // namespace

// Returns the total for the calling thread only.
std::size_t CControlUI::CreatedOnThisThread() { return g_controlsCreated; }

CControlUI::CControlUI() {
  // The base constructor runs for every subclass, so composite controls count each of their parts.
  ++g_controlsCreated;
  m_cxyMax.cx = 9999;
  m_cxyMax.cy = 9999;
}

CControlUI::~CControlUI() {
  // This runs in the base destructor, after derived members are gone, so virtual calls made from
  // here resolve to CControlUI. The OnDestroy delegates run before the manager, if attached, is
  // handed this pointer.
  OnDestroy(this);
  if (m_pManager) m_pManager->ReapObjects(this);
}

CDuiString CControlUI::GetName() const { return m_sName; }
// A null name is stored as an empty string.
void CControlUI::SetName(LPCTSTR pstrName) { m_sName = pstrName ? pstrName : L""; }
LPCTSTR CControlUI::GetClass() const { return L"ControlUI"; }

LPVOID CControlUI::GetInterface(LPCTSTR pstrName) {
  if (EqualsNoCase(pstrName, L"Control")) return this;
  return nullptr;
}

UINT CControlUI::GetControlFlags() const { return 0; }

// True only when both visibility flags and the enabled flag are set.
bool CControlUI::Activate() { return IsVisible() && IsEnabled(); }

CPaintManagerUI* CControlUI::GetManager() const { return m_pManager; }

// Init runs only when bInit is true and a parent is given. A control attached with no parent is
// not initialised here, and Init itself runs at most once.
void CControlUI::SetManager(CPaintManagerUI* pManager, CControlUI* pParent, bool bInit) {
  m_pManager = pManager;
  m_pParent = pParent;
  if (bInit && m_pParent) Init();
}

CControlUI* CControlUI::GetParent() const { return m_pParent; }

CDuiString CControlUI::GetText() const { return m_sText; }

// Null becomes empty. Setting the same text again skips the repaint.
void CControlUI::SetText(LPCTSTR pstrText) {
  CDuiString text = pstrText ? pstrText : L"";
  if (m_sText == text) return;
  m_sText = text;
  Invalidate();
}

bool CControlUI::IsResourceText() const { return m_bResourceText; }
void CControlUI::SetResourceText(bool bResource) { m_bResourceText = bResource; }

void CControlUI::SetBkColor(DWORD c) {
  if (m_dwBackColor == c) return;
  m_dwBackColor = c;
  Invalidate();
}
void CControlUI::SetBkColor2(DWORD c) {
  if (m_dwBackColor2 == c) return;
  m_dwBackColor2 = c;
  Invalidate();
}
// Unlike the colour setters, this has no equality check, so reassigning the same image still
// repaints.
void CControlUI::SetBkImage(LPCTSTR img) {
  m_sBkImage = img ? img : L"";
  Invalidate();
}
void CControlUI::SetBorderColor(DWORD c) {
  if (m_dwBorderColor == c) return;
  m_dwBorderColor = c;
  Invalidate();
}
void CControlUI::SetFocusBorderColor(DWORD c) {
  if (m_dwFocusBorderColor == c) return;
  m_dwFocusBorderColor = c;
  Invalidate();
}
// The two border forms exclude each other. Setting per-side widths zeroes the uniform size, and
// the int overload below clears the per-side rect. PaintBorder uses the uniform size when it is
// above 0.
void CControlUI::SetBorderSize(RECT rc) {
  m_rcBorderSize = rc;
  m_nBorderSize = 0;
  Invalidate();
}
void CControlUI::SetBorderSize(int iSize) {
  m_nBorderSize = iSize;
  m_rcBorderSize = RECT{};
  Invalidate();
}
void CControlUI::SetBorderRound(SIZE r) {
  m_cxyBorderRound = r;
  Invalidate();
}

// An empty image returns false without calling the renderer, and an empty modifier is passed as
// nullptr. Drawing is clipped to m_rcPaint, which DoPaint sets, so a call made outside DoPaint
// uses whatever rect it last held.
bool CControlUI::DrawImage(HDC hDC, const CDuiString& sImage, const CDuiString& sModify) {
  if (sImage.empty()) return false;
  return CRenderEngine::DrawImageString(hDC, m_pManager, m_rcItem, m_rcPaint, sImage.c_str(),
                                        sModify.empty() ? nullptr : sModify.c_str());
}

const RECT& CControlUI::GetPos() const { return m_rcItem; }

// Converts to the parent's origin. For example, an item at left 110, top 50 inside a parent at
// 100, 40 gets left 10, top 10. A control with no parent gets its own rect back.
RECT CControlUI::GetRelativePos() const {
  RECT rc = m_rcItem;
  if (m_pParent) {
    RECT p = m_pParent->GetPos();
    OffsetRect(&rc, -p.left, -p.top);
  }
  return rc;
}

RECT CControlUI::GetClientPos() const { return m_rcItem; }

// An inverted rect collapses to zero size. For example, left 50 with right 30 becomes right 50.
// The rect is stored even without a manager, but OnSize and the repaint need one. m_bSetPos keeps
// an OnSize handler that calls SetPos again from firing OnSize a second time.
void CControlUI::SetPos(RECT rc, bool bNeedInvalidate) {
  if (rc.right < rc.left) rc.right = rc.left;
  if (rc.bottom < rc.top) rc.bottom = rc.top;
  RECT invalidateRc = m_rcItem;
  if (IsRectEmpty(invalidateRc)) invalidateRc = rc;
  m_rcItem = rc;
  if (!m_pManager) return;
  if (!m_bSetPos) {
    m_bSetPos = true;
    OnSize(this);
    m_bSetPos = false;
  }
  m_bUpdateNeeded = false;
  if (bNeedInvalidate && IsVisible()) m_pManager->Invalidate();
}

// Offsets the rect directly. There is no clamping, no OnSize, and m_bUpdateNeeded is left
// unchanged.
void CControlUI::Move(SIZE off, bool bNeedInvalidate) {
  OffsetRect(&m_rcItem, off.cx, off.cy);
  if (bNeedInvalidate && m_pManager && IsVisible()) m_pManager->Invalidate();
}

int CControlUI::GetWidth() const { return RectWidth(m_rcItem); }
int CControlUI::GetHeight() const { return RectHeight(m_rcItem); }
int CControlUI::GetX() const { return m_rcItem.left; }
int CControlUI::GetY() const { return m_rcItem.top; }
RECT CControlUI::GetPadding() const { return m_rcPadding; }
void CControlUI::SetPadding(RECT rc) {
  m_rcPadding = rc;
  NeedParentUpdate();
}
SIZE CControlUI::GetFixedXY() const { return m_cXY; }
// A floating control marks only itself for update. Any other control marks its parent through
// NeedParentUpdate.
void CControlUI::SetFixedXY(SIZE xy) {
  m_cXY = xy;
  if (!m_bFloat) NeedParentUpdate();
  else NeedUpdate();
}
int CControlUI::GetFixedWidth() const { return m_cxyFixed.cx; }
void CControlUI::SetFixedWidth(int cx) {
  // Negative widths are ignored, zero is accepted, and an equal value still triggers the update.
  if (cx < 0) return;
  m_cxyFixed.cx = cx;
  if (!m_bFloat) NeedParentUpdate();
  else NeedUpdate();
}
int CControlUI::GetFixedHeight() const { return m_cxyFixed.cy; }
void CControlUI::SetFixedHeight(int cy) {
  if (cy < 0) return;
  m_cxyFixed.cy = cy;
  if (!m_bFloat) NeedParentUpdate();
  else NeedUpdate();
}
int CControlUI::GetMinWidth() const { return m_cxyMin.cx; }
void CControlUI::SetMinWidth(int cx) {
  // Equal or negative values return early. Nothing checks that the minimum stays at or below the
  // maximum.
  if (m_cxyMin.cx == cx || cx < 0) return;
  m_cxyMin.cx = cx;
  NeedParentUpdate();
}
int CControlUI::GetMaxWidth() const { return m_cxyMax.cx; }
void CControlUI::SetMaxWidth(int cx) {
  if (m_cxyMax.cx == cx || cx < 0) return;
  m_cxyMax.cx = cx;
  NeedParentUpdate();
}
int CControlUI::GetMinHeight() const { return m_cxyMin.cy; }
void CControlUI::SetMinHeight(int cy) {
  if (m_cxyMin.cy == cy || cy < 0) return;
  m_cxyMin.cy = cy;
  NeedParentUpdate();
}
int CControlUI::GetMaxHeight() const { return m_cxyMax.cy; }
void CControlUI::SetMaxHeight(int cy) {
  if (m_cxyMax.cy == cy || cy < 0) return;
  m_cxyMax.cy = cy;
  NeedParentUpdate();
}

CDuiString CControlUI::GetToolTip() const { return m_sToolTip; }
void CControlUI::SetToolTip(LPCTSTR t) { m_sToolTip = t ? t : L""; }
CDuiString CControlUI::GetUserData() const { return m_sUserData; }
void CControlUI::SetUserData(LPCTSTR t) { m_sUserData = t ? t : L""; }
std::uintptr_t CControlUI::GetTag() const { return m_pTag; }
void CControlUI::SetTag(std::uintptr_t tag) { m_pTag = tag; }

// Both the control's own flag and the container-set intern flag must be true.
bool CControlUI::IsVisible() const { return m_bVisible && m_bInternVisible; }

// Compares effective visibility before and after, so the parent relays out only on a real change.
// For example, with intern visibility false, toggling m_bVisible leaves IsVisible false and causes
// no update. Manager focus is released only when hiding.
void CControlUI::SetVisible(bool bVisible) {
  if (m_bVisible == bVisible) return;
  bool v = IsVisible();
  m_bVisible = bVisible;
  if (m_bFocused) m_bFocused = false;
  if (!bVisible && m_pManager && m_pManager->GetFocus() == this) m_pManager->SetFocus(nullptr);
  if (IsVisible() != v) NeedParentUpdate();
}

// No early return and no relayout. Only the focus is dropped when hiding.
void CControlUI::SetInternVisible(bool bVisible) {
  m_bInternVisible = bVisible;
  if (!bVisible && m_pManager && m_pManager->GetFocus() == this) m_pManager->SetFocus(nullptr);
}

bool CControlUI::IsEnabled() const { return m_bEnabled; }
// Clearing the button state happens even if the control is already disabled. The repaint happens
// only on a change.
void CControlUI::SetEnabled(bool bEnable) {
  if (!bEnable) m_uButtonState = 0;
  if (m_bEnabled == bEnable) return;
  m_bEnabled = bEnable;
  Invalidate();
}
bool CControlUI::IsMouseEnabled() const { return m_bMouseEnabled; }
void CControlUI::SetMouseEnabled(bool bEnable) { m_bMouseEnabled = bEnable; }
bool CControlUI::IsKeyboardEnabled() const { return m_bKeyboardEnabled; }
void CControlUI::SetKeyboardEnabled(bool bEnable) { m_bKeyboardEnabled = bEnable; }
bool CControlUI::IsFocused() const { return m_bFocused; }
void CControlUI::SetFocus() {
  if (m_pManager) m_pManager->SetFocus(this);
}
bool CControlUI::IsFloat() const { return m_bFloat; }
void CControlUI::SetFloat(bool bFloat) {
  if (m_bFloat == bFloat) return;
  m_bFloat = bFloat;
  NeedParentUpdate();
}

void CControlUI::SetButtonState(UINT uState) {
  m_uButtonState = uState;
  Invalidate();
}

// Both bounds are exclusive.
bool CControlUI::IsMouseEvent(const TEventUI& event) {
  return event.Type > UIEVENT__MOUSEBEGIN && event.Type < UIEVENT__MOUSEEND;
}

// For example, with HOT and FOCUSED set, clearing HOT leaves FOCUSED and repaints. Clearing a bit
// that is already clear returns without a repaint.
void CControlUI::SetStateBits(UINT bits, bool on) {
  UINT state = on ? (m_uButtonState | bits) : (m_uButtonState & ~bits);
  if (state == m_uButtonState) return;
  m_uButtonState = state;
  Invalidate();
}

// Does not invalidate, because it is meant to run just before painting by state.
void CControlUI::RefreshStateBits() {
  if (IsFocused()) m_uButtonState |= UISTATE_FOCUSED;
  else m_uButtonState &= ~UISTATE_FOCUSED;
  if (!IsEnabled()) m_uButtonState |= UISTATE_DISABLED;
  else m_uButtonState &= ~UISTATE_DISABLED;
}

// A disabled control still returns true on mouse enter, but its hot bit stays unset.
bool CControlUI::TrackHot(const TEventUI& event) {
  if (event.Type == UIEVENT_MOUSEENTER) {
    if (IsEnabled()) SetStateBits(UISTATE_HOT, true);
    return true;
  }
  if (event.Type == UIEVENT_MOUSELEAVE) {
    SetStateBits(UISTATE_HOT, false);
    return true;
  }
  return false;
}

bool CControlUI::ForwardMouseIfDisabled(TEventUI& event) { return ForwardMouseIfDisabled(event, m_pParent); }

// Calls the receiver's DoEvent directly, skipping its OnEvent delegates. With no receiver, the
// non-virtual base DoEvent runs, and it may still pass the event on to m_pParent.
bool CControlUI::ForwardMouseIfDisabled(TEventUI& event, CControlUI* receiver) {
  if (IsMouseEnabled() || !IsMouseEvent(event)) return false;
  if (receiver) receiver->DoEvent(event);
  else CControlUI::DoEvent(event);
  return true;
}

// Filters run in order. With UIFIND_HITTEST, pData must point to a POINT, and a mouse-disabled
// control fails the test. Proc makes the final choice, and here only this control itself is
// offered.
CControlUI* CControlUI::FindControl(FINDCONTROLPROC Proc, LPVOID pData, UINT uFlags) {
  if ((uFlags & UIFIND_VISIBLE) != 0 && !IsVisible()) return nullptr;
  if ((uFlags & UIFIND_ENABLED) != 0 && !IsEnabled()) return nullptr;
  if ((uFlags & UIFIND_HITTEST) != 0 &&
      (!m_bMouseEnabled || !PtInRect(m_rcItem, *static_cast<POINT*>(pData))))
    return nullptr;
  if ((uFlags & UIFIND_UPDATETEST) != 0 && !m_bUpdateNeeded) return nullptr;
  return Proc(this, pData);
}

// Repaints only the control's own rect, and nothing while hidden or detached.
void CControlUI::Invalidate() {
  if (!IsVisible() || !m_pManager) return;
  m_pManager->Invalidate(m_rcItem);
}

bool CControlUI::IsUpdateNeeded() const { return m_bUpdateNeeded; }

// A hidden control is not marked, so its update flag keeps its old value.
void CControlUI::NeedUpdate() {
  if (!IsVisible()) return;
  m_bUpdateNeeded = true;
  Invalidate();
  if (m_pManager) m_pManager->NeedUpdate();
}

// A control with a parent marks and repaints the parent, and a root marks itself. The manager is
// told in both cases.
void CControlUI::NeedParentUpdate() {
  if (m_pParent) {
    m_pParent->NeedUpdate();
    m_pParent->Invalidate();
  } else {
    NeedUpdate();
  }
  if (m_pManager) m_pManager->NeedUpdate();
}

// The flag is set before DoInit, so an Init call made again from DoInit or OnInit returns at once.
void CControlUI::Init() {
  if (m_bInited) return;
  m_bInited = true;
  DoInit();
  OnInit(this);
}

void CControlUI::DoInit() {}

// DoEvent runs only when the OnEvent delegates return true.
void CControlUI::Event(TEventUI& event) {
  if (OnEvent(&event)) DoEvent(event);
}

// Cursor, focus, timer and (with "menu" set and a manager) context-menu events end here. Every
// other event, including an unclaimed context menu, goes to the parent's DoEvent and stops at a
// control with no parent.
void CControlUI::DoEvent(TEventUI& event) {
  if (event.Type == UIEVENT_SETCURSOR) {
    if (m_pManager) m_pManager->SetCursor(IDC_ARROW);
    return;
  }
  if (event.Type == UIEVENT_SETFOCUS) {
    m_bFocused = true;
    Invalidate();
    return;
  }
  if (event.Type == UIEVENT_KILLFOCUS) {
    m_bFocused = false;
    Invalidate();
    return;
  }
  if (event.Type == UIEVENT_TIMER) {
    if (m_pManager) m_pManager->SendNotify(this, L"timer", event.wParam, event.lParam);
    return;
  }
  if (event.Type == UIEVENT_CONTEXTMENU) {
    if (m_bMenuUsed && m_pManager) {
      m_pManager->SendNotify(this, L"menu", event.wParam, event.lParam);
      return;
    }
  }
  if (m_pParent) m_pParent->DoEvent(event);
}

void CControlUI::SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) {
  CDuiString name = pstrName;
  auto is = [&](LPCTSTR n) { return EqualsNoCase(pstrName, n); };
  // Names match case-insensitively, and unknown names are ignored. For example, a "pos" rect with
  // left 10, top 20, right 110, bottom 60 gives fixed XY (10,20), width 100 and height 40.
  if (is(L"pos")) {
    RECT rc = ParseRect(pstrValue);
    SIZE szXY{rc.left, rc.top};
    SetFixedXY(szXY);
    SetFixedWidth(RectWidth(rc));
    SetFixedHeight(RectHeight(rc));
  } else if (is(L"padding")) {
    SetPadding(ParseRect(pstrValue));
  } else if (is(L"bkcolor") || is(L"bkcolor1")) {
    SetBkColor(ParseColor(pstrValue));
  } else if (is(L"bkcolor2")) {
    SetBkColor2(ParseColor(pstrValue));
  } else if (is(L"bordercolor")) {
    SetBorderColor(ParseColor(pstrValue));
  } else if (is(L"focusbordercolor")) {
    SetFocusBorderColor(ParseColor(pstrValue));
  } else if (is(L"bordersize")) {
    // A value of only digits, spaces and minus signs is read as one uniform size, for example "2".
    // Any other character, such as the commas in "1,0,1,0", makes it a per-side rect.
    CDuiString v = pstrValue;
    bool list = false;
    for (wchar_t ch : v)
      if (!(std::iswdigit(ch) || ch == L' ' || ch == L'-')) list = true;
    if (!list) {
      SetBorderSize(ParseInt(pstrValue));
    } else {
      SetBorderSize(ParseRect(pstrValue));
    }
  } else if (is(L"borderround")) {
    SetBorderRound(ParseSize(pstrValue));
  } else if (is(L"bkimage")) {
    SetBkImage(pstrValue);
  } else if (is(L"width")) {
    SetFixedWidth(ParseInt(pstrValue));
  } else if (is(L"height")) {
    SetFixedHeight(ParseInt(pstrValue));
  } else if (is(L"minwidth")) {
    SetMinWidth(ParseInt(pstrValue));
  } else if (is(L"minheight")) {
    SetMinHeight(ParseInt(pstrValue));
  } else if (is(L"maxwidth")) {
    SetMaxWidth(ParseInt(pstrValue));
  } else if (is(L"maxheight")) {
    SetMaxHeight(ParseInt(pstrValue));
  } else if (is(L"name")) {
    SetName(pstrValue);
  } else if (is(L"text")) {
    SetText(pstrValue);
  } else if (is(L"tooltip")) {
    SetToolTip(pstrValue);
  } else if (is(L"userdata")) {
    SetUserData(pstrValue);
  } else if (is(L"enabled")) {
    SetEnabled(ParseBool(pstrValue));
  } else if (is(L"mouse")) {
    SetMouseEnabled(ParseBool(pstrValue));
  } else if (is(L"keyboard")) {
    SetKeyboardEnabled(ParseBool(pstrValue));
  } else if (is(L"visible")) {
    SetVisible(ParseBool(pstrValue));
  } else if (is(L"float")) {
    SetFloat(ParseBool(pstrValue));
  } else if (is(L"menu")) {
    // Sets the flag directly, with no repaint, and is read by DoEvent for context menus.
    m_bMenuUsed = ParseBool(pstrValue);
  }
}

CControlUI* CControlUI::ApplyAttributeList(LPCTSTR pstrList) {
  // name="value" pairs; values may use \" inside.
  CDuiString list = pstrList ? pstrList : L"";
  // For example, text="a \"b\"" yields the value a "b". A backslash escapes only the matching
  // quote, and other backslashes are kept. A name not followed by a quote stops the parse, keeping
  // the attributes already applied. An unterminated last value is applied as read, and empty names
  // are skipped.
  size_t i = 0;
  while (i < list.size()) {
    while (i < list.size() && std::iswspace(list[i])) ++i;
    size_t nameStart = i;
    while (i < list.size() && list[i] != L'=' && !std::iswspace(list[i])) ++i;
    CDuiString name = list.substr(nameStart, i - nameStart);
    while (i < list.size() && (std::iswspace(list[i]) || list[i] == L'=')) ++i;
    if (i >= list.size() || (list[i] != L'"' && list[i] != L'\'')) break;
    wchar_t quote = list[i++];
    CDuiString value;
    while (i < list.size() && list[i] != quote) {
      if (list[i] == L'\\' && i + 1 < list.size() && list[i + 1] == quote) ++i;
      value += list[i++];
    }
    ++i;
    if (!name.empty()) SetAttribute(name.c_str(), value.c_str());
  }
  return this;
}

// Ignores the available size. Returns the fixed size, scaled by the manager's DPI object when
// attached.
SIZE CControlUI::EstimateSize(SIZE) {
  if (m_pManager) return m_pManager->GetDPIObj()->Scale(m_cxyFixed);
  return m_cxyFixed;
}

// With no overlap, nothing is painted but true is returned. The border is painted last so it
// covers the image and text. The base class ignores pStopControl.
bool CControlUI::DoPaint(HDC hDC, const RECT& rcPaint, CControlUI*) {
  if (!IntersectRect(&m_rcPaint, rcPaint, m_rcItem)) return true;
  // A control larger than the room its containers give it shows only within that room.
  CRenderClip clip(hDC, m_rcPaint);
  PaintBkColor(hDC);
  PaintBkImage(hDC);
  PaintStatusImage(hDC);
  PaintText(hDC);
  PaintBorder(hDC);
  OnPaint(this);
  return true;
}

void CControlUI::PaintBkColor(HDC hDC) {
  // A colour of 0 means no fill. When a second colour is set, the gradient wins and the corners
  // are not rounded.
  if (m_dwBackColor == 0) return;
  bool round = m_cxyBorderRound.cx > 0 || m_cxyBorderRound.cy > 0;
  if (m_dwBackColor2 != 0) {
    CRenderEngine::DrawGradient(hDC, m_rcItem, m_dwBackColor, m_dwBackColor2, true, 16);
  } else if (round) {
    CRenderEngine::DrawRoundColor(hDC, m_rcItem, m_cxyBorderRound.cx, m_cxyBorderRound.cy, m_dwBackColor);
  } else {
    CRenderEngine::DrawColor(hDC, m_rcItem, m_dwBackColor);
  }
}

void CControlUI::PaintBkImage(HDC hDC) {
  if (m_sBkImage.empty()) return;
  DrawImage(hDC, m_sBkImage);
}

void CControlUI::PaintStatusImage(HDC) {}
void CControlUI::PaintText(HDC) {}

void CControlUI::PaintBorder(HDC hDC) {
  // The focus colour is used only while focused and nonzero. The per-side strips lie inside the
  // item rect and use saturating arithmetic. For example, right 100 with b.right 3 draws the strip
  // from 97 to 100.
  DWORD color = (m_bFocused && m_dwFocusBorderColor != 0) ? m_dwFocusBorderColor : m_dwBorderColor;
  if (color == 0) return;
  if (m_nBorderSize > 0) {
    if (m_cxyBorderRound.cx > 0 || m_cxyBorderRound.cy > 0)
      CRenderEngine::DrawRoundRect(hDC, m_rcItem, m_cxyBorderRound.cx, m_cxyBorderRound.cy, m_nBorderSize, color);
    else
      CRenderEngine::DrawRect(hDC, m_rcItem, m_nBorderSize, color);
    return;
  }
  const RECT& b = m_rcBorderSize;
  const RECT& rc = m_rcItem;
  if (b.left > 0) CRenderEngine::DrawColor(hDC, RECT{rc.left, rc.top, SaturatingAdd(rc.left, b.left), rc.bottom}, color);
  if (b.top > 0) CRenderEngine::DrawColor(hDC, RECT{rc.left, rc.top, rc.right, SaturatingAdd(rc.top, b.top)}, color);
  if (b.right > 0) CRenderEngine::DrawColor(hDC, RECT{SaturatingSub(rc.right, b.right), rc.top, rc.right, rc.bottom}, color);
  if (b.bottom > 0) CRenderEngine::DrawColor(hDC, RECT{rc.left, SaturatingSub(rc.bottom, b.bottom), rc.right, rc.bottom}, color);
}

// The base only runs the OnPostPaint delegates and does not use the DC.
void CControlUI::DoPostPaint(HDC hDC, const RECT&) { OnPostPaint(this); (void)hDC; }

}  // namespace DuiLib
