/*
 * Implements a list control made of a header row of column items and a scrolling body of rows,
 * where every row paints from one TListInfoUI kept by the list. CListUI holds the header at child
 * index 0 and the body at index 1, and forwards its item methods to the body, so item indexes
 * count rows only. Each insert, move or removal renumbers the rows and shifts m_iCurSel so it
 * keeps pointing at the same row. A row click calls the list's SelectItem, which deselects the old
 * row, selects and scrolls to the new one and sends "itemselect"; SetPos copies the header items'
 * rectangles into the list info so text rows draw each column under its header.
 */
#include "platform/dui/UIList.h"

#include "platform/dui/UIManager.h"
#include "platform/dui/UIRender.h"

#include <algorithm>
#include <cwchar>

namespace DuiLib {

// ---------------- header ----------------

LPCTSTR CListHeaderUI::GetClass() const { return L"ListHeaderUI"; }
LPVOID CListHeaderUI::GetInterface(LPCTSTR pstrName) {
  // Answering "ListHeader" is what lets CListUI::AddAt recognise a header from the skin and put it
  // in place of the built-in one.
  if (EqualsNoCase(pstrName, L"ListHeader")) return this;
  return CHorizontalLayoutUI::GetInterface(pstrName);
}
SIZE CListHeaderUI::EstimateSize(SIZE szAvailable) {
  // When the base estimate has no height, the header borrows the height its first column item
  // estimates; with no items the height stays 0.
  SIZE sz = CControlUI::EstimateSize(szAvailable);
  if (sz.cy == 0 && GetCount() > 0) sz.cy = GetItemAt(0)->EstimateSize(szAvailable).cy;
  return sz;
}

LPCTSTR CListHeaderItemUI::GetClass() const { return L"ListHeaderItemUI"; }
LPVOID CListHeaderItemUI::GetInterface(LPCTSTR pstrName) {
  if (EqualsNoCase(pstrName, L"ListHeaderItem")) return this;
  return CControlUI::GetInterface(pstrName);
}
SIZE CListHeaderItemUI::EstimateSize(SIZE szAvailable) {
  // Without a fixed height the item is one line of text in its font plus 14 DPI-scaled pixels
  // tall, and as wide as its scaled fixed width; with no manager a default CDPI does the scaling.
  if (m_cxyFixed.cy == 0) {
    SIZE t = CRenderEngine::GetTextSize(nullptr, m_pManager, L"Xg", m_iFont, m_uTextStyle);
    CDPI dpi;
    if (m_pManager) dpi = *m_pManager->GetDPIObj();
    return SIZE{dpi.Scale(m_cxyFixed.cx), t.cy + dpi.Scale(14)};
  }
  return CControlUI::EstimateSize(szAvailable);
}
void CListHeaderItemUI::SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) {
  auto is = [&](LPCTSTR n) { return EqualsNoCase(pstrName, n); };
  if (is(L"textcolor")) SetTextColor(ParseColor(pstrValue));
  else if (is(L"font")) SetFont(ParseInt(pstrValue));
  else if (is(L"textpadding")) m_rcTextPadding = ParseRect(pstrValue);
  else if (is(L"normalimage")) m_sNormalImage = pstrValue;
  else if (is(L"align")) {
    CDuiString v = pstrValue;
    // The horizontal bits are cleared first so only one alignment remains; "left" is tested before
    // "right", so a value holding both aligns left, and one holding neither centers.
    m_uTextStyle &= ~(DT_LEFT | DT_CENTER | DT_RIGHT);
    if (v.find(L"left") != CDuiString::npos) m_uTextStyle |= DT_LEFT;
    else if (v.find(L"right") != CDuiString::npos) m_uTextStyle |= DT_RIGHT;
    else m_uTextStyle |= DT_CENTER;
  } else CControlUI::SetAttribute(pstrName, pstrValue);
}
void CListHeaderItemUI::PaintStatusImage(HDC hDC) { DrawImage(hDC, m_sNormalImage); }
void CListHeaderItemUI::PaintText(HDC hDC) {
  if (m_sText.empty()) return;
  // A text color of 0 counts as unset: the manager's default font color is used, or opaque black
  // when there is no manager.
  DWORD color = m_dwTextColor ? m_dwTextColor : (m_pManager ? m_pManager->GetDefaultFontColor() : 0xFF000000);
  RECT rc = DeflateRect(m_rcItem, m_rcTextPadding);
  CRenderEngine::DrawText(hDC, m_pManager, rc, m_sText.c_str(), color, m_iFont, m_uTextStyle);
}

