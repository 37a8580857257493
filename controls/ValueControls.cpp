/*
 * Provides four linked controls for editing one number. A value edit holds an edit between minus
 * and plus buttons and reports its number to the nearest ancestor of a receiver class. A slider
 * reports drags and releases to its enclosing module. A module pairs a slider with a value edit,
 * keeps the two in step and reports changes upward. A titled module puts a label over a module and
 * relays its changes. Reports travel as custom events whose wParam carries the number: an edit
 * change goes to the module, then the titled module, then a page, while a slider release goes from
 * the module straight to a page.
 */
#include "controls/ValueControls.h"

#include "controls/CustomEvents.h"

#include <string>

using namespace DuiLib;

namespace {

// The classes that take a value edit's reports, and the pages above a module.
const std::initializer_list<LPCTSTR> kValueEditReceivers = {L"CCst_ValAdjModual_UI", L"CCst_LayerKeyPage_UI",
                                                            L"CCst_LayerHuePage_UI"};
const std::initializer_list<LPCTSTR> kPages = {L"CCst_SetLayerPage_UI", L"CCst_InputSetPage_UI",
                                               L"CCst_LayerCropPage_UI"};

struct Look {
  CControlUI* part;
  LPCTSTR name;
  LPCTSTR value;
};
// The pairs are applied in the order listed, each through the part's own SetAttribute.
void ApplyLooks(std::initializer_list<Look> looks) {
  for (const Look& look : looks) look.part->SetAttribute(look.name, look.value);
}

// The int goes through intptr_t so a negative value survives the round trip: AsWParam(-3) read
// back by FromWParam gives -3.
WPARAM AsWParam(int value) { return static_cast<WPARAM>(static_cast<std::intptr_t>(value)); }
int FromWParam(WPARAM wParam) { return static_cast<int>(static_cast<std::intptr_t>(wParam)); }

}  // namespace

// ---------------- CCst_ValueEdit_UI ----------------

CCst_ValueEdit_UI::CCst_ValueEdit_UI()
    : m_pInnerRow(m_parts.Make<CCst_HorizontalLayoutUI>()),
      m_pEdit(m_parts.Make<CCst_Edit_UI>()),
      m_pMinus(m_parts.Make<CCst_ButtonUI>()),
      m_pPlus(m_parts.Make<CCst_ButtonUI>()) {}

LPCTSTR CCst_ValueEdit_UI::GetClass() const { return L"CCst_ValueEdit_UI"; }

LPVOID CCst_ValueEdit_UI::GetInterface(LPCTSTR pstrName) {
  if (EqualsNoCase(pstrName, L"Cst_ValueEdit")) return this;
  return CHorizontalLayoutUI::GetInterface(pstrName);
}

void CCst_ValueEdit_UI::DoInit() {
  // The parts are nested here rather than in the constructor: the inner row goes into this
  // control, then the edit, minus and plus go into the row in that order.
  m_parts.Placed(m_pInnerRow, Add(m_pInnerRow));
  for (CControlUI* part : {static_cast<CControlUI*>(m_pEdit), static_cast<CControlUI*>(m_pMinus),
                           static_cast<CControlUI*>(m_pPlus)})
    m_parts.Placed(part, m_pInnerRow->Add(part));
  // Each part's events are routed into DoEvent, which is how button releases and edit commits
  // reach this control.
  for (CControlUI* part : {static_cast<CControlUI*>(m_pEdit), static_cast<CControlUI*>(m_pMinus),
                           static_cast<CControlUI*>(m_pPlus)})
    part->OnEvent += MakeDelegate(this, &CCst_ValueEdit_UI::OnChildEvent);
  // The buttons get the names "bt_minus" and "bt_plus" here, and DoEvent picks the step by those
  // names.
  ApplyLooks({
      {this, L"inset", L"0,0,0,0"},
      {this, L"height", L"230"},
      {m_pInnerRow, L"childpadding", L"5"},
      {m_pEdit, L"name", L"val_edit"},
      {m_pEdit, L"edit_tx_or_val", L"1"},
      {m_pEdit, L"bkcolor", L"#FF333333"},
      {m_pEdit, L"textcolor", L"#FFFFFFFF"},
      {m_pEdit, L"bordercolor", L"#FFFFFFFF"},
      {m_pEdit, L"borderround", L"2,2"},
      {m_pEdit, L"bordersize", L"1"},
      {m_pEdit, L"nativebkcolor", L"#FF333333"},
      {m_pEdit, L"font", L"5"},
      {m_pMinus, L"name", L"bt_minus"},
      {m_pMinus, L"bkcolor", L"#FFAAAAAA"},
      {m_pMinus, L"width", L"30"},
      {m_pMinus, L"normalimage", L"file='skin/res/bt_minus_n.png' "},
      {m_pMinus, L"pushedimage", L"file='skin/res/bt_minus_p.png' "},
      {m_pPlus, L"name", L"bt_plus"},
      {m_pPlus, L"bkcolor", L"#FFAAAAAA"},
      {m_pPlus, L"width", L"30"},
      {m_pPlus, L"normalimage", L"file='skin/res/bt_plus_n.png' "},
      {m_pPlus, L"pushedimage", L"file='skin/res/bt_plus_p.png' "},
  });
}

