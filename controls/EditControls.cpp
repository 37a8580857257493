/*
 * Implements a single-line edit that paints its own text, tip and state images while idle, and
 * opens a native edit window over itself when it gains focus. The window's key, wheel, change and
 * focus input come back through Deliver into HandleMessage, which turns Enter, Up/Down and the
 * wheel into notifications or custom events for the owner. Owner and window point at each other:
 * the owner's destructor detaches the window through ReleaseOwner, and the window clears the
 * owner's pointer in OnFinalMessage. CCst_Edit_UI adds integer bounds, clamps on steps and focus
 * loss, and forwards commits and Enter to the nearest CCst_ValueEdit_UI.
 */
#include "controls/EditControls.h"

#include "controls/CustomEvents.h"

#include <cstdio>

using namespace DuiLib;

int ReadLeadingInt(const CDuiString& text) { return ParseInt(text.c_str()); }

// Plain decimal digits with a leading minus for negatives; every text that stepping and clamping
// write back comes from here.
static CDuiString Decimal(int v) { return std::to_wstring(v); }

// ---------------- Vrex_CEditUI ----------------

Vrex_CEditUI::Vrex_CEditUI() {
  // CalPos and PaintText both deflate by this padding (DPI-scaled), so the native window sits
  // where the text is painted.
  SetTextPadding(RECT{4, 3, 4, 3});
  SetBkColor(0xFFFFFFFF);
}

// ReleaseOwner nulls the window's owner before destroying it, so OnFinalMessage does not touch
// this control while it is being destroyed.
Vrex_CEditUI::~Vrex_CEditUI() {
  if (m_pWindow) {
    Vrex_CEditWnd* window = m_pWindow;
    m_pWindow = nullptr;
    window->ReleaseOwner();
  }
}

LPCTSTR Vrex_CEditUI::GetClass() const { return L"Vrex_CEditUI"; }

LPVOID Vrex_CEditUI::GetInterface(LPCTSTR pstrName) {
  if (EqualsNoCase(pstrName, L"Vrex_CEditUI")) return this;
  return CLabelUI::GetInterface(pstrName);
}

// Disabled edits take the label's flags; enabled ones are tab stops and set their own cursor (the
// I-beam, in DoEvent).
UINT Vrex_CEditUI::GetControlFlags() const {
  if (!IsEnabled()) return CLabelUI::GetControlFlags();
  return UIFLAG_TABSTOP | UIFLAG_SETCURSOR;
}

void Vrex_CEditUI::SetText(LPCTSTR pstrText) {
  // The caret is read before the text changes and put back at the old selection end. With a window
  // open, SetWindowText raises the change notification, so OnEditChanged reassigns m_sText from
  // the edit and sends "textchanged" as well.
  long start = 0, end = 0;
  if (m_pWindow) m_pWindow->GetSel(&start, &end);
  m_sText = pstrText ? pstrText : L"";
  if (m_pWindow) m_pWindow->SetWindowText(m_sText.c_str());
  Invalidate();
  // Programmatic changes keep the caret where the user had it.
  if (m_pWindow) m_pWindow->SetSel(end, end);
}

