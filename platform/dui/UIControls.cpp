/*
 * Implements the stock text controls on top of CControlUI. A label draws DPI-scaled, padded text
 * and can size itself to that text. A button adds hot, pushed and focused states from mouse and
 * keyboard, with per-state images and colours. An option adds a selected flag, and peers
 * registered under the same group name with the paint manager unselect one another; a progress bar
 * fills a fraction of its rectangle, and a slider adds a draggable thumb. Each SetAttribute
 * handles its own names and forwards the rest up the chain, and a single module-wide observer
 * hears every real text change of any label.
 */
#include "platform/dui/UIControls.h"

#include "platform/dui/UIManager.h"
#include "platform/dui/UIRender.h"

#include <algorithm>
#include <cwchar>
#include <string>
#include <utility>

namespace DuiLib {

namespace {
// The one observer shared by every label in the process; SetText calls it only while it holds a
// function.
LabelTextObserver g_labelTextObserver;
}  // namespace

// Replaces the previous observer outright; passing an empty function stops all notifications.
void SetLabelTextObserver(LabelTextObserver observer) { g_labelTextObserver = std::move(observer); }

// ---------------- CLabelUI ----------------

CLabelUI::CLabelUI() = default;
LPCTSTR CLabelUI::GetClass() const { return L"LabelUI"; }
// Answers "Label" case-insensitively with this object and otherwise defers to the base, so a
// button or slider also answers "Label" through this chain.
LPVOID CLabelUI::GetInterface(LPCTSTR pstrName) {
  if (EqualsNoCase(pstrName, L"Label")) return this;
  return CControlUI::GetInterface(pstrName);
}

// Replaces the whole DT_ mask, including any alignment bits set earlier by the "align" or "valign"
// attributes, and repaints even when the value is unchanged.
void CLabelUI::SetTextStyle(UINT uStyle) {
  m_uTextStyle = uStyle;
  Invalidate();
}
// An unchanged colour returns early without a repaint.
void CLabelUI::SetTextColor(DWORD c) {
  if (m_dwTextColor == c) return;
  m_dwTextColor = c;
  Invalidate();
}
void CLabelUI::SetDisabledTextColor(DWORD c) {
  m_dwDisabledTextColor = c;
  Invalidate();
}
void CLabelUI::SetFont(int index) {
  m_iFont = index;
  Invalidate();
}
void CLabelUI::SetTextPadding(RECT rc) {
  m_rcTextPadding = rc;
  Invalidate();
}
void CLabelUI::SetShowHtml(bool b) {
  m_bShowHtml = b;
  Invalidate();
}
// Toggling auto width changes the size the parent lays out, so this asks the parent for a
// re-layout instead of only repainting.
void CLabelUI::SetAutoCalcWidth(bool b) {
  m_bAutoCalcWidth = b;
  NeedParentUpdate();
}

// A null pointer counts as empty text. Equal text returns before any work, so the observer hears
// only real changes. With auto width on, the new text changes the measured width, so the parent
// must lay out again.
void CLabelUI::SetText(LPCTSTR pstrText) {
  CDuiString text = pstrText ? pstrText : L"";
  if (m_sText == text) return;
  m_sText = text;
  if (m_bAutoCalcWidth) NeedParentUpdate();
  Invalidate();
  // Runs after the field and the repaint request are updated, so the observer reads the new text
  // from the label.
  if (g_labelTextObserver) g_labelTextObserver(this);
}

// With auto width, the text is measured on no DC with DT_CALCRECT, padding is added, and the
// result is stored back into m_cxyFixed.cx in unscaled units. For example, 80 px of text with 4+4
// padding at a scale of 150 gives 80+6+6 = 92, and MulDiv(92, 100, 150) stores 61. With no fixed
// height, the height is a sample string's height plus 8 scaled pixels.
SIZE CLabelUI::EstimateSize(SIZE szAvailable) {
  CDPI dpi;
  if (m_pManager) dpi = *m_pManager->GetDPIObj();
  if (m_bAutoCalcWidth) {
    RECT rc{0, 0, szAvailable.cx, szAvailable.cy};
    CRenderEngine::DrawText(nullptr, m_pManager, rc, m_sText.c_str(), m_dwTextColor, m_iFont,
                            m_uTextStyle | DT_CALCRECT);
    RECT pad = dpi.Scale(m_rcTextPadding);
    // The sum is done in long long so that large padding cannot overflow int before it is clamped.
    long long width = static_cast<long long>(RectWidth(rc)) + pad.left + pad.right;
    m_cxyFixed.cx = MulDiv(ClampToInt(width), 100, dpi.GetScale());
  }
  if (m_cxyFixed.cy == 0) {
    // Only the height of this sample is used; the width comes from the fixed width scaled to
    // device pixels.
    SIZE text = CRenderEngine::GetTextSize(nullptr, m_pManager, L"Xg", m_iFont, m_uTextStyle);
    return SIZE{dpi.Scale(m_cxyFixed.cx), text.cy + dpi.Scale(8)};
  }
  return CControlUI::EstimateSize(szAvailable);
}

// A label only records its focus flag and does not pass focus events to the base handler; every
// other event goes to CControlUI.
void CLabelUI::DoEvent(TEventUI& event) {
  if (event.Type == UIEVENT_SETFOCUS || event.Type == UIEVENT_KILLFOCUS) {
    m_bFocused = event.Type == UIEVENT_SETFOCUS;
    return;
  }
  CControlUI::DoEvent(event);
}

// Keywords are matched as substrings, so "center top" sets both axes. Each horizontal keyword
// clears the other two, and later checks win: "left right" ends as right-aligned. "align" never
// sets DT_VCENTER and leaves a vertical flag alone unless it names top or bottom.
void CLabelUI::SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) {
  auto is = [&](LPCTSTR n) { return EqualsNoCase(pstrName, n); };
  if (is(L"align")) {
    CDuiString v = pstrValue;
    if (v.find(L"left") != CDuiString::npos) {
      m_uTextStyle &= ~(DT_CENTER | DT_RIGHT);
      m_uTextStyle |= DT_LEFT;
    }
    if (v.find(L"center") != CDuiString::npos) {
      m_uTextStyle &= ~(DT_LEFT | DT_RIGHT);
      m_uTextStyle |= DT_CENTER;
    }
    if (v.find(L"right") != CDuiString::npos) {
      m_uTextStyle &= ~(DT_LEFT | DT_CENTER);
      m_uTextStyle |= DT_RIGHT;
    }
    if (v.find(L"top") != CDuiString::npos) {
      m_uTextStyle &= ~(DT_BOTTOM | DT_VCENTER);
      m_uTextStyle |= DT_TOP;
    }
    if (v.find(L"bottom") != CDuiString::npos) {
      m_uTextStyle &= ~(DT_TOP | DT_VCENTER);
      m_uTextStyle |= DT_BOTTOM;
    }
    Invalidate();
  } else if (is(L"valign")) {
    CDuiString v = pstrValue;
    // Unlike "align", "valign" always clears all three vertical flags first, so any value other
    // than top or bottom centres the text.
    m_uTextStyle &= ~(DT_TOP | DT_VCENTER | DT_BOTTOM);
    if (v.find(L"top") != CDuiString::npos) m_uTextStyle |= DT_TOP;
    else if (v.find(L"bottom") != CDuiString::npos) m_uTextStyle |= DT_BOTTOM;
    else m_uTextStyle |= DT_VCENTER;
    Invalidate();
  } else if (is(L"endellipsis")) {
    if (ParseBool(pstrValue)) m_uTextStyle |= DT_END_ELLIPSIS;
    else m_uTextStyle &= ~DT_END_ELLIPSIS;
  } else if (is(L"wordbreak") || is(L"multiline")) {
    // Word wrapping and single-line mode are kept mutually exclusive: turning one on turns the
    // other off.
    if (ParseBool(pstrValue)) {
      m_uTextStyle &= ~DT_SINGLELINE;
      m_uTextStyle |= DT_WORDBREAK;
    } else {
      m_uTextStyle &= ~DT_WORDBREAK;
      m_uTextStyle |= DT_SINGLELINE;
    }
  } else if (is(L"font")) {
    SetFont(ParseInt(pstrValue));
  } else if (is(L"textcolor")) {
    SetTextColor(ParseColor(pstrValue));
  } else if (is(L"disabledtextcolor")) {
    SetDisabledTextColor(ParseColor(pstrValue));
  } else if (is(L"textpadding")) {
    SetTextPadding(ParseRect(pstrValue));
  } else if (is(L"showhtml")) {
    SetShowHtml(ParseBool(pstrValue));
  } else if (is(L"autocalcwidth")) {
    SetAutoCalcWidth(ParseBool(pstrValue));
  } else {
    CControlUI::SetAttribute(pstrName, pstrValue);
  }
}