bool CCst_ValueEdit_UI::OnChildEvent(void* param) {
  DoEvent(*static_cast<TEventUI*>(param));
  return true;  // the part handles the event as well
}

void CCst_ValueEdit_UI::ShowValue(int value) {
  // A value outside the edit's range is dropped, and the old text stays.
  if (value >= m_pEdit->GetMinNum() && value <= m_pEdit->GetMaxNum()) m_pEdit->SetText(std::to_wstring(value).c_str());
}

void CCst_ValueEdit_UI::Report() {
  // The number is read back from the edit, so any clamping the edit applied is reflected in the
  // report.
  SendCustomEvent(FindAncestorOfClass(this, kValueEditReceivers), CSTEVENT_VALUEEDIT_CHANGED, this,
                  AsWParam(m_pEdit->GetNumber()));
}

void CCst_ValueEdit_UI::DoEvent(TEventUI& event) {
  if (event.Type == UIEVENT_BUTTONUP) {
    CDuiString sender = event.pSender ? event.pSender->GetName() : CDuiString();
    // Minus gives -1, plus gives +1, and any other sender gives 0.
    int step = sender == L"bt_minus" ? -1 : sender == L"bt_plus" ? 1 : 0;
    if (step != 0) {
      // SaturatingAdd keeps the step from overflowing int before the new text is clamped.
      m_pEdit->SetText(std::to_wstring(SaturatingAdd(m_pEdit->GetNumber(), step)).c_str());
      m_pEdit->ClampValueText();
    }
    // Every button release reports, even one from the edit itself with no step.
    Report();
  } else if (event.Type == CSTEVENT_EDIT_COMMIT) {
    Report();  // the value is read from the edit, not taken from the event
  } else if (event.Type == CSTEVENT_EDIT_RETURN_FWD) {
    SetFocus();  // the edit loses the focus, clamps and commits
  }
  // The wheel is handled as by a plain control, skipping the layout's own scrolling.
  if (event.Type == UIEVENT_SCROLLWHEEL) CControlUI::DoEvent(event);
  else CHorizontalLayoutUI::DoEvent(event);
}

// ---------------- CCst_Slider_UI ----------------

LPCTSTR CCst_Slider_UI::GetClass() const { return L"CCst_Slider_UI"; }

LPVOID CCst_Slider_UI::GetInterface(LPCTSTR pstrName) {
  if (EqualsNoCase(pstrName, L"Cst_Slider")) return this;
  return CSliderUI::GetInterface(pstrName);
}

void CCst_Slider_UI::DoInit() {}

// The module is looked up once and kept. While none is found, the lookup repeats on each call.
CControlUI* CCst_Slider_UI::Module() {
  if (!m_pModule) m_pModule = FindAncestorOfClass(this, {L"CCst_ValAdjModual_UI"});
  return m_pModule;
}