// ---------------- body ----------------

void CListBodyUI::DoEvent(TEventUI& event) {
  // Without a visible vertical scroll bar the body cannot scroll, so the wheel goes up to its
  // parent instead of being consumed here.
  if (event.Type == UIEVENT_SCROLLWHEEL && !(m_pVerticalScrollBar && m_pVerticalScrollBar->IsVisible())) {
    if (m_pParent) m_pParent->DoEvent(event);
    return;
  }
  CVerticalLayoutUI::DoEvent(event);
}

// ---------------- elements ----------------

LPCTSTR CListElementUI::GetClass() const { return L"ListElementUI"; }
LPVOID CListElementUI::GetInterface(LPCTSTR pstrName) {
  if (EqualsNoCase(pstrName, L"ListItem")) return this;
  return CControlUI::GetInterface(pstrName);
}
UINT CListElementUI::GetControlFlags() const { return UIFLAG_WANTRETURN; }

void CListElementUI::SetOwner(CControlUI* pOwner) {
  // The owner is found through its "List" interface; a control that is not a list yields null, and
  // the casts keep it null, so the row then has no owner.
  m_pOwner = pOwner ? static_cast<IListOwnerUI*>(static_cast<CListUI*>(pOwner->GetInterface(L"List"))) : nullptr;
}

bool CListElementUI::Select(bool bSelect) {
  if (!IsEnabled()) return false;
  // Asking for the state the row already has returns true without notifying anyone.
  if (bSelect == m_bSelected) return true;
  // The flag is set before calling the owner because SelectItem calls Select(true) back on this
  // row, and that call then stops at the equality test. Only selecting informs the owner;
  // deselecting just repaints.
  m_bSelected = bSelect;
  if (bSelect && m_pOwner) m_pOwner->SelectItem(m_iIndex);
  Invalidate();
  return true;
}

bool CListElementUI::Activate() {
  if (!CControlUI::Activate()) return false;
  if (m_pManager) m_pManager->SendNotify(this, L"itemactivate");
  return true;
}

void CListElementUI::SetVisible(bool bVisible) {
  CControlUI::SetVisible(bVisible);
  // Hiding a selected row drops its selection and asks the owner to select -1, which clears the
  // list's current selection index.
  if (!IsVisible() && m_bSelected) {
    m_bSelected = false;
    if (m_pOwner) m_pOwner->SelectItem(-1);
  }
}

void CListElementUI::DoEvent(TEventUI& event) {
  // Mouse input on a disabled row is passed to the owner list, and hover tracking is tried next;
  // either one ends processing here.
  if (ForwardMouseIfDisabled(event, dynamic_cast<CControlUI*>(m_pOwner)) || TrackHot(event)) return;
  switch (event.Type) {
    case UIEVENT_DBLCLICK:
      if (IsEnabled()) {
        Activate();
        Invalidate();
      }
      return;
    // Both mouse buttons select: the row sends "itemclick", then asks the list to select it and
    // take the keyboard focus.
    case UIEVENT_BUTTONDOWN:
    case UIEVENT_RBUTTONDOWN:
      if (IsEnabled()) {
        if (m_pManager) m_pManager->SendNotify(this, L"itemclick");
        if (m_pOwner) m_pOwner->SelectItem(m_iIndex, true);
        Invalidate();
      }
      return;
    case UIEVENT_BUTTONUP:
    case UIEVENT_MOUSEMOVE:
      return;
    // Keys and the wheel go to the list, so arrow keys and scrolling act the same whether the list
    // or a row has the focus; without an owner the base handler gets them.
    case UIEVENT_KEYDOWN:
    case UIEVENT_SCROLLWHEEL:
      if (m_pOwner) {
        m_pOwner->DoEvent(event);
        return;
      }
      break;
    default:
      break;
  }
  CControlUI::DoEvent(event);
}