// A zero colour means unset and is replaced by the manager's default, which is then stored in the
// field for later paints. The defaults are filled in even when the text is empty. Padding is
// DPI-scaled only when a manager exists, and a disabled label uses the disabled colour.
void CLabelUI::PaintText(HDC hDC) {
  if (m_dwTextColor == 0 && m_pManager) m_dwTextColor = m_pManager->GetDefaultFontColor();
  if (m_dwDisabledTextColor == 0 && m_pManager) m_dwDisabledTextColor = m_pManager->GetDefaultDisabledColor();
  if (m_sText.empty()) return;
  RECT pad = m_pManager ? m_pManager->GetDPIObj()->Scale(m_rcTextPadding) : m_rcTextPadding;
  RECT rc = DeflateRect(m_rcItem, pad);
  CRenderEngine::DrawText(hDC, m_pManager, rc, m_sText.c_str(), IsEnabled() ? m_dwTextColor : m_dwDisabledTextColor,
                          m_iFont, m_uTextStyle);
}

// ---------------- CButtonUI ----------------

CButtonUI::CButtonUI() { m_uTextStyle = DT_SINGLELINE | DT_VCENTER | DT_CENTER; }
// Sets the button's default alignment to one centred line, replacing the label's default mask.
LPCTSTR CButtonUI::GetClass() const { return L"ButtonUI"; }
LPVOID CButtonUI::GetInterface(LPCTSTR pstrName) {
  if (EqualsNoCase(pstrName, L"Button")) return this;
  return CLabelUI::GetInterface(pstrName);
}
// The button is a tab stop only when keyboard input is enabled, and it asks for a cursor only
// while enabled.
UINT CButtonUI::GetControlFlags() const {
  return (IsKeyboardEnabled() ? UIFLAG_TABSTOP : 0) | (IsEnabled() ? UIFLAG_SETCURSOR : 0);
}