void CCst_Slider_UI::DoEvent(TEventUI& event) {
  switch (event.Type) {
    case UIEVENT_BUTTONDOWN:
    case UIEVENT_SETCURSOR:
      // Presses and cursor changes keep the stock slider behaviour.
      CSliderUI::DoEvent(event);
      return;
    case UIEVENT_SCROLLWHEEL:
      // Looked up each time: the slider itself never moves with the wheel.
      if (CControlUI* module = FindAncestorOfClass(this, {L"CCst_ValAdjModual_UI"})) module->DoEvent(event);
      return;
    case UIEVENT_MOUSEMOVE:
      // Only a drag, with the capture set, moves the value; m_nValue follows the mouse on every
      // move.
      if (m_uButtonState & UISTATE_CAPTURED) {
        m_nValue = ValueFromPoint(event.ptMouse);
        if (m_bSendMove) {
          UpdateText();
          if (m_pManager) m_pManager->SendNotify(this, L"movevaluechanged");
        }
        Invalidate();
        // The module takes no part in a drag: it hands this on unhandled.
        SendCustomEvent(Module(), CSTEVENT_EDIT_COMMIT, this, AsWParam(m_nValue));
      }
      // The thumb turns hot whenever the slider is enabled and the mouse is over the thumb,
      // whether captured or not.
      SetStateBits(UISTATE_HOT, IsEnabled() && PtInRect(GetThumbRect(), event.ptMouse));
      return;
    case UIEVENT_BUTTONUP:
    case UIEVENT_RBUTTONUP: {
      // A disabled slider leaves the release to the stock handling.
      if (!IsEnabled()) break;
      SetStateBits(UISTATE_CAPTURED, false);
      int v = ValueFromPoint(event.ptMouse);
      // A point that maps outside min to max keeps m_nValue, which a drag may already have moved.
      // The module is told in both cases.
      if (v >= m_nMin && v <= m_nMax) {
        m_nValue = v;
        if (m_pManager) m_pManager->SendNotify(this, L"valuechanged");
        Invalidate();
      }
      UpdateText();
      // This is sent on every release, even when the value is unchanged.
      SendCustomEvent(Module(), CSTEVENT_SLIDER_CHANGED, this, AsWParam(m_nValue));
      return;
    }
    default:
      break;
  }
  CSliderUI::DoEvent(event);
}

// ---------------- CCst_ValAdjModual_UI ----------------

CCst_ValAdjModual_UI::CCst_ValAdjModual_UI()
    : m_pRow(m_parts.Make<CCst_HorizontalLayoutUI>()),
      m_pSliderColumn(m_parts.Make<CCst_VerticalLayoutUI>()),
      m_pTopSpace(m_parts.Make<CCst_VerticalLayoutUI>()),
      m_pSlider(m_parts.Make<CCst_Slider_UI>()),
      m_pBottomSpace(m_parts.Make<CCst_VerticalLayoutUI>()),
      m_pValueEdit(m_parts.Make<CCst_ValueEdit_UI>()) {
  // The slider and the edit get the same limits, so a value from one is accepted by the other.
  SetSliderLimit(true, kMaxValue);
  SetSliderLimit(false, kMinValue);
  m_pValueEdit->GetEdit()->SetMaxNum(kMaxValue);
  m_pValueEdit->GetEdit()->SetMinNum(kMinValue);
}

void CCst_ValAdjModual_UI::SetSliderLimit(bool bMax, int value) {
  if (bMax) m_pSlider->SetMaxValue(value);
  else m_pSlider->SetMinValue(value);
  // With min equal to max, the slider takes no mouse input; each limit change re-checks this.
  m_pSlider->SetMouseEnabled(m_pSlider->GetMaxValue() != m_pSlider->GetMinValue());
}

LPCTSTR CCst_ValAdjModual_UI::GetClass() const { return L"CCst_ValAdjModual_UI"; }

LPVOID CCst_ValAdjModual_UI::GetInterface(LPCTSTR pstrName) {
  if (EqualsNoCase(pstrName, L"Cst_ValAdjModual")) return this;
  return CHorizontalLayoutUI::GetInterface(pstrName);
}

void CCst_ValAdjModual_UI::DoInit() {
  m_parts.Placed(m_pRow, Add(m_pRow));
  m_parts.Placed(m_pSliderColumn, m_pRow->Add(m_pSliderColumn));
  for (CControlUI* part : {static_cast<CControlUI*>(m_pTopSpace), static_cast<CControlUI*>(m_pSlider),
                           static_cast<CControlUI*>(m_pBottomSpace)})
    m_parts.Placed(part, m_pSliderColumn->Add(part));
  m_parts.Placed(m_pValueEdit, m_pRow->Add(m_pValueEdit));
  // The value edit has applied its own looks by now (it was initialised when added).
  SetFixedHeight(m_pValueEdit->GetFixedHeight());
  ApplyLooks({
      {this, L"inset", L"8,0,8,0"},
      {this, L"bkcolor", L"#FF333333"},
      {this, L"bordercolor", L"#FFAA5555"},
      {this, L"bordersize", L"0"},
  });
  // The slider is 110 by 14 pixels; its height matches the 14-pixel thumb.
  m_pSlider->SetFixedWidth(110);
  m_pSlider->SetFixedHeight(14);
  ApplyLooks({
      {m_pSlider, L"bkimage", L"file='skin/res/slider_gray.png' corner = '4,0,4,0'"},
      {m_pSlider, L"foreimage", L"file='skin/res/slider_blue_2.png' corner = '4,0,0,0''"},
      {m_pSlider, L"thumbimage", L"file='skin/res/thumb_n.png'"},
      {m_pSlider, L"thumbhotimage", L"file='skin/res/thumb_p.png'"},
      {m_pSlider, L"thumbpushedimage", L"file='skin/res/thumb_p.png'"},
      {m_pSlider, L"thumbdisabledimage", L"file='skin/res/thumb_dis.png'"},
      {m_pSlider, L"thumbsize", L"14,14"},
      {m_pSlider, L"value", L"0"},
  });
}

