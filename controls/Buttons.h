// Buttons, labels and options: the library's label, button and option with a size
// estimate of their own, and a button that switches between an "on" and an "off" look
// each time it is pressed.
#pragma once
#include "platform/dui/UIControls.h"
#include "platform/dui/UIManager.h"
#include "platform/dui/UIRender.h"

// The size estimate of the custom label-like controls: with "autocalcwidth" the fixed
// width becomes the text's width plus the text padding, back in unscaled units; without
// a fixed height the estimate's height is 0, which leaves the height to the layout.
template <class Base>
class CCst_TextSized : public Base {
public:
  DuiLib::SIZE EstimateSize(DuiLib::SIZE szAvailable) override {
    using namespace DuiLib;
    CDPI dpi;
    if (this->m_pManager) dpi = *this->m_pManager->GetDPIObj();
    if (this->m_bAutoCalcWidth) {
      RECT rc{0, 0, szAvailable.cx, szAvailable.cy};
      UINT style = this->m_uTextStyle | DT_CALCRECT;
      if (this->m_bShowHtml) {
        int links = 0;
        CRenderEngine::DrawHtmlText(nullptr, this->m_pManager, rc, this->m_sText.c_str(), this->m_dwTextColor,
                                    nullptr, nullptr, links, this->m_iFont, style);
      } else {
        CRenderEngine::DrawText(nullptr, this->m_pManager, rc, this->m_sText.c_str(), 0, this->m_iFont, style);
      }
      RECT pad = dpi.Scale(this->m_rcTextPadding);
      long long width = static_cast<long long>(RectWidth(rc)) + pad.left + pad.right;
      this->m_cxyFixed.cx = MulDiv(ClampToInt(width), 100, dpi.GetScale());
    }
    if (this->m_cxyFixed.cy == 0) return SIZE{dpi.Scale(this->m_cxyFixed.cx), 0};
    return CControlUI::EstimateSize(szAvailable);
  }
};

class CCst_ButtonUI : public CCst_TextSized<DuiLib::CButtonUI> {
public:
  ~CCst_ButtonUI() override;
  DuiLib::LPCTSTR GetClass() const override;
  DuiLib::LPVOID GetInterface(DuiLib::LPCTSTR pstrName) override;
};

class CCst_LabelUI : public CCst_TextSized<DuiLib::CLabelUI> {
public:
  ~CCst_LabelUI() override;
  DuiLib::LPCTSTR GetClass() const override;
  DuiLib::LPVOID GetInterface(DuiLib::LPCTSTR pstrName) override;
};

class CCst_OptionUI : public CCst_TextSized<DuiLib::COptionUI> {
public:
  ~CCst_OptionUI() override;
  DuiLib::LPCTSTR GetClass() const override;
  DuiLib::LPVOID GetInterface(DuiLib::LPCTSTR pstrName) override;
  void DoEvent(DuiLib::TEventUI& event) override;
};

// A button with two looks, each a border size, a border colour and a background colour
// in the library's attribute form. It starts off; while it toggles, each press switches
// the look. It has no hot or pushed state and sends no "click".
class CCst_Option_BKUI : public CCst_ButtonUI {
public:
  ~CCst_Option_BKUI() override;
  DuiLib::LPCTSTR GetClass() const override;
  DuiLib::LPVOID GetInterface(DuiLib::LPCTSTR pstrName) override;
  void DoInit() override;
  void DoEvent(DuiLib::TEventUI& event) override;

  void ApplyOnLook();
  void ApplyOffLook();
  bool IsOn() const { return m_bSelected == 1; }
  // An owner may replace a look and apply it again, and stop the presses toggling.
  void SetOnLook(DuiLib::LPCTSTR borderSize, DuiLib::LPCTSTR borderColor, DuiLib::LPCTSTR bkColor);
  void SetOffLook(DuiLib::LPCTSTR borderSize, DuiLib::LPCTSTR borderColor, DuiLib::LPCTSTR bkColor);
  void SetOffBkColor(DuiLib::LPCTSTR bkColor) { m_sOffBkColor = bkColor; }
  void SetToggle(bool bToggle) { m_bToggle = bToggle ? 1 : 0; }

private:
  DuiLib::CDuiString m_sOnBorderSize = L"1";
  DuiLib::CDuiString m_sOnBorderColor = L"#FF009900";
  DuiLib::CDuiString m_sOnBkColor = L"#FF006600";
  DuiLib::CDuiString m_sOffBorderSize = L"1";
  DuiLib::CDuiString m_sOffBorderColor = L"#FF797979";
  DuiLib::CDuiString m_sOffBkColor = L"#FF666666";
  int m_bSelected = 0;
  int m_bToggle = 1;
};