// When the base refuses activation, no "click" is sent. Derived options rely on this return value
// to decide whether to change their selection.
bool CButtonUI::Activate() {
  if (!CControlUI::Activate()) return false;
  if (m_pManager) m_pManager->SendNotify(this, L"click");
  return true;
}

// The disabled-forwarding and hot-tracking helpers may consume the event first. A press inside an
// enabled button marks it pushed and captured. Moving while captured shows pushed only while the
// pointer is inside. Release clears both flags and activates only when the pointer is still
// inside, so dragging off cancels the click.
void CButtonUI::DoEvent(TEventUI& event) {
  if (ForwardMouseIfDisabled(event) || TrackHot(event)) return;
  switch (event.Type) {
    case UIEVENT_SETFOCUS:
    case UIEVENT_KILLFOCUS:
      // Focus goes straight to the base handler here, bypassing the label's override that only
      // records the flag.
      CControlUI::DoEvent(event);  // the focus shows at once (a label's does not)
      return;
    case UIEVENT_KEYDOWN:
      // Space or Return activates the button as a click would, but only while keyboard input is
      // enabled; other keys fall through to the label.
      if (IsKeyboardEnabled() && (event.chKey == VK_SPACE || event.chKey == VK_RETURN)) {
        Activate();
        return;
      }
      break;
    case UIEVENT_BUTTONDOWN:
    case UIEVENT_DBLCLICK:
      // A double-click counts as a second press, so it arms the button again rather than
      // activating it.
      if (PtInRect(m_rcItem, event.ptMouse) && IsEnabled()) SetStateBits(UISTATE_PUSHED | UISTATE_CAPTURED, true);
      return;
    case UIEVENT_MOUSEMOVE:
      if ((m_uButtonState & UISTATE_CAPTURED) != 0) SetStateBits(UISTATE_PUSHED, PtInRect(m_rcItem, event.ptMouse));
      return;
    case UIEVENT_BUTTONUP:
      if ((m_uButtonState & UISTATE_CAPTURED) != 0) {
        SetStateBits(UISTATE_PUSHED | UISTATE_CAPTURED, false);
        if (PtInRect(m_rcItem, event.ptMouse)) Activate();
      }
      return;
    case UIEVENT_SETCURSOR:
      if (m_pManager) m_pManager->SetCursor(IDC_HAND);
      return;
    default:
      break;
  }
  CLabelUI::DoEvent(event);
}

void CButtonUI::SetNormalImage(LPCTSTR s) { m_sNormalImage = s ? s : L""; Invalidate(); }
void CButtonUI::SetHotImage(LPCTSTR s) { m_sHotImage = s ? s : L""; Invalidate(); }
void CButtonUI::SetPushedImage(LPCTSTR s) { m_sPushedImage = s ? s : L""; Invalidate(); }
void CButtonUI::SetFocusedImage(LPCTSTR s) { m_sFocusedImage = s ? s : L""; Invalidate(); }
void CButtonUI::SetDisabledImage(LPCTSTR s) { m_sDisabledImage = s ? s : L""; Invalidate(); }

// With no fixed height and no auto width, the height is computed here, as the label would compute
// it, without measuring the text width. Every other case goes to the label.
SIZE CButtonUI::EstimateSize(SIZE szAvailable) {
  if (m_cxyFixed.cy == 0 && !m_bAutoCalcWidth) {
    SIZE text = CRenderEngine::GetTextSize(nullptr, m_pManager, L"Xg", m_iFont, m_uTextStyle);
    CDPI dpi;
    if (m_pManager) dpi = *m_pManager->GetDPIObj();
    return SIZE{dpi.Scale(m_cxyFixed.cx), text.cy + dpi.Scale(8)};
  }
  return CLabelUI::EstimateSize(szAvailable);
}