void CListElementUI::SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) {
  // Selecting through the skin goes through Select, so a row that already has an owner also
  // changes the list's selection.
  if (EqualsNoCase(pstrName, L"selected")) Select(ParseBool(pstrValue));
  else if (EqualsNoCase(pstrName, L"font")) {
    m_iFont = ParseInt(pstrValue);
    Invalidate();
  } else CControlUI::SetAttribute(pstrName, pstrValue);
}

void CListElementUI::DrawItemBk(HDC hDC, const RECT& rcItem) {
  if (!m_pOwner) return;
  TListInfoUI* info = m_pOwner->GetListInfo();
  DWORD bk = 0;
  // Background priority is selected, then hot, then the plain item color; a color of 0 draws
  // nothing.
  if (m_bSelected) bk = info->dwSelectedBkColor;
  else if (m_uButtonState & UISTATE_HOT) bk = info->dwHotBkColor;
  else if (info->dwBkColor) bk = info->dwBkColor;
  if (bk) CRenderEngine::DrawColor(hDC, rcItem, bk);
  if (info->dwLineColor) {
    // A line color draws a one-pixel separator along the row's bottom edge.
    RECT line{rcItem.left, rcItem.bottom - 1, rcItem.right, rcItem.bottom};
    CRenderEngine::DrawColor(hDC, line, info->dwLineColor);
  }
}

void CListElementUI::PaintBkColor(HDC hDC) {
  // The control's own background is painted first so the list's state color covers it.
  CControlUI::PaintBkColor(hDC);
  DrawItemBk(hDC, m_rcItem);
}

LPCTSTR CListLabelElementUI::GetClass() const { return L"ListLabelElementUI"; }
LPVOID CListLabelElementUI::GetInterface(LPCTSTR pstrName) {
  if (EqualsNoCase(pstrName, L"ListLabelElement")) return this;
  return CListElementUI::GetInterface(pstrName);
}

int CListLabelElementUI::FontIndex() const {
  // -2 means the row follows the list's item font; a row without an owner falls back to -1.
  if (m_iFont != -2) return m_iFont;
  return m_pOwner ? m_pOwner->GetListInfo()->nFont : -1;
}

DWORD CListLabelElementUI::TextColor() const {
  if (!m_pOwner) return 0xFF000000;
  TListInfoUI* info = m_pOwner->GetListInfo();
  // Priority is disabled, then selected, then hot, then normal; without an owner the text is
  // opaque black.
  if (!IsEnabled()) return info->dwDisabledTextColor;
  if (m_bSelected) return info->dwSelectedTextColor;
  if (m_uButtonState & UISTATE_HOT) return info->dwHotTextColor;
  return info->dwTextColor;
}

SIZE CListLabelElementUI::EstimateSize(SIZE szAvailable) {
  // Same rule as the header item's height, but measured as one line in the row's effective font
  // and with 8 scaled pixels added instead of 14.
  if (m_cxyFixed.cy == 0) {
    SIZE t = CRenderEngine::GetTextSize(nullptr, m_pManager, L"Xg", FontIndex(), DT_SINGLELINE);
    CDPI dpi;
    if (m_pManager) dpi = *m_pManager->GetDPIObj();
    return SIZE{dpi.Scale(m_cxyFixed.cx), t.cy + dpi.Scale(8)};
  }
  return CControlUI::EstimateSize(szAvailable);
}