void Vrex_CEditUI::SetPos(RECT rc, bool bNeedInvalidate) {
  CLabelUI::SetPos(rc, bNeedInvalidate);
  // The native window follows the control on every position change, its rectangle recomputed by
  // CalPos.
  if (m_pWindow) {
    RECT pos = m_pWindow->CalPos();
    SetWindowPos(m_pWindow->GetHWND(), nullptr, pos.left, pos.top, RectWidth(pos), RectHeight(pos),
                 SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

void Vrex_CEditUI::Move(SIZE szOffset, bool bNeedInvalidate) {
  CLabelUI::Move(szOffset, bNeedInvalidate);
  if (m_pWindow) {
    RECT pos = m_pWindow->CalPos();
    // Only the origin changes on a move, so SWP_NOSIZE keeps the window's size; CalPos is used for
    // its left and top alone.
    SetWindowPos(m_pWindow->GetHWND(), nullptr, pos.left, pos.top, 0, 0, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOSIZE);
  }
}

void Vrex_CEditUI::SetVisible(bool bVisible) {
  CLabelUI::SetVisible(bVisible);
  // IsVisible is read after the base call, so it already reflects the new state; a hidden edit
  // with an open window drops the manager's focus.
  if (!IsVisible() && m_pWindow && m_pManager) m_pManager->SetFocus(nullptr);
}

void Vrex_CEditUI::SetInternVisible(bool bVisible) {
  // The base records the state too: an edit in a hidden container must close its window.
  CLabelUI::SetInternVisible(bVisible);
  if (!IsVisible() && m_pWindow && m_pManager) m_pManager->SetFocus(nullptr);
}

SIZE Vrex_CEditUI::EstimateSize(SIZE szAvailable) {
  // With a fixed height the label decides. Otherwise the height is the line height of "Xg" plus 6
  // (16 gives 22) and the width is the fixed width DPI-scaled; without a manager a default CDPI is
  // used.
  if (m_cxyFixed.cy != 0) return CLabelUI::EstimateSize(szAvailable);
  CDPI dpi;
  if (m_pManager) dpi = *m_pManager->GetDPIObj();
  SIZE font = CRenderEngine::GetTextSize(nullptr, m_pManager, L"Xg", m_iFont, m_uTextStyle);
  return SIZE{dpi.Scale(m_cxyFixed.cx), font.cy + 6};
}

// Init creates the window, copies the owner's settings into the native edit, focuses it and
// selects all.
void Vrex_CEditUI::OpenNativeWindow() {
  m_pWindow = new Vrex_CEditWnd;
  m_pWindow->Init(this);
  Invalidate();
}

void Vrex_CEditUI::DoEvent(TEventUI& event) {
  // Disabled mouse input is forwarded and hot tracking handled before the switch; each case that
  // returns keeps the event from the label.
  if (ForwardMouseIfDisabled(event)) return;
  if (IsEnabled() && TrackHot(event)) return;
  switch (event.Type) {
    // Only an enabled edit shows the I-beam; a disabled one falls through to the label.
    case UIEVENT_SETCURSOR:
      if (IsEnabled()) {
        if (m_pManager) m_pManager->SetCursor(IDC_IBEAM);
        return;
      }
      break;
    case UIEVENT_WINDOWSIZE:
      // A resize while typing asks the manager to give this control the focus again.
      if (m_pWindow && m_pManager) m_pManager->SetFocusNeeded(this);
      break;
    // While the window is open the wheel is swallowed here; the native edit receives it and
    // HandleMessage steps or forwards it.
    case UIEVENT_SCROLLWHEEL:
      if (m_pWindow) return;
      break;
    case UIEVENT_SETFOCUS:
      if (IsEnabled()) {
        // A second SETFOCUS while the window is open is dropped, so only one window exists at a
        // time.
        if (m_pWindow) return;
        OpenNativeWindow();
      }
      break;
    case UIEVENT_KILLFOCUS:
      if (IsEnabled()) Invalidate();
      break;
    case UIEVENT_BUTTONDOWN:
    case UIEVENT_DBLCLICK:
    case UIEVENT_RBUTTONDOWN:
      // Presses drop the manager's mouse capture. A focused edit with no window reopens it and
      // selects all when the press lies inside; an open window just reselects all. None of these
      // reach the label.
      if (IsEnabled() && m_pManager) m_pManager->ReleaseCapture();
      if (IsFocused() && !m_pWindow) {
        OpenNativeWindow();
        if (m_pWindow && PtInRect(m_rcItem, event.ptMouse)) m_pWindow->SelectAll();
      } else if (m_pWindow) {
        m_pWindow->SelectAll();
      }
      return;
    case UIEVENT_MOUSEMOVE:
    case UIEVENT_BUTTONUP:
    case UIEVENT_CONTEXTMENU:
      // Moves, releases and context menus never reach the label.
      return;
    default:
      break;
  }
  CLabelUI::DoEvent(event);
}

void Vrex_CEditUI::SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) {
  // Recognised attributes update the field and, with a window open, mostly the native edit too;
  // unrecognised names go to the label.
  auto is = [&](LPCTSTR n) { return EqualsNoCase(pstrName, n); };
  if (is(L"readonly")) {
    bool on = ParseBool(pstrValue);
    // An unchanged value returns early, skipping the repaint.
    if (on == m_bReadOnly) return;
    m_bReadOnly = on;
    if (m_pWindow) m_pWindow->SetReadOnly(on);
    Invalidate();
  } else if (is(L"numberonly")) {
    // This lives only in the style bits, which Init reads, so an open window keeps its old setting
    // until it is reopened.
    if (ParseBool(pstrValue)) m_dwWindowStyles |= ES_NUMBER;
    else m_dwWindowStyles &= ~ES_NUMBER;
  } else if (is(L"password")) {
    bool on = ParseBool(pstrValue);
    if (on == m_bPasswordMode) return;
    m_bPasswordMode = on;
    Invalidate();
    if (m_pWindow) m_pWindow->SetPassword(on, m_cPasswordChar);
  } else if (is(L"passwordchar")) {
    // Only the first character counts; a null value sets the character to 0.
    TCHAR c = pstrValue ? pstrValue[0] : L'\0';
    if (c == m_cPasswordChar) return;
    m_cPasswordChar = c;
    if (m_pWindow) m_pWindow->SetPassword(m_bPasswordMode, c);
    Invalidate();
  } else if (is(L"maxchar")) {
    // Text that does not begin with a number reads as 0.
    m_uMaxChar = static_cast<UINT>(ReadLeadingInt(pstrValue ? pstrValue : L""));
    if (m_pWindow) m_pWindow->SetMaxChar(m_uMaxChar);
  } else if (is(L"normalimage") || is(L"hotimage") || is(L"focusedimage") || is(L"disabledimage")) {
    // One reference picks which image field receives the value, so the four names share the
    // assignment and repaint.
    CDuiString& image = is(L"normalimage") ? m_sNormalImage
                        : is(L"hotimage")  ? m_sHotImage
                        : is(L"focusedimage") ? m_sFocusedImage
                                              : m_sDisabledImage;
    image = pstrValue ? pstrValue : L"";
    Invalidate();
  } else if (is(L"tipvalue")) {
    m_sTipValue = pstrValue ? pstrValue : L"";
  } else if (is(L"tipvaluecolor")) {
    m_dwTipValueColor = ParseColor(pstrValue);
  } else if (is(L"nativetextcolor")) {
    m_dwEditTextColor = ParseColor(pstrValue);
  } else if (is(L"nativebkcolor")) {
    m_dwEditBkColor = ParseColor(pstrValue);
  } else if (is(L"edit_tx_or_val")) {
    // Only a leading 1 turns value mode on (the wheel then steps the number); anything else turns
    // it off.
    m_iValueMode = ReadLeadingInt(pstrValue ? pstrValue : L"") == 1 ? 1 : 0;
  } else {
    CLabelUI::SetAttribute(pstrName, pstrValue);
  }
}

void Vrex_CEditUI::PaintStatusImage(HDC hDC) {
  // RefreshStateBits brings m_uButtonState up to date first. Disabled beats focused beats hot; if
  // the chosen image is empty or DrawImage returns false, the normal image is drawn instead.
  RefreshStateBits();
  const CDuiString* picked = nullptr;
  if (m_uButtonState & UISTATE_DISABLED) picked = &m_sDisabledImage;
  else if (m_uButtonState & UISTATE_FOCUSED) picked = &m_sFocusedImage;
  else if (m_uButtonState & UISTATE_HOT) picked = &m_sHotImage;
  if (picked && !picked->empty() && DrawImage(hDC, *picked)) return;
  if (!m_sNormalImage.empty()) DrawImage(hDC, m_sNormalImage);
}

void Vrex_CEditUI::PaintText(HDC hDC) {
  // A colour of 0 counts as unset and is replaced, once and permanently, by the manager's default.
  if (m_dwTextColor == 0 && m_pManager) m_dwTextColor = m_pManager->GetDefaultFontColor();
  if (m_dwDisabledTextColor == 0 && m_pManager) m_dwDisabledTextColor = m_pManager->GetDefaultDisabledColor();
  // The library keeps no table of resource texts: a tip is shown as written.
  CDuiString text = m_sText;
  DWORD color = m_dwTextColor;
  // Empty text, or text equal to the tip, shows the tip in the tip colour; in password mode each
  // character becomes the password character, so "abc" paints as "***". A disabled edit always
  // paints in the disabled colour.
  if (text.empty() || text == m_sTipValue) {
    text = m_sTipValue;
    color = m_dwTipValueColor;
  } else if (m_bPasswordMode) {
    text = CDuiString(text.size(), m_cPasswordChar);
  }
  if (!IsEnabled()) color = m_dwDisabledTextColor;
  // The same DPI-scaled padding as CalPos, so painted text and the native window share one inset.
  RECT pad = m_pManager ? m_pManager->GetDPIObj()->Scale(m_rcTextPadding) : m_rcTextPadding;
  RECT rc = DeflateRect(m_rcItem, pad);
  CRenderEngine::DrawText(hDC, m_pManager, rc, text.c_str(), color, m_iFont, DT_SINGLELINE | m_uTextStyle);
}

// ---------------- Vrex_CEditWnd ----------------

namespace {
// The change notification an edit window reflects back to itself (WM_COMMAND with EN_CHANGE).
constexpr UINT kReflectedCommand = WM_USER + 0x1C00 + 0x0111;
// The notification code travels in wParam's high word: Init builds it as kEnChange << 16 and
// HandleMessage tests wParam >> 16.
constexpr WPARAM kEnChange = 0x0300;
}  // namespace

Vrex_CEditWnd::Vrex_CEditWnd() = default;

// The window owns its native edit and deletes it with itself.
Vrex_CEditWnd::~Vrex_CEditWnd() { delete m_pEdit; }

LPCTSTR Vrex_CEditWnd::GetWindowClassName() const { return L"Vrex_CEditWnd"; }
LPCTSTR Vrex_CEditWnd::GetSuperClassName() const { return L"Edit"; }

RECT Vrex_CEditWnd::CalPos() {
  // Without an owner the rectangle is empty.
  if (!m_pOwner) return RECT{};
  RECT pad = m_pOwner->GetTextPadding();
  if (CPaintManagerUI* pm = m_pOwner->GetManager()) pad = pm->GetDPIObj()->Scale(pad);
  const RECT& item = m_pOwner->GetPos();
  RECT rc = DeflateRect(item, pad);
  int fontHeight = CRenderEngine::GetTextSize(nullptr, m_pOwner->GetManager(), L"Xg", m_pOwner->GetFont(),
                                              m_pOwner->GetTextStyle()).cy;
  // When the font is shorter than the padded box the box shrinks to one line, centred: a 30 px box
  // and 16 px font give top += 7 and height 16.
  if (fontHeight < RectHeight(rc)) {
    rc.top += (RectHeight(rc) - fontHeight) / 2;
    rc.bottom = rc.top + fontHeight;
  }
  return ClipToAncestors(m_pOwner, rc);
}

// The window style mirrors the owner's alignment (centre beats right) and password mode. The
// native edit's handlers turn its input into edit-window messages through Deliver, so
// HandleMessage sees typing as a system edit would report it.
void Vrex_CEditWnd::Init(Vrex_CEditUI* pOwner) {
  m_pOwner = pOwner;
  CPaintManagerUI* pm = pOwner->GetManager();
  RECT rc = CalPos();
  DWORD style = WS_CHILD | ES_AUTOHSCROLL;
  UINT textStyle = pOwner->GetTextStyle();
  if (textStyle & DT_CENTER) style |= ES_CENTER;
  else if (textStyle & DT_RIGHT) style |= ES_RIGHT;
  if (pOwner->IsPasswordMode()) style |= ES_PASSWORD;
  Create(pm ? pm->GetPaintWindow() : nullptr, nullptr, style, 0, rc);

  CNativeEdit::Handlers h;
  h.onTextChanged = [this] { Deliver(kReflectedCommand, kEnChange << 16, 0); };
  h.onKeyDown = [this](UINT vk) { return Deliver(WM_KEYDOWN, vk, 0); };
  h.onKeyUp = [this](UINT vk) { return Deliver(WM_KEYUP, vk, 0); };
  h.onWheel = [this](int delta) {
    // The signed delta is packed as 16 bits into the high word, the way WM_MOUSEWHEEL carries it.
    return Deliver(WM_MOUSEWHEEL, static_cast<WPARAM>(static_cast<std::uint16_t>(static_cast<short>(delta))) << 16, 0);
  };
  h.onFocusLost = [this] { Deliver(WM_KILLFOCUS, 0, 0); };
  m_pEdit = new CNativeEdit(this, pm, std::move(h));

  // The native edit takes each owner setting that SetAttribute can change, so opening mid-edit
  // shows the current state.
  m_pEdit->SetAlign(textStyle);
  m_pEdit->SetFont(pOwner->GetFont());
  m_pEdit->SetMaxChar(pOwner->GetMaxChar());
  m_pEdit->SetPassword(pOwner->IsPasswordMode(), pOwner->GetPasswordChar());
  m_pEdit->SetText(pOwner->GetText().c_str());
  m_pEdit->SetEnabled(pOwner->IsEnabled());
  m_pEdit->SetReadOnly(pOwner->IsReadOnly());
  m_pEdit->SetNumberOnly((pOwner->GetWindowStyles() & ES_NUMBER) != 0);
  ApplyColors();
  ShowWindow(true, false);
  m_pEdit->Show(true);
  m_pEdit->Focus();
  SelectAll();
  // Set last, so change notifications raised while Init fills in the text are ignored by
  // OnEditChanged.
  m_bInit = true;
}

void Vrex_CEditWnd::ApplyColors() {
  // 0xFFFFFFFF leaves the edit in the system colours; a text colour of 0 takes the owner's.
  DWORD bk = m_pOwner->GetNativeBkColor();
  if (bk == 0xFFFFFFFF) {
    m_pEdit->SetColors(0xFFFFFFFF, 0);
    return;
  }
  DWORD text = m_pOwner->GetNativeTextColor();
  // A custom background is forced opaque: 0x00336699 becomes 0xFF336699.
  m_pEdit->SetColors(bk | 0xFF000000u, text ? text : m_pOwner->GetTextColor());
}

// Consumed means HandleMessage returned before its final base-class call, the only place that sets
// m_bPassedOn.
bool Vrex_CEditWnd::Deliver(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  bool outer = m_bPassedOn;  // a step raises the change message inside a key's handling
  m_bPassedOn = false;
  HandleMessage(uMsg, wParam, lParam);
  bool consumed = !m_bPassedOn;
  m_bPassedOn = outer;
  return consumed;
}

void Vrex_CEditWnd::ReleaseOwner() {
  m_pOwner = nullptr;
  DestroyWindow();
  // While a HandleMessage frame is on the stack (m_nHandling above 0) the object must outlive it,
  // so deletion is left to the window's teardown.
  if (m_nHandling == 0) delete this;
}

// The guard counts nesting for ReleaseOwner. Cases that return consume the message; the rest reach
// the end, which sets m_bPassedOn and hands the message to the base window.
LRESULT Vrex_CEditWnd::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  struct Handling {
    int& depth;
    explicit Handling(int& d) : depth(d) { ++depth; }
    ~Handling() { --depth; }
  } handling(m_nHandling);
  switch (uMsg) {
    // Losing focus posts WM_CLOSE instead of closing now, so the close runs from the message loop
    // after the current handling.
    case WM_KILLFOCUS:
      PostMessage(WM_CLOSE);
      return 0;
    case kReflectedCommand:
      // Only EN_CHANGE counts; other reflected commands are consumed with no effect.
      if ((wParam >> 16) == kEnChange) return OnEditChanged();
      return 0;
    case WM_KEYUP:
      // Enter's key-up becomes CSTEVENT_EDIT_RETURN to the owner, sent by the owner itself; its
      // key-down, below, becomes the "return" notification. Neither reaches the edit.
      if (wParam == VK_RETURN) {
        if (m_pOwner) SendCustomEvent(m_pOwner, CSTEVENT_EDIT_RETURN, m_pOwner);
        return 0;
      }
      break;
    case WM_KEYDOWN:
      if (wParam == VK_RETURN) {
        if (m_pOwner && m_pOwner->GetManager()) m_pOwner->GetManager()->SendNotify(m_pOwner, L"return");
        return 0;
      }
      // Tab is swallowed so the edit never handles it.
      if (wParam == VK_TAB) return 0;
      if (wParam == VK_UP || wParam == VK_DOWN) {
        // Up adds 1 and Down subtracts 1.
        Step(wParam == VK_UP ? 1 : -1, CSTEVENT_EDIT_KEY_STEP);
        return 0;
      }
      break;
    case WM_MOUSEWHEEL:
      // In value mode the wheel steps the number; otherwise it goes to an enclosing preset bar.
      // Either way the edit never scrolls.
      if (m_pOwner && m_pOwner->IsValueMode()) {
        // The packed high word's sign decides: +120 arrives as 0x00780000 and steps up, while -120
        // arrives as 0xFF880000, negative as an int, and steps down.
        Step(static_cast<int>(wParam) > 0 ? 1 : -1, CSTEVENT_EDIT_WHEEL_STEP);
      } else {
        ForwardWheel(wParam, lParam);
      }
      return 0;
    default:
      break;
  }
  m_bPassedOn = true;
  return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
}

LRESULT Vrex_CEditWnd::OnEditChanged() {
  // Ignored until Init finishes and after the owner is released.
  if (!m_bInit || !m_pOwner) return 0;
  // Straight into the owner's text: SetText would write the native edit again.
  m_pOwner->m_sText = m_pEdit->GetText();
  // Every change, typed or set through SetWindowText, sends "textchanged" from the owner.
  if (CPaintManagerUI* pm = m_pOwner->GetManager()) pm->SendNotify(m_pOwner, L"textchanged");
  return 0;
}

// Adds the delta to the text's leading number without overflow, writes the result back and puts
// the caret at the end, so "12px" with Up becomes "13". SetWindowText raises "textchanged" first;
// the owner then gets the step event with VK_UP or VK_DOWN in wParam.
void Vrex_CEditWnd::Step(int delta, int eventType) {
  int v = SaturatingAdd(ReadLeadingInt(m_pEdit->GetText()), delta);
  SetWindowText(Decimal(v).c_str());
  long end = static_cast<long>(m_pEdit->GetText().size());
  m_pEdit->SetSel(end, end);
  if (!m_pOwner) return;
  TEventUI event;
  event.Type = eventType;
  event.wParam = delta > 0 ? VK_UP : VK_DOWN;
  m_pOwner->DoEvent(event);
}

void Vrex_CEditWnd::ForwardWheel(WPARAM wParam, LPARAM lParam) {
  // Only a CCst_PresetBar_UI ancestor gets the wheel: wParam becomes 0 for a positive turn and 1
  // for a negative one, and lParam passes through.
  CControlUI* bar = FindAncestorOfClass(m_pOwner, {L"CCst_PresetBar_UI"});
  if (!bar) return;
  TEventUI event;
  event.Type = UIEVENT_SCROLLWHEEL;
  event.pSender = m_pOwner;
  event.wParam = static_cast<int>(wParam) > 0 ? 0 : 1;
  event.lParam = lParam;
  bar->DoEvent(event);
}

void Vrex_CEditWnd::OnFinalMessage(HWND) {
  if (m_pOwner) {
    m_pOwner->Invalidate();
    // The owner's pointer is cleared only if it still names this window, so a different window the
    // owner holds is left alone.
    if (m_pOwner->m_pWindow == this) m_pOwner->m_pWindow = nullptr;
  }
  delete this;
}

CDuiString Vrex_CEditWnd::GetWindowText() const { return m_pEdit ? m_pEdit->GetText() : CDuiString(); }

void Vrex_CEditWnd::SetWindowText(LPCTSTR pstrText) {
  if (m_pEdit) m_pEdit->SetTextAndNotify(pstrText);
}

void Vrex_CEditWnd::GetSel(long* start, long* end) const {
  if (m_pEdit) m_pEdit->GetSel(start, end);
}

void Vrex_CEditWnd::SetSel(long start, long end) {
  if (m_pEdit) m_pEdit->SetSel(start, end);
}

void Vrex_CEditWnd::SelectAll() {
  if (!m_pEdit) return;
  long len = static_cast<long>(m_pEdit->GetText().size());
  m_pEdit->SetSel(0, len > 0 ? len : 1);
}

void Vrex_CEditWnd::SetReadOnly(bool bReadOnly) {
  if (m_pEdit) m_pEdit->SetReadOnly(bReadOnly);
}

void Vrex_CEditWnd::SetPassword(bool bPassword, TCHAR cPasswordChar) {
  if (m_pEdit) m_pEdit->SetPassword(bPassword, cPasswordChar);
}

void Vrex_CEditWnd::SetMaxChar(UINT uMax) {
  if (m_pEdit) m_pEdit->SetMaxChar(uMax);
}

bool Vrex_CEditWnd::HasKeyboardFocus() const { return m_pEdit && m_pEdit->HasFocus(); }
DWORD Vrex_CEditWnd::GetBkColor() const { return m_pEdit ? m_pEdit->GetBkColor() : 0; }
DWORD Vrex_CEditWnd::GetTextColor() const { return m_pEdit ? m_pEdit->GetTextColor() : 0; }

// ---------------- CCst_Edit_UI ----------------

LPCTSTR CCst_Edit_UI::GetClass() const { return L"CCst_Edit_UI"; }

LPVOID CCst_Edit_UI::GetInterface(LPCTSTR pstrName) {
  // Answers to its own name and to Vrex_CEditUI, so lookups for the base edit find it.
  if (EqualsNoCase(pstrName, L"Cst_Edit") || EqualsNoCase(pstrName, L"Vrex_CEditUI")) return this;
  return CLabelUI::GetInterface(pstrName);
}

void CCst_Edit_UI::SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) {
  // Bounds beyond kLimit are ignored: "1000000" as a maximum leaves 999999. Every attribute,
  // bounds included, also reaches the base edit.
  int v = ReadLeadingInt(pstrValue ? pstrValue : L"");
  if (EqualsNoCase(pstrName, L"cst_num_max") && v <= kLimit) m_nMax = v;
  else if (EqualsNoCase(pstrName, L"cst_num_min") && v >= -kLimit) m_nMin = v;
  Vrex_CEditUI::SetAttribute(pstrName, pstrValue);
}