void CButtonUI::SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) {
  auto is = [&](LPCTSTR n) { return EqualsNoCase(pstrName, n); };
  if (is(L"normalimage")) SetNormalImage(pstrValue);
  else if (is(L"hotimage")) SetHotImage(pstrValue);
  else if (is(L"pushedimage")) SetPushedImage(pstrValue);
  else if (is(L"focusedimage")) SetFocusedImage(pstrValue);
  else if (is(L"disabledimage")) SetDisabledImage(pstrValue);
  else if (is(L"hotbkcolor")) SetHotBkColor(ParseColor(pstrValue));
  else if (is(L"pushedbkcolor")) SetPushedBkColor(ParseColor(pstrValue));
  else if (is(L"hottextcolor")) SetHotTextColor(ParseColor(pstrValue));
  else if (is(L"pushedtextcolor")) SetPushedTextColor(ParseColor(pstrValue));
  else if (is(L"focusedtextcolor")) SetFocusedTextColor(ParseColor(pstrValue));
  else CLabelUI::SetAttribute(pstrName, pstrValue);
}

// State bits are refreshed before a colour is chosen. Priority is pushed, then hot, then focused,
// and each applies only when its colour is nonzero. Being disabled overrides all of them with the
// disabled colour.
void CButtonUI::PaintText(HDC hDC) {
  RefreshStateBits();
  if (m_dwTextColor == 0 && m_pManager) m_dwTextColor = m_pManager->GetDefaultFontColor();
  if (m_dwDisabledTextColor == 0 && m_pManager) m_dwDisabledTextColor = m_pManager->GetDefaultDisabledColor();
  if (m_sText.empty()) return;
  DWORD color = m_dwTextColor;
  if ((m_uButtonState & UISTATE_PUSHED) && m_dwPushedTextColor) color = m_dwPushedTextColor;
  else if ((m_uButtonState & UISTATE_HOT) && m_dwHotTextColor) color = m_dwHotTextColor;
  else if ((m_uButtonState & UISTATE_FOCUSED) && m_dwFocusedTextColor) color = m_dwFocusedTextColor;
  if (!IsEnabled()) color = m_dwDisabledTextColor;
  RECT pad = m_pManager ? m_pManager->GetDPIObj()->Scale(m_rcTextPadding) : m_rcTextPadding;
  RECT rc = DeflateRect(m_rcItem, pad);
  CRenderEngine::DrawText(hDC, m_pManager, rc, m_sText.c_str(), color, m_iFont, m_uTextStyle);
}

// Each state tries its own image first, and DrawImage's result decides whether to stop. A pushed
// button falls back to the pushed colour, then the hot image. A hot button falls back to the hot
// colour, drawn rounded when the border is rounded. Every miss, including a disabled button with
// no disabled image, ends at the normal image.
void CButtonUI::PaintStatusImage(HDC hDC) {
  RefreshStateBits();
  if ((m_uButtonState & UISTATE_DISABLED) != 0) {
    if (DrawImage(hDC, m_sDisabledImage)) return;
  } else if ((m_uButtonState & UISTATE_PUSHED) != 0) {
    if (DrawImage(hDC, m_sPushedImage)) return;
    if (m_dwPushedBkColor) {
      CRenderEngine::DrawColor(hDC, m_rcItem, m_dwPushedBkColor);
      return;
    }
    if (DrawImage(hDC, m_sHotImage)) return;
  } else if ((m_uButtonState & UISTATE_HOT) != 0) {
    if (DrawImage(hDC, m_sHotImage)) return;
    if (m_dwHotBkColor) {
      bool round = m_cxyBorderRound.cx > 0 || m_cxyBorderRound.cy > 0;
      if (round)
        CRenderEngine::DrawRoundColor(hDC, m_rcItem, m_cxyBorderRound.cx, m_cxyBorderRound.cy, m_dwHotBkColor);
      else
        CRenderEngine::DrawColor(hDC, m_rcItem, m_dwHotBkColor);
      return;
    }
  } else if ((m_uButtonState & UISTATE_FOCUSED) != 0) {
    if (DrawImage(hDC, m_sFocusedImage)) return;
  }
  DrawImage(hDC, m_sNormalImage);
}

// ---------------- COptionUI ----------------

COptionUI::~COptionUI() {
  // Leaves the manager's group on destruction, so the group does not keep this option after it is
  // destroyed.
  if (!m_sGroupName.empty() && m_pManager) m_pManager->RemoveOptionGroup(m_sGroupName.c_str(), this);
}

LPCTSTR COptionUI::GetClass() const { return L"OptionUI"; }
LPVOID COptionUI::GetInterface(LPCTSTR pstrName) {
  if (EqualsNoCase(pstrName, L"Option")) return this;
  return CButtonUI::GetInterface(pstrName);
}

// The base runs first so m_pManager is set. The option joins its group only when bInit is true; a
// group name set before the manager arrived is registered here.
void COptionUI::SetManager(CPaintManagerUI* pManager, CControlUI* pParent, bool bInit) {
  CControlUI::SetManager(pManager, pParent, bInit);
  if (bInit && !m_sGroupName.empty() && m_pManager) m_pManager->AddOptionGroup(m_sGroupName.c_str(), this);
}