void CListLabelElementUI::PaintText(HDC hDC) {
  if (!m_pOwner || m_sText.empty()) return;
  TListInfoUI* info = m_pOwner->GetListInfo();
  // Padding, style and color all come from the list, so every row follows a change of the list's
  // attributes.
  RECT rc = DeflateRect(m_rcItem, info->rcTextPadding);
  CRenderEngine::DrawText(hDC, m_pManager, rc, m_sText.c_str(), TextColor(), FontIndex(), info->uTextStyle);
}

LPCTSTR CListTextElementUI::GetClass() const { return L"ListTextElementUI"; }
LPVOID CListTextElementUI::GetInterface(LPCTSTR pstrName) {
  if (EqualsNoCase(pstrName, L"ListTextElement")) return this;
  return CListLabelElementUI::GetInterface(pstrName);
}

CDuiString CListTextElementUI::GetText(int iIndex) const {
  // An index outside the stored texts gives an empty string, also for columns never set.
  if (iIndex < 0 || iIndex >= static_cast<int>(m_aTexts.size())) return CDuiString();
  return m_aTexts[static_cast<size_t>(iIndex)];
}

void CListTextElementUI::SetText(int iIndex, LPCTSTR pstrText) {
  // Columns outside 0 to UILIST_MAX_COLUMNS-1 are ignored. Setting one past the end grows the
  // vector with empty texts: SetText(3, L"x") on an empty row gives four entries, the first three
  // empty. A null text is stored as empty.
  if (iIndex < 0 || iIndex >= UILIST_MAX_COLUMNS) return;
  if (static_cast<int>(m_aTexts.size()) <= iIndex) m_aTexts.resize(static_cast<size_t>(iIndex) + 1);
  m_aTexts[static_cast<size_t>(iIndex)] = pstrText ? pstrText : L"";
  // Column 0 is mirrored into m_sText so the base class's text is always the first column.
  if (iIndex == 0) m_sText = m_aTexts[0];
  Invalidate();
}

void CListTextElementUI::PaintText(HDC hDC) {
  if (!m_pOwner) return;
  TListInfoUI* info = m_pOwner->GetListInfo();
  // Without header columns only the first text is drawn, across the whole row; with columns, text
  // i lies inside header column i horizontally and inside the row vertically. Texts beyond the
  // column count are not drawn.
  int columns = std::max(1, info->nColumns);
  for (int i = 0; i < columns && i < static_cast<int>(m_aTexts.size()); ++i) {
    RECT col = info->nColumns > 0 ? info->rcColumn[i] : m_rcItem;
    RECT rc{col.left + info->rcTextPadding.left, m_rcItem.top + info->rcTextPadding.top,
            col.right - info->rcTextPadding.right, m_rcItem.bottom - info->rcTextPadding.bottom};
    CRenderEngine::DrawText(hDC, m_pManager, rc, m_aTexts[static_cast<size_t>(i)].c_str(), TextColor(), FontIndex(),
                            info->uTextStyle);
  }
}

// ---------------- CListUI ----------------

CListUI::CListUI() {
  m_pHeader = new CListHeaderUI;
  m_pList = new CListBodyUI;
  // Added through the base class, because CListUI's own AddAt sends controls to the body.
  CContainerUI::AddAt(m_pHeader, 0);
  CContainerUI::AddAt(m_pList, 1);
  // Rows get 4 pixels of text padding left and right unless the skin sets itemtextpadding.
  m_ListInfo.rcTextPadding = RECT{4, 0, 4, 0};
}

