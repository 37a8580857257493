/*
 * Two layout classes that place their children with CLinearLayoutPass, taking cross-axis sizes
 * from each child's maximum size, and that send scroll-wheel events to the plain control handling
 * instead of the layouts' own.
 */
#include "controls/CustomLayouts.h"

using namespace DuiLib;

CCst_HorizontalLayoutUI::~CCst_HorizontalLayoutUI() = default;

void CCst_HorizontalLayoutUI::SetPos(RECT rc, bool bNeedInvalidate) {
  // Only the control's own rectangle is set here, skipping the layout's child placement, so the
  // pass below alone positions the children.
  CControlUI::SetPos(rc, bNeedInvalidate);
  CLinearLayoutPass(*this, LayoutAxis::Horizontal, CrossSizeFrom::MaximumSize).Run();
}

void CCst_HorizontalLayoutUI::DoEvent(TEventUI& event) {
  // Every other event gets the horizontal layout's usual handling.
  if (event.Type == UIEVENT_SCROLLWHEEL) CControlUI::DoEvent(event);
  else CHorizontalLayoutUI::DoEvent(event);
}

CCst_VerticalLayoutUI::~CCst_VerticalLayoutUI() = default;

LPCTSTR CCst_VerticalLayoutUI::GetClass() const { return L"CCst_VerticalLayoutUI"; }

LPVOID CCst_VerticalLayoutUI::GetInterface(LPCTSTR pstrName) {
  // The lookup ignores case; other names fall through to the vertical layout.
  if (EqualsNoCase(pstrName, L"Cst_VerticalLayout")) return this;
  return CVerticalLayoutUI::GetInterface(pstrName);
}

void CCst_VerticalLayoutUI::SetPos(RECT rc, bool bNeedInvalidate) {
  CControlUI::SetPos(rc, bNeedInvalidate);
  CLinearLayoutPass(*this, LayoutAxis::Vertical, CrossSizeFrom::MaximumSize).Run();
}

void CCst_VerticalLayoutUI::DoEvent(TEventUI& event) {
  if (event.Type == UIEVENT_SCROLLWHEEL) CControlUI::DoEvent(event);
  else CVerticalLayoutUI::DoEvent(event);
}

void CCst_VerticalLayoutUI::SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) {
  CVerticalLayoutUI::SetAttribute(pstrName, pstrValue);
}