// Moves the option from its old group to the new one. The selected flag is then inverted so that
// Selected(sel, false) gets past its equality check. For example, an already selected option moved
// into group "g" clears every other member of "g", and sends no notification.
void COptionUI::SetGroup(LPCTSTR pStrGroupName) {
  CDuiString name = pStrGroupName ? pStrGroupName : L"";
  if (name == m_sGroupName) return;
  if (!m_sGroupName.empty() && m_pManager) m_pManager->RemoveOptionGroup(m_sGroupName.c_str(), this);
  m_sGroupName = name;
  if (!m_sGroupName.empty() && m_pManager) m_pManager->AddOptionGroup(m_sGroupName.c_str(), this);
  bool sel = m_bSelected;
  m_bSelected = !sel;
  Selected(sel, false);
}

// Equal state returns at once, which stops the peers' recursive calls from looping. Within a
// group, only selecting sends "selectchanged", so peers unselected here send none. An ungrouped
// option notifies in both directions. Nothing is sent without a manager.
void COptionUI::Selected(bool bSelected, bool bTriggerEvent) {
  if (m_bSelected == bSelected) return;
  m_bSelected = bSelected;
  if (m_bSelected) m_uButtonState |= UISTATE_SELECTED;
  else m_uButtonState &= ~UISTATE_SELECTED;
  if (m_pManager) {
    if (!m_sGroupName.empty()) {
      if (m_bSelected) {
        if (auto* group = m_pManager->GetOptionGroup(m_sGroupName.c_str())) {
          // The loop walks a copy of the member list, so changes to the group during the loop do
          // not affect it.
          std::vector<CControlUI*> members = *group;
          for (CControlUI* c : members) {
            // Any member that answers "Option" is treated as one, including check boxes, whose
            // interface chain reaches it.
            auto* o = static_cast<COptionUI*>(c->GetInterface(L"Option"));
            if (o && o != this) o->Selected(false, bTriggerEvent);
          }
        }
        if (bTriggerEvent) m_pManager->SendNotify(this, L"selectchanged", m_bSelected ? 1 : 0, 0);
      }
    } else if (bTriggerEvent) {
      m_pManager->SendNotify(this, L"selectchanged", m_bSelected ? 1 : 0, 0);
    }
  }
  Invalidate();
}

// The "click" notification from the button is sent before the selection changes. A grouped option
// always selects, so clicking a selected option leaves it selected; an ungrouped one toggles.
bool COptionUI::Activate() {
  if (!CButtonUI::Activate()) return false;
  if (!m_sGroupName.empty()) Selected(true);
  else Selected(!m_bSelected);
  return true;
}

void COptionUI::SetEnabled(bool bEnable) {
  CControlUI::SetEnabled(bEnable);
  // Disabling drops every state bit except SELECTED, so a hot or captured state cannot survive
  // while the option is disabled.
  if (!IsEnabled()) m_uButtonState = m_bSelected ? UISTATE_SELECTED : 0;
}

SIZE COptionUI::EstimateSize(SIZE szAvailable) { return CButtonUI::EstimateSize(szAvailable); }

// The "selected" attribute calls Selected with notifications on, so it can unselect group peers
// and send "selectchanged" while attributes are applied. "selectedhotimage" is stored directly,
// with no repaint.
void COptionUI::SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) {
  auto is = [&](LPCTSTR n) { return EqualsNoCase(pstrName, n); };
  if (is(L"group")) SetGroup(pstrValue);
  else if (is(L"selected")) Selected(ParseBool(pstrValue));
  else if (is(L"selectedimage")) SetSelectedImage(pstrValue);
  else if (is(L"selectedhotimage")) m_sSelectedHotImage = pstrValue;
  else if (is(L"selectedbkcolor")) SetSelectedBkColor(ParseColor(pstrValue));
  else if (is(L"selectedtextcolor")) SetSelectedTextColor(ParseColor(pstrValue));
  else if (is(L"foreimage")) SetForeImage(pstrValue);
  else CButtonUI::SetAttribute(pstrName, pstrValue);
}

// A selected option tries its selected-hot image while hot, then the selected image, then the
// selected background colour. Only then does it fall back to the button's per-state drawing. The
// fore image is drawn on top in every case.
void COptionUI::PaintStatusImage(HDC hDC) {
  if (m_bSelected) {
    m_uButtonState |= UISTATE_SELECTED;
    // DISABLED is added here so the button fallback picks the disabled image for a selected,
    // disabled option.
    if (!IsEnabled()) m_uButtonState |= UISTATE_DISABLED;
    bool drawn = false;
    if ((m_uButtonState & UISTATE_HOT) != 0 && !m_sSelectedHotImage.empty()) drawn = DrawImage(hDC, m_sSelectedHotImage);
    if (!drawn && !m_sSelectedImage.empty()) drawn = DrawImage(hDC, m_sSelectedImage);
    if (!drawn && m_dwSelectedBkColor != 0) {
      CRenderEngine::DrawColor(hDC, m_rcItem, m_dwSelectedBkColor);
      drawn = true;
    }
    if (!drawn) CButtonUI::PaintStatusImage(hDC);
  } else {
    m_uButtonState &= ~UISTATE_SELECTED;
    CButtonUI::PaintStatusImage(hDC);
  }
  if (!m_sForeImage.empty()) DrawImage(hDC, m_sForeImage);
}

