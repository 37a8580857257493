// Value controls: CCst_ValueEdit_UI (a numeric edit with a minus and a plus button),
// CCst_Slider_UI (the slider that reports to its module), CCst_ValAdjModual_UI (a slider
// and a value edit kept on one number) and CCst_TxVAM_UI (a titled row holding a module).
// They talk through the custom events of controls/CustomEvents.h.
#pragma once
#include "controls/Buttons.h"
#include "controls/ControlParts.h"
#include "controls/CustomLayouts.h"
#include "controls/EditControls.h"

class CCst_ValueEdit_UI : public CCst_HorizontalLayoutUI {
public:
  CCst_ValueEdit_UI();
  DuiLib::LPCTSTR GetClass() const override;
  DuiLib::LPVOID GetInterface(DuiLib::LPCTSTR pstrName) override;
  void DoInit() override;
  void DoEvent(DuiLib::TEventUI& event) override;

  // Shows the value when it lies within the edit's limits.
  void ShowValue(int value);
  CCst_Edit_UI* GetEdit() const { return m_pEdit; }
  CCst_ButtonUI* GetMinus() const { return m_pMinus; }
  CCst_ButtonUI* GetPlus() const { return m_pPlus; }

private:
  bool OnChildEvent(void* param);
  void Report();

  CPartList m_parts;  // declared first: the parts below are made in it
  CCst_HorizontalLayoutUI* m_pInnerRow;
  CCst_Edit_UI* m_pEdit;
  CCst_ButtonUI* m_pMinus;
  CCst_ButtonUI* m_pPlus;
};

class CCst_Slider_UI : public DuiLib::CSliderUI {
public:
  DuiLib::LPCTSTR GetClass() const override;
  DuiLib::LPVOID GetInterface(DuiLib::LPCTSTR pstrName) override;
  void DoInit() override;
  void DoEvent(DuiLib::TEventUI& event) override;

private:
  DuiLib::CControlUI* Module();

  DuiLib::CControlUI* m_pModule = nullptr;
};

class CCst_ValAdjModual_UI : public CCst_HorizontalLayoutUI {
public:
  static constexpr int kMinValue = -300;
  static constexpr int kMaxValue = 1080;

  CCst_ValAdjModual_UI();
  DuiLib::LPCTSTR GetClass() const override;
  DuiLib::LPVOID GetInterface(DuiLib::LPCTSTR pstrName) override;
  void DoInit() override;
  void DoEvent(DuiLib::TEventUI& event) override;

  int GetValue() const { return m_nValue; }
  CCst_Slider_UI* GetSlider() const { return m_pSlider; }
  CCst_ValueEdit_UI* GetValueEdit() const { return m_pValueEdit; }

private:
  void SetSliderLimit(bool bMax, int value);

  CPartList m_parts;
  CCst_HorizontalLayoutUI* m_pRow;
  CCst_VerticalLayoutUI* m_pSliderColumn;
  CCst_VerticalLayoutUI* m_pTopSpace;
  CCst_Slider_UI* m_pSlider;
  CCst_VerticalLayoutUI* m_pBottomSpace;
  CCst_ValueEdit_UI* m_pValueEdit;
  int m_nValue = 0;
};

class CCst_TxVAM_UI : public CCst_HorizontalLayoutUI {
public:
  CCst_TxVAM_UI();
  DuiLib::LPCTSTR GetClass() const override;
  DuiLib::LPVOID GetInterface(DuiLib::LPCTSTR pstrName) override;
  void DoInit() override;
  void DoEvent(DuiLib::TEventUI& event) override;

  CCst_LabelUI* GetLabel() const { return m_pLabel; }
  CCst_ValAdjModual_UI* GetModule() const { return m_pModuleCtl; }

private:
  CPartList m_parts;
  CCst_VerticalLayoutUI* m_pTitleColumn;
  CCst_LabelUI* m_pLabel;
  CCst_ValAdjModual_UI* m_pModuleCtl;
};
