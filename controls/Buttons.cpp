/*
 * Gives the custom button, label and options their class and interface names, and runs the
 * two-look button. Its looks are kept as attribute strings and applied through SetAttribute, so
 * the library parses them as it parses skin attributes. m_bSelected records which look was applied
 * last, and both IsOn and each press read it.
 */
#include "controls/Buttons.h"

using namespace DuiLib;

CCst_ButtonUI::~CCst_ButtonUI() = default;
LPCTSTR CCst_ButtonUI::GetClass() const { return L"CCst_ButtonUI"; }
LPVOID CCst_ButtonUI::GetInterface(LPCTSTR pstrName) {
  if (EqualsNoCase(pstrName, L"Cst_Button")) return this;
  return CButtonUI::GetInterface(pstrName);
}

CCst_LabelUI::~CCst_LabelUI() = default;
LPCTSTR CCst_LabelUI::GetClass() const { return L"CCst_LabelUI"; }
LPVOID CCst_LabelUI::GetInterface(LPCTSTR pstrName) {
  if (EqualsNoCase(pstrName, L"Cst_Label")) return this;
  return CLabelUI::GetInterface(pstrName);
}

CCst_OptionUI::~CCst_OptionUI() = default;
LPCTSTR CCst_OptionUI::GetClass() const { return L"CCst_OptionUI"; }
LPVOID CCst_OptionUI::GetInterface(LPCTSTR pstrName) {
  if (EqualsNoCase(pstrName, L"Cst_Option")) return this;
  return COptionUI::GetInterface(pstrName);
}
// The library's option handles its events as a button does.
void CCst_OptionUI::DoEvent(TEventUI& event) { CButtonUI::DoEvent(event); }

CCst_Option_BKUI::~CCst_Option_BKUI() = default;
LPCTSTR CCst_Option_BKUI::GetClass() const { return L"CCst_Option_BKUI"; }
LPVOID CCst_Option_BKUI::GetInterface(LPCTSTR pstrName) {
  if (EqualsNoCase(pstrName, L"Cst_Option_BK") || EqualsNoCase(pstrName, L"Cst_Button")) return this;
  return CCst_ButtonUI::GetInterface(pstrName);
}

void CCst_Option_BKUI::ApplyOnLook() {
  SetAttribute(L"bordersize", m_sOnBorderSize.c_str());
  SetAttribute(L"bordercolor", m_sOnBorderColor.c_str());
  SetAttribute(L"bkcolor", m_sOnBkColor.c_str());
  m_bSelected = 1;
}

void CCst_Option_BKUI::ApplyOffLook() {
  SetAttribute(L"bordersize", m_sOffBorderSize.c_str());
  SetAttribute(L"bordercolor", m_sOffBorderColor.c_str());
  SetAttribute(L"bkcolor", m_sOffBkColor.c_str());
  m_bSelected = 0;
}

// Only stores the strings; nothing changes on screen until ApplyOnLook or ApplyOffLook runs.
void CCst_Option_BKUI::SetOnLook(LPCTSTR borderSize, LPCTSTR borderColor, LPCTSTR bkColor) {
  m_sOnBorderSize = borderSize;
  m_sOnBorderColor = borderColor;
  m_sOnBkColor = bkColor;
}

void CCst_Option_BKUI::SetOffLook(LPCTSTR borderSize, LPCTSTR borderColor, LPCTSTR bkColor) {
  m_sOffBorderSize = borderSize;
  m_sOffBorderColor = borderColor;
  m_sOffBkColor = bkColor;
}

// Every control starts with the off look and unselected, whatever looks were set before
// initialisation.
void CCst_Option_BKUI::DoInit() { ApplyOffLook(); }

// Only a press while toggling does anything; every other event ends here.
void CCst_Option_BKUI::DoEvent(TEventUI& event) {
  // After SetToggle(false), presses are ignored as well.
  if (event.Type != UIEVENT_BUTTONDOWN || m_bToggle != 1) return;
  // Each press flips between the two looks, decided only by m_bSelected.
  if (m_bSelected == 0) ApplyOnLook();
  else ApplyOffLook();
}