LPCTSTR CListUI::GetClass() const { return L"ListUI"; }
LPVOID CListUI::GetInterface(LPCTSTR pstrName) {
  if (EqualsNoCase(pstrName, L"List")) return this;
  // The static_cast yields the address of the IListOwnerUI base inside this object, so callers
  // asking for "IList" get a pointer usable as that interface.
  if (EqualsNoCase(pstrName, L"IList")) return static_cast<IListOwnerUI*>(this);
  return CVerticalLayoutUI::GetInterface(pstrName);
}
UINT CListUI::GetControlFlags() const { return UIFLAG_TABSTOP; }

bool CListUI::IsFocused() const {
  // The list also counts as focused when the manager's focused control is one of its descendants,
  // such as a row, found by walking up the parent chain.
  if (m_bFocused) return true;
  if (!m_pManager) return false;
  for (CControlUI* c = m_pManager->GetFocus(); c; c = c->GetParent())
    if (c == this) return true;
  return false;
}

// Item access goes to the body, so index 0 is the first row, not the header.
CControlUI* CListUI::GetItemAt(int i) const { return m_pList->GetItemAt(i); }
int CListUI::GetItemIndex(CControlUI* c) const { return m_pList->GetItemIndex(c); }
bool CListUI::SetItemIndex(CControlUI* c, int i) {
  // A move changes positions, so every row's stored index is rewritten.
  if (!m_pList->SetItemIndex(c, i)) return false;
  Renumber();
  return true;
}
int CListUI::GetCount() const { return m_pList->GetCount(); }

void CListUI::Renumber() {
  for (int i = 0; i < m_pList->GetCount(); ++i) {
    // Controls that do not answer "ListItem" are skipped and get no index from here.
    if (auto* e = static_cast<CListElementUI*>(m_pList->GetItemAt(i)->GetInterface(L"ListItem"))) e->SetIndex(i);
  }
}

bool CListUI::Add(CControlUI* pControl) { return AddAt(pControl, GetCount()); }

bool CListUI::AddAt(CControlUI* pControl, int iIndex) {
  if (!pControl) return false;
  if (pControl->GetInterface(L"ListHeader")) {
    // A header from the skin replaces the built-in one.
    int at = CContainerUI::GetItemIndex(m_pHeader);
    // The old header leaves its slot and the new one goes in at child index 0, so the header
    // always stays ahead of the body.
    CContainerUI::RemoveAt(at);
    m_pHeader = static_cast<CListHeaderUI*>(pControl);
    return CContainerUI::AddAt(pControl, 0);
  }
  // Header items added to the list become columns of the header.
  if (pControl->GetInterface(L"ListHeaderItem")) return m_pHeader->Add(pControl);
  if (!m_pList->AddAt(pControl, iIndex)) return false;
  if (auto* e = static_cast<CListElementUI*>(pControl->GetInterface(L"ListItem"))) e->SetOwner(this);
  Renumber();
  // Keeps m_iCurSel on the same row: with row 3 selected, inserting at 2 moves it to 4, while
  // inserting at 5 leaves it at 3.
  if (m_iCurSel >= iIndex && m_iCurSel >= 0) ++m_iCurSel;
  return true;
}

bool CListUI::Remove(CControlUI* pControl, bool bDoNotDestroy) {
  int i = GetItemIndex(pControl);
  if (i < 0) return false;
  return RemoveAt(i, bDoNotDestroy);
}

bool CListUI::RemoveAt(int iIndex, bool bDoNotDestroy) {
  if (!m_pList->RemoveAt(iIndex, bDoNotDestroy)) return false;
  Renumber();
  // Removing the selected row leaves no selection; removing a row above it shifts the index down,
  // so with row 4 selected removing row 1 gives 3.
  if (iIndex == m_iCurSel) m_iCurSel = -1;
  else if (iIndex < m_iCurSel) --m_iCurSel;
  return true;
}

void CListUI::RemoveAll() {
  // The selection is reset without any "itemselect" notification.
  m_iCurSel = -1;
  m_pList->RemoveAll();
}