void CCst_Edit_UI::ClampValueText() {
  // Empty text becomes 0 moved into range: bounds [-5, -2] give -2, bounds [3, 9] give 3.
  if (m_sText.empty()) {
    int v = 0;
    if (m_nMax < 0) v = m_nMax;
    if (v < m_nMin) v = m_nMin;
    SetText(Decimal(v).c_str());
    return;
  }
  // The text is rewritten only when the number moves, so "12abc" within range stays as typed,
  // while with a maximum of 10 it becomes "10".
  int v = ReadLeadingInt(m_sText);
  bool changed = false;
  if (v > m_nMax) {
    v = m_nMax;
    changed = true;
  }
  if (v < m_nMin) {
    v = m_nMin;
    changed = true;
  }
  if (changed) SetText(Decimal(v).c_str());
}

void CCst_Edit_UI::DoEvent(TEventUI& event) {
  auto isStep = [&] { return event.wParam == VK_UP || event.wParam == VK_DOWN; };
  switch (event.Type) {
    // Wheel steps are clamped and continue to the base DoEvent; key steps are clamped and stop
    // here.
    case CSTEVENT_EDIT_WHEEL_STEP:
      if (isStep()) ClampValueText();
      break;
    case CSTEVENT_EDIT_KEY_STEP:
      if (isStep()) ClampValueText();
      return;
    case UIEVENT_KILLFOCUS:
      // Leaving the edit clamps the text and commits its number, sign-extended into wParam, to the
      // nearest CCst_ValueEdit_UI; with none, nothing is sent.
      ClampValueText();
      SendCustomEvent(FindAncestorOfClass(this, {L"CCst_ValueEdit_UI"}), CSTEVENT_EDIT_COMMIT, this,
                      static_cast<WPARAM>(static_cast<std::intptr_t>(GetNumber())));
      break;
    case CSTEVENT_EDIT_RETURN:
      // Enter goes to the same ancestor as CSTEVENT_EDIT_RETURN_FWD, and the base edit still
      // handles it.
      SendCustomEvent(FindAncestorOfClass(this, {L"CCst_ValueEdit_UI"}), CSTEVENT_EDIT_RETURN_FWD, this, 0);
      break;
    default:
      break;
  }
  Vrex_CEditUI::DoEvent(event);
}