void COptionUI::PaintText(HDC hDC) {
  // For an enabled, selected option, the selected colour temporarily stands in as the normal text
  // colour, and the hot colour is zeroed. Both are restored afterwards, so pushed and focused
  // colours still take precedence over the selected one.
  if (m_bSelected && m_dwSelectedTextColor != 0 && IsEnabled()) {
    DWORD old = m_dwTextColor;
    DWORD oldHot = m_dwHotTextColor;
    m_dwTextColor = m_dwSelectedTextColor;
    m_dwHotTextColor = 0;
    CButtonUI::PaintText(hDC);
    m_dwTextColor = old;
    m_dwHotTextColor = oldHot;
    return;
  }
  CButtonUI::PaintText(hDC);
}

LPCTSTR CCheckBoxUI::GetClass() const { return L"CheckBoxUI"; }
LPVOID CCheckBoxUI::GetInterface(LPCTSTR pstrName) {
  if (EqualsNoCase(pstrName, L"CheckBox")) return this;
  return COptionUI::GetInterface(pstrName);
}

// ---------------- CProgressUI ----------------

CProgressUI::CProgressUI() { m_uTextStyle = DT_SINGLELINE | DT_CENTER | DT_VCENTER; }
// Sets the progress text's default to one line centred both ways.
LPCTSTR CProgressUI::GetClass() const { return L"ProgressUI"; }
LPVOID CProgressUI::GetInterface(LPCTSTR pstrName) {
  if (EqualsNoCase(pstrName, L"Progress")) return this;
  return CLabelUI::GetInterface(pstrName);
}
void CProgressUI::SetHorizontal(bool b) {
  if (m_bHorizontal == b) return;
  m_bHorizontal = b;
  Invalidate();
}
void CProgressUI::SetMinValue(int n) {
  m_nMin = n;
  Invalidate();
}
void CProgressUI::SetMaxValue(int n) {
  m_nMax = n;
  Invalidate();
}
// An unchanged value returns early. Otherwise the text is refreshed before the repaint. The value
// is not clamped here; painting clamps it.
void CProgressUI::SetValue(int n) {
  if (n == m_nValue) return;
  m_nValue = n;
  UpdateText();
  Invalidate();
}
void CProgressUI::SetForeImage(LPCTSTR s) {
  m_sForeImage = s ? s : L"";
  Invalidate();
}
// Turning text off leaves the last shown text in place; only turning it on rewrites it.
void CProgressUI::SetShowText(bool b) {
  m_bShowText = b;
  UpdateText();
}
void CProgressUI::UpdateText() {
  // Goes through SetText, so each new value also reaches the label-text observer and is skipped
  // when the number is unchanged.
  if (m_bShowText) SetText(std::to_wstring(m_nValue).c_str());
}

void CProgressUI::SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) {
  auto is = [&](LPCTSTR n) { return EqualsNoCase(pstrName, n); };
  if (is(L"foreimage")) SetForeImage(pstrValue);
  else if (is(L"forecolor")) SetForeColor(ParseColor(pstrValue));
  else if (is(L"hor")) SetHorizontal(ParseBool(pstrValue));
  else if (is(L"min")) SetMinValue(ParseInt(pstrValue));
  else if (is(L"max")) SetMaxValue(ParseInt(pstrValue));
  else if (is(L"value")) SetValue(ParseInt(pstrValue));
  else if (is(L"showtext")) SetShowText(ParseBool(pstrValue));
  else CLabelUI::SetAttribute(pstrName, pstrValue);
}

// When max is not above min, max is permanently set to min+1, saturating, so std::clamp below gets
// a valid range. For example, with min 0, max 200, value 50 and a width of 300, part is 0.25 and
// the first 75 px from the left are filled. A vertical bar of height 100 fills from top 75 down to
// the bottom.
void CProgressUI::PaintStatusImage(HDC hDC) {
  if (m_nMax <= m_nMin) m_nMax = SaturatingAdd(m_nMin, 1);
  int value = std::clamp(m_nValue, m_nMin, m_nMax);
  RECT rc;
  int w = RectWidth(m_rcItem), h = RectHeight(m_rcItem);
  // Over the whole int range the products need more than 64 bits.
  const long double part = static_cast<long double>(static_cast<long long>(value) - m_nMin) /
                           std::max(1LL, static_cast<long long>(m_nMax) - m_nMin);
  if (m_bHorizontal) {
    rc = RECT{0, 0, static_cast<int>(part * w), h};
  } else {
    int top = h - static_cast<int>(part * h);
    rc = RECT{0, top, w, h};
  }
  // The fill is computed relative to the item and is moved into window coordinates only after an
  // empty fill has been ruled out.
  if (IsRectEmpty(rc)) return;
  RECT abs = rc;
  OffsetRect(&abs, m_rcItem.left, m_rcItem.top);
  if (m_dwForeColor != 0) {
    bool round = m_cxyBorderRound.cx > 0 || m_cxyBorderRound.cy > 0;
    if (round) CRenderEngine::DrawRoundColor(hDC, abs, m_cxyBorderRound.cx, m_cxyBorderRound.cy, m_dwForeColor);
    else CRenderEngine::DrawColor(hDC, abs, m_dwForeColor);
  }
  if (!m_sForeImage.empty()) {
    // The image is drawn over the whole bar and clipped to the filled part.
    RECT saved = m_rcPaint;
    // Narrowing m_rcPaint for the duration of DrawImage clips the image. The saved rectangle is
    // restored afterwards so later painting is not clipped.
    IntersectRect(&m_rcPaint, m_rcPaint, abs);
    DrawImage(hDC, m_sForeImage);
    m_rcPaint = saved;
  }
}

