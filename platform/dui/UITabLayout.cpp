/*
 * Container that shows at most one child at a time. m_iCurSel indexes the selected child and is
 * kept in step as children are inserted and removed; every other child is hidden. SetPos gives
 * each visible child the full inset area.
 */
#include "platform/dui/UIContainer.h"
#include "platform/dui/UIManager.h"

#include <cwchar>

namespace DuiLib {

LPCTSTR CTabLayoutUI::GetClass() const { return L"TabLayoutUI"; }
LPVOID CTabLayoutUI::GetInterface(LPCTSTR pstrName) {
  if (EqualsNoCase(pstrName, L"TabLayout")) return this;
  return CContainerUI::GetInterface(pstrName);
}

bool CTabLayoutUI::Add(CControlUI* pControl) { return AddAt(pControl, GetCount()); }

// The first visible child added while nothing is selected becomes the selection; every other child
// is hidden. Inserting at or before the selection shifts it: with selection 2, inserting at 1
// makes it 3.
bool CTabLayoutUI::AddAt(CControlUI* pControl, int iIndex) {
  if (!CContainerUI::AddAt(pControl, iIndex)) return false;
  if (m_iCurSel == -1 && pControl->IsVisible()) {
    m_iCurSel = GetItemIndex(pControl);
  } else {
    if (iIndex <= m_iCurSel && m_iCurSel >= 0 && GetCount() > 1) ++m_iCurSel;
    pControl->SetVisible(false);
  }
  return true;
}

bool CTabLayoutUI::Remove(CControlUI* pControl, bool bDoNotDestroy) {
  int index = GetItemIndex(pControl);
  if (index < 0) return false;
  if (!CContainerUI::RemoveAt(index, bDoNotDestroy)) return false;
  // Removing the selected child selects the first one remaining. m_iCurSel is reset to -1 first,
  // so SelectItem(0) is not skipped as already selected, and it notifies with an old index of -1.
  if (m_iCurSel == index) {
    m_iCurSel = -1;
    if (GetCount() > 0) SelectItem(0);
  } else if (m_iCurSel > index) {
    --m_iCurSel;
  }
  return true;
}

void CTabLayoutUI::RemoveAll() {
  m_iCurSel = -1;
  CContainerUI::RemoveAll();
}

bool CTabLayoutUI::SelectItem(int iIndex) {
  if (iIndex < 0 || iIndex >= GetCount()) return false;
  if (iIndex == m_iCurSel) return true;
  int old = m_iCurSel;
  m_iCurSel = iIndex;
  // Shows only the chosen child, then sends "tabselect" with the new index in wParam and the old
  // index in lParam.
  for (int i = 0; i < GetCount(); ++i) GetItemAt(i)->SetVisible(i == iIndex);
  NeedParentUpdate();
  if (m_pManager) {
    m_pManager->SetNextTabControl();
    m_pManager->SendNotify(this, L"tabselect", static_cast<WPARAM>(m_iCurSel), static_cast<LPARAM>(old));
  }
  return true;
}

bool CTabLayoutUI::SelectItem(CControlUI* pControl) {
  int i = GetItemIndex(pControl);
  return i >= 0 && SelectItem(i);
}

void CTabLayoutUI::SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) {
  if (EqualsNoCase(pstrName, L"selectedid")) SelectItem(ParseInt(pstrValue));
  else CContainerUI::SetAttribute(pstrName, pstrValue);
}

void CTabLayoutUI::SetPos(RECT rc, bool bNeedInvalidate) {
  CControlUI::SetPos(rc, bNeedInvalidate);
  // Insets are DPI-scaled when there is a manager. Floating children are placed by SetFloatPos
  // instead.
  RECT inset = m_pManager ? m_pManager->GetDPIObj()->Scale(m_rcInset) : m_rcInset;
  RECT r = DeflateRect(m_rcItem, inset);
  for (size_t i = 0; i < m_items.size(); ++i) {
    CControlUI* c = m_items[i];
    if (!c->IsVisible()) continue;
    if (c->IsFloat()) {
      SetFloatPos(static_cast<int>(i));
      continue;
    }
    c->SetPos(r, false);
  }
}

}  // namespace DuiLib