bool CListUI::SelectItem(int iIndex, bool bTakeFocus) {
  // Selecting the current row again only handles the focus and reports success.
  if (iIndex == m_iCurSel) {
    if (bTakeFocus) SetFocus();
    return true;
  }
  int old = m_iCurSel;
  // The old row is deselected and the index cleared before the new index is checked, so a call
  // that fails below leaves nothing selected and sends no notification.
  if (m_iCurSel >= 0) {
    if (auto* e = static_cast<CListElementUI*>(GetItemAt(m_iCurSel) ? GetItemAt(m_iCurSel)->GetInterface(L"ListItem") : nullptr))
      e->Select(false);
    m_iCurSel = -1;
  }
  if (iIndex < 0) return false;
  CControlUI* c = GetItemAt(iIndex);
  // Missing indexes, hidden or disabled rows, and controls that are not list rows cannot be
  // selected.
  if (!c || !c->IsVisible() || !c->IsEnabled()) return false;
  auto* e = static_cast<CListElementUI*>(c->GetInterface(L"ListItem"));
  if (!e) return false;
  // m_iCurSel is set before Select(true), since the row's Select calls SelectItem back with its
  // own index, which then takes the early return above.
  m_iCurSel = iIndex;
  e->Select(true);
  EnsureVisible(iIndex);
  if (bTakeFocus) SetFocus();
  // wParam carries the new index and lParam the previous one, which is -1 when nothing was
  // selected.
  if (m_pManager) m_pManager->SendNotify(this, L"itemselect", static_cast<WPARAM>(m_iCurSel), static_cast<LPARAM>(old));
  return true;
}

// Scrolls the body by the least amount that shows the whole row. With the body's client area from
// 100 to 300, a row from 320 to 340 scrolls down by 40 and a row whose top is at 80 scrolls up by
// 20; a row already inside leaves the scroll position alone.
void CListUI::EnsureVisible(int iIndex) {
  CControlUI* c = GetItemAt(iIndex);
  if (!c) return;
  RECT body = m_pList->GetClientPos();
  RECT item = c->GetPos();
  SIZE pos = m_pList->GetScrollPos();
  if (item.top < body.top) pos.cy -= body.top - item.top;
  else if (item.bottom > body.bottom) pos.cy += item.bottom - body.bottom;
  else return;
  m_pList->SetScrollPos(pos);
}

void CListUI::SetPos(RECT rc, bool bNeedInvalidate) {
  // A header without columns takes no room.
  m_pHeader->SetInternVisible(IsVisible() && m_pHeader->GetCount() > 0);
  // Header visibility is decided before the layout so the body receives any room the header gives
  // up.
  CVerticalLayoutUI::SetPos(rc, bNeedInvalidate);
  // Columns are rebuilt on each layout; a hidden header leaves 0 columns, so text rows then draw
  // only their first text across the full row.
  m_ListInfo.nColumns = 0;
  if (m_pHeader && m_pHeader->IsVisible()) {
    int n = std::min(m_pHeader->GetCount(), UILIST_MAX_COLUMNS);
    for (int i = 0; i < n; ++i) m_ListInfo.rcColumn[i] = m_pHeader->GetItemAt(i)->GetPos();
    m_ListInfo.nColumns = n;
  }
}