// ---------------- CSliderUI ----------------

CSliderUI::CSliderUI() {
  // The thumb defaults to 10x10 in unscaled units; the text is centred but has no vertical flag
  // set.
  m_uTextStyle = DT_SINGLELINE | DT_CENTER;
  m_szThumb = SIZE{10, 10};
}
LPCTSTR CSliderUI::GetClass() const { return L"SliderUI"; }
LPVOID CSliderUI::GetInterface(LPCTSTR pstrName) {
  if (EqualsNoCase(pstrName, L"Slider")) return this;
  return CProgressUI::GetInterface(pstrName);
}
// A slider is never a tab stop and asks for a cursor only while enabled.
UINT CSliderUI::GetControlFlags() const { return IsEnabled() ? UIFLAG_SETCURSOR : 0; }

// The thumb travels along the track length minus its own size, in proportion to the clamped value.
// For example, with an item from 0 to 110, a thumb of 10 and a value of 50 out of 0–100, the track
// is 100, so left is 50 and the thumb spans 50–60. Across the track it is centred. A vertical
// slider puts max at the top.
RECT CSliderUI::GetThumbRect() const {
  CDPI dpi;
  if (m_pManager) dpi = *m_pManager->GetDPIObj();
  SIZE t = dpi.Scale(m_szThumb);
  const long long range = std::max(1LL, static_cast<long long>(m_nMax) - m_nMin);
  const long long along = static_cast<long long>(std::clamp(m_nValue, m_nMin, m_nMax)) - m_nMin;
  const RECT& rc = m_rcItem;
  auto at = [&](long long track) { return static_cast<long long>(static_cast<long double>(track) * along / range); };
  if (m_bHorizontal) {
    int left = ClampToInt(rc.left + at(static_cast<long long>(rc.right) - rc.left - t.cx));
    int top = ClampToInt((static_cast<long long>(rc.bottom) + rc.top - t.cy) / 2);
    return RECT{left, top, SaturatingAdd(left, t.cx), SaturatingAdd(top, t.cy)};
  }
  int left = ClampToInt((static_cast<long long>(rc.right) + rc.left - t.cx) / 2);
  int top = ClampToInt(static_cast<long long>(rc.bottom) - t.cy - at(static_cast<long long>(rc.bottom) - rc.top - t.cy));
  return RECT{left, top, SaturatingAdd(left, t.cx), SaturatingAdd(top, t.cy)};
}

// Inverts GetThumbRect, measuring from the thumb's centre. Points within half a thumb of either
// end snap to that end. With the example above, x = 55 gives along 50, track 100, value 50. A
// vertical slider has min at the bottom.
int CSliderUI::ValueFromPoint(POINT pt) const {
  CDPI dpi;
  if (m_pManager) dpi = *m_pManager->GetDPIObj();
  SIZE t = dpi.Scale(m_szThumb);
  const RECT& rc = m_rcItem;
  const long long range = static_cast<long long>(m_nMax) - m_nMin;
  auto valueAt = [&](long long along, long long track) {
    return ClampToInt(m_nMin + static_cast<long long>(static_cast<long double>(range) * along / std::max(1LL, track)));
  };
  if (m_bHorizontal) {
    int h = t.cx / 2;
    if (pt.x >= SaturatingSub(rc.right, h)) return m_nMax;
    if (pt.x <= SaturatingAdd(rc.left, h)) return m_nMin;
    return valueAt(static_cast<long long>(pt.x) - rc.left - h, static_cast<long long>(rc.right) - rc.left - t.cx);
  }
  int h = t.cy / 2;
  if (pt.y >= SaturatingSub(rc.bottom, h)) return m_nMin;
  if (pt.y <= SaturatingAdd(rc.top, h)) return m_nMax;
  return valueAt(static_cast<long long>(rc.bottom) - h - pt.y, static_cast<long long>(rc.bottom) - rc.top - t.cy);
}

