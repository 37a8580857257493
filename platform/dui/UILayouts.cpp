/*
 * Vertical and horizontal layouts differ only in axis. Each runs a CLinearLayoutPass on every
 * SetPos. Each first offers events to its CLayoutSeparator, passing its own item rectangle and
 * fixed size so a drag can change them. Only events the separator does not claim reach
 * CContainerUI.
 */
#include "platform/dui/UIContainer.h"
#include "platform/dui/UIManager.h"

#include <cwchar>

namespace DuiLib {


// ---------------- CVerticalLayoutUI ----------------

CVerticalLayoutUI::CVerticalLayoutUI() = default;
LPCTSTR CVerticalLayoutUI::GetClass() const { return L"VerticalLayoutUI"; }
LPVOID CVerticalLayoutUI::GetInterface(LPCTSTR pstrName) {
  if (EqualsNoCase(pstrName, L"VerticalLayout")) return this;
  return CContainerUI::GetInterface(pstrName);
}
// The set-cursor flag is asked for only when the layout is enabled with a nonzero sepheight, so
// the handle can show a resize cursor.
UINT CVerticalLayoutUI::GetControlFlags() const {
  return (IsEnabled() && m_separator.GetSize() != 0) ? UIFLAG_SETCURSOR : 0;
}

// The base SetPos must store the rectangle first, because the pass reads it through GetPos. In
// FixedSize mode each child fills the cross axis unless it has a fixed size there.
void CVerticalLayoutUI::SetPos(RECT rc, bool bNeedInvalidate) {
  CControlUI::SetPos(rc, bNeedInvalidate);
  CLinearLayoutPass(*this, LayoutAxis::Vertical, CrossSizeFrom::FixedSize).Run();
}

void CVerticalLayoutUI::SetSepHeight(int h) { m_separator.SetSize(h); }
void CVerticalLayoutUI::SetSepImmMode(bool b) { m_separator.SetImmMode(*this, b); }

void CVerticalLayoutUI::SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) {
  if (EqualsNoCase(pstrName, L"sepheight")) SetSepHeight(ParseInt(pstrValue));
  else if (EqualsNoCase(pstrName, L"sepimm")) SetSepImmMode(ParseBool(pstrValue));
  else CContainerUI::SetAttribute(pstrName, pstrValue);
}

RECT CVerticalLayoutUI::GetThumbRect(bool bUseNew) const { return m_separator.GetThumbRect(m_rcItem, bUseNew); }

void CVerticalLayoutUI::DoEvent(TEventUI& event) {
  if (m_separator.DoEvent(*this, &m_rcItem, &m_cxyFixed, event)) return;
  CContainerUI::DoEvent(event);
}

// The rectangle argument is unused; the shade covers the separator's new position.
void CVerticalLayoutUI::DoPostPaint(HDC hDC, const RECT&) { m_separator.DoPostPaint(hDC); }

// ---------------- CHorizontalLayoutUI ----------------

CHorizontalLayoutUI::CHorizontalLayoutUI() = default;
LPCTSTR CHorizontalLayoutUI::GetClass() const { return L"HorizontalLayoutUI"; }
LPVOID CHorizontalLayoutUI::GetInterface(LPCTSTR pstrName) {
  if (EqualsNoCase(pstrName, L"HorizontalLayout")) return this;
  return CContainerUI::GetInterface(pstrName);
}
UINT CHorizontalLayoutUI::GetControlFlags() const {
  return (IsEnabled() && m_separator.GetSize() != 0) ? UIFLAG_SETCURSOR : 0;
}

// Same as the vertical layout with the axes swapped; the sign of sepwidth picks the right or left
// edge.
void CHorizontalLayoutUI::SetPos(RECT rc, bool bNeedInvalidate) {
  CControlUI::SetPos(rc, bNeedInvalidate);
  CLinearLayoutPass(*this, LayoutAxis::Horizontal, CrossSizeFrom::FixedSize).Run();
}

void CHorizontalLayoutUI::SetSepWidth(int w) { m_separator.SetSize(w); }
void CHorizontalLayoutUI::SetSepImmMode(bool b) { m_separator.SetImmMode(*this, b); }

void CHorizontalLayoutUI::SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) {
  if (EqualsNoCase(pstrName, L"sepwidth")) SetSepWidth(ParseInt(pstrValue));
  else if (EqualsNoCase(pstrName, L"sepimm")) SetSepImmMode(ParseBool(pstrValue));
  else CContainerUI::SetAttribute(pstrName, pstrValue);
}

RECT CHorizontalLayoutUI::GetThumbRect(bool bUseNew) const { return m_separator.GetThumbRect(m_rcItem, bUseNew); }

void CHorizontalLayoutUI::DoEvent(TEventUI& event) {
  if (m_separator.DoEvent(*this, &m_rcItem, &m_cxyFixed, event)) return;
  CContainerUI::DoEvent(event);
}

void CHorizontalLayoutUI::DoPostPaint(HDC hDC, const RECT&) { m_separator.DoPostPaint(hDC); }

}  // namespace DuiLib