void CListUI::DoEvent(TEventUI& event) {
  if (ForwardMouseIfDisabled(event)) return;
  switch (event.Type) {
    case UIEVENT_SETFOCUS:
      m_bFocused = true;
      return;
    case UIEVENT_KILLFOCUS:
      m_bFocused = false;
      return;
    case UIEVENT_KEYDOWN:
      switch (event.chKey) {
        // Up and End search backwards, Down and Home forwards, through the body's FindSelectable;
        // the row found is selected and takes the focus.
        case VK_UP: SelectItem(m_pList->FindSelectable(m_iCurSel - 1, false), true); return;
        case VK_DOWN: SelectItem(m_pList->FindSelectable(m_iCurSel + 1, true), true); return;
        case VK_HOME: SelectItem(m_pList->FindSelectable(0, true), true); return;
        case VK_END: SelectItem(m_pList->FindSelectable(GetCount() - 1, false), true); return;
        // Return activates the selected row, which for list rows sends "itemactivate".
        case VK_RETURN:
          if (m_iCurSel >= 0) {
            if (CControlUI* c = GetItemAt(m_iCurSel)) c->Activate();
          }
          return;
        default: break;
      }
      break;
    case UIEVENT_SCROLLWHEEL:
      // The wheel scrolls the body only while its vertical scroll bar is visible; otherwise the
      // base handler gets it.
      if (m_pList->GetVerticalScrollBar() && m_pList->GetVerticalScrollBar()->IsVisible()) {
        m_pList->DoEvent(event);
        return;
      }
      break;
    default:
      break;
  }
  CVerticalLayoutUI::DoEvent(event);
}

void CListUI::SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) {
  auto is = [&](LPCTSTR n) { return EqualsNoCase(pstrName, n); };
  // Any value other than "hidden" shows the header.
  if (is(L"header")) m_pHeader->SetVisible(!EqualsNoCase(pstrValue, L"hidden"));
  else if (is(L"headerbkimage")) m_pHeader->SetBkImage(pstrValue);
  else if (is(L"vscrollbar")) m_pList->EnableScrollBar(ParseBool(pstrValue), m_pList->GetHorizontalScrollBar() != nullptr);
  else if (is(L"hscrollbar")) m_pList->EnableScrollBar(m_pList->GetVerticalScrollBar() != nullptr, ParseBool(pstrValue));
  else if (is(L"itemfont")) m_ListInfo.nFont = ParseInt(pstrValue);
  else if (is(L"itemalign")) {
    CDuiString v = pstrValue;
    // Clearing all three bits means a value with neither "center" nor "right" aligns left, since
    // DT_LEFT is 0.
    m_ListInfo.uTextStyle &= ~(DT_LEFT | DT_CENTER | DT_RIGHT);
    if (v.find(L"center") != CDuiString::npos) m_ListInfo.uTextStyle |= DT_CENTER;
    else if (v.find(L"right") != CDuiString::npos) m_ListInfo.uTextStyle |= DT_RIGHT;
  } else if (is(L"itemendellipsis")) {
    if (ParseBool(pstrValue)) m_ListInfo.uTextStyle |= DT_END_ELLIPSIS;
    else m_ListInfo.uTextStyle &= ~DT_END_ELLIPSIS;
  } else if (is(L"itemtextpadding")) m_ListInfo.rcTextPadding = ParseRect(pstrValue);
  else if (is(L"itemtextcolor")) m_ListInfo.dwTextColor = ParseColor(pstrValue);
  else if (is(L"itembkcolor")) m_ListInfo.dwBkColor = ParseColor(pstrValue);
  else if (is(L"itemselectedtextcolor")) m_ListInfo.dwSelectedTextColor = ParseColor(pstrValue);
  else if (is(L"itemselectedbkcolor")) m_ListInfo.dwSelectedBkColor = ParseColor(pstrValue);
  else if (is(L"itemhottextcolor")) m_ListInfo.dwHotTextColor = ParseColor(pstrValue);
  else if (is(L"itemhotbkcolor")) m_ListInfo.dwHotBkColor = ParseColor(pstrValue);
  else if (is(L"itemdisabledtextcolor")) m_ListInfo.dwDisabledTextColor = ParseColor(pstrValue);
  else if (is(L"itemlinecolor")) m_ListInfo.dwLineColor = ParseColor(pstrValue);
  else if (is(L"itemshowhtml")) m_ListInfo.bShowHtml = ParseBool(pstrValue);
  else CVerticalLayoutUI::SetAttribute(pstrName, pstrValue);
}

}  // namespace DuiLib