void CSliderUI::DoEvent(TEventUI& event) {
  if (ForwardMouseIfDisabled(event)) return;
  switch (event.Type) {
    case UIEVENT_BUTTONDOWN:
    case UIEVENT_DBLCLICK:
      if (IsEnabled()) {
        m_uButtonState |= UISTATE_CAPTURED;
        // Pressing off the thumb jumps the value to the pointer at once without notifying.
        // Pressing on the thumb keeps the value, so the drag starts from where it was.
        if (!PtInRect(GetThumbRect(), event.ptMouse)) {
          m_nValue = ValueFromPoint(event.ptMouse);
          UpdateText();
        }
        Invalidate();
      }
      return;
    case UIEVENT_BUTTONUP:
    case UIEVENT_RBUTTONUP:
      if ((m_uButtonState & UISTATE_CAPTURED) != 0) {
        m_uButtonState &= ~UISTATE_CAPTURED;
        // Release recomputes the value from the pointer and accepts it only inside [min, max]. It
        // sends "valuechanged" even when the value is unchanged.
        int v = ValueFromPoint(event.ptMouse);
        if (v >= m_nMin && v <= m_nMax) {
          m_nValue = v;
          UpdateText();
          if (m_pManager) m_pManager->SendNotify(this, L"valuechanged");
        }
        Invalidate();
      }
      return;
    case UIEVENT_MOUSEMOVE:
      if ((m_uButtonState & UISTATE_CAPTURED) != 0) {
        // Values set while dragging are clamped and bypass SetValue. "movevaluechanged" is sent
        // only when sending during moves is enabled.
        m_nValue = std::clamp(ValueFromPoint(event.ptMouse), m_nMin, m_nMax);
        UpdateText();
        if (m_bSendMove && m_pManager) m_pManager->SendNotify(this, L"movevaluechanged");
        Invalidate();
      } else {
        // Without capture, the slider is hot only while the pointer is over the thumb, which is
        // also why MOUSEENTER is ignored below.
        SetStateBits(UISTATE_HOT, IsEnabled() && PtInRect(GetThumbRect(), event.ptMouse));
      }
      return;
    case UIEVENT_SCROLLWHEEL:
      if (IsEnabled()) {
        // A wParam of 1 subtracts the step and any other value adds it, both saturating and then
        // clamped. A notification and a repaint happen only when the value actually moves.
        int v = std::clamp(SaturatingAdd(m_nValue, event.wParam == 1 ? SaturatingSub(0, m_nStep) : m_nStep), m_nMin,
                           m_nMax);
        if (v != m_nValue) {
          m_nValue = v;
          UpdateText();
          if (m_pManager) m_pManager->SendNotify(this, L"valuechanged");
          Invalidate();
        }
      }
      return;
    case UIEVENT_MOUSELEAVE:
      SetStateBits(UISTATE_HOT, false);
      return;
    case UIEVENT_MOUSEENTER:
      return;  // hot only over the thumb (mouse move)
    case UIEVENT_SETCURSOR:
      if (m_pManager) m_pManager->SetCursor(IDC_HAND);
      return;
    default:
      break;
  }
  CProgressUI::DoEvent(event);
}

void CSliderUI::SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) {
  auto is = [&](LPCTSTR n) { return EqualsNoCase(pstrName, n); };
  // Thumb images and the colour are stored without a repaint.
  if (is(L"thumbimage")) m_sThumbImage = pstrValue;
  else if (is(L"thumbhotimage")) m_sThumbHotImage = pstrValue;
  else if (is(L"thumbpushedimage")) m_sThumbPushedImage = pstrValue;
  else if (is(L"thumbdisabledimage")) m_sThumbDisabledImage = pstrValue;
  else if (is(L"thumbcolor")) m_dwThumbColor = ParseColor(pstrValue);
  else if (is(L"thumbsize")) SetThumbSize(ParseSize(pstrValue));
  else if (is(L"step")) SetChangeStep(ParseInt(pstrValue));
  else if (is(L"sendmove")) SetCanSendMove(ParseBool(pstrValue));
  else CProgressUI::SetAttribute(pstrName, pstrValue);
}

// The bar is drawn first, then the thumb over it. The thumb image is chosen by priority: disabled,
// then captured, then hot, then normal, skipping any that is empty. If no image draws, a rectangle
// in the thumb colour is drawn with corner radii equal to the thumb's own size.
void CSliderUI::PaintStatusImage(HDC hDC) {
  CProgressUI::PaintStatusImage(hDC);
  RECT thumb = GetThumbRect();
  const CDuiString* img = &m_sThumbImage;
  if (!IsEnabled() && !m_sThumbDisabledImage.empty()) img = &m_sThumbDisabledImage;
  else if ((m_uButtonState & UISTATE_CAPTURED) && !m_sThumbPushedImage.empty()) img = &m_sThumbPushedImage;
  else if ((m_uButtonState & UISTATE_HOT) && !m_sThumbHotImage.empty()) img = &m_sThumbHotImage;
  if (!img->empty() && CRenderEngine::DrawImageString(hDC, m_pManager, thumb, m_rcPaint, img->c_str())) return;
  CRenderEngine::DrawRoundColor(hDC, thumb, thumb.right - thumb.left, thumb.bottom - thumb.top, m_dwThumbColor);
}

}  // namespace DuiLib