void CCst_ValAdjModual_UI::DoEvent(TEventUI& event) {
  switch (event.Type) {
    case CSTEVENT_SLIDER_CHANGED:
      // On a slider release, the edit shows the value and a page ancestor is told directly.
      m_nValue = FromWParam(event.wParam);
      m_pValueEdit->ShowValue(m_nValue);
      SendCustomEvent(FindAncestorOfClass(this, kPages), CSTEVENT_MODULE_CHANGED, this);
      return;
    case CSTEVENT_VALUEEDIT_CHANGED: {
      int v = FromWParam(event.wParam);
      // Only a number the slider does not already hold moves the slider and is reported. The
      // report goes to the titled-module ancestor, which relays it to a page.
      if (v != m_pSlider->GetValue()) {
        m_pSlider->SetValue(v);
        SendCustomEvent(FindAncestorOfClass(this, {L"CCst_TxVAM_UI"}), CSTEVENT_MODULE_CHANGED, this);
      }
      return;
    }
    case CSTEVENT_MODULE_SET_VALUE:
      // Sets the shown value without moving the slider or reporting anything.
      m_nValue = FromWParam(event.wParam);
      m_pValueEdit->ShowValue(m_nValue);
      return;
    case UIEVENT_SCROLLWHEEL:
      // The wheel gets plain-control handling here too, not the layout's scrolling.
      CControlUI::DoEvent(event);
      return;
    default:
      CHorizontalLayoutUI::DoEvent(event);
      return;
  }
}

// ---------------- CCst_TxVAM_UI ----------------

CCst_TxVAM_UI::CCst_TxVAM_UI()
    : m_pTitleColumn(m_parts.Make<CCst_VerticalLayoutUI>()),
      m_pLabel(m_parts.Make<CCst_LabelUI>()),
      m_pModuleCtl(m_parts.Make<CCst_ValAdjModual_UI>()) {}

LPCTSTR CCst_TxVAM_UI::GetClass() const { return L"CCst_TxVAM_UI"; }

LPVOID CCst_TxVAM_UI::GetInterface(LPCTSTR pstrName) {
  if (EqualsNoCase(pstrName, L"Cst_TxVAM")) return this;
  return CHorizontalLayoutUI::GetInterface(pstrName);
}

void CCst_TxVAM_UI::DoInit() {
  m_parts.Placed(m_pTitleColumn, Add(m_pTitleColumn));
  // The label and then the module stack in the title column.
  m_parts.Placed(m_pLabel, m_pTitleColumn->Add(m_pLabel));
  m_parts.Placed(m_pModuleCtl, m_pTitleColumn->Add(m_pModuleCtl));
  SetFixedHeight(60);
  ApplyLooks({
      {this, L"bkcolor", L"#FF333333"},
      {m_pLabel, L"bkcolor", L"#FF333333"},
      {m_pLabel, L"textcolor", L"#FFFFFFFF"},
      {m_pLabel, L"align", L"left"},
      {m_pLabel, L"font", L"5"},
      {m_pLabel, L"padding", L"8,0,0,0"},
  });
}

void CCst_TxVAM_UI::DoEvent(TEventUI& event) {
  if (event.Type == CSTEVENT_MODULE_CHANGED) {
    // A module change is relayed to the nearest page ancestor and goes no further here.
    SendCustomEvent(FindAncestorOfClass(this, kPages), CSTEVENT_MODULE_CHANGED, this);
    return;
  }
  if (event.Type == UIEVENT_SCROLLWHEEL) CControlUI::DoEvent(event);
  else CHorizontalLayoutUI::DoEvent(event);
}
