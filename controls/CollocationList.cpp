/*
 * Builds the collocation list as a column of rows, each holding one Option_Item_3 of three
 * non-toggling option buttons. All rows are built hidden; DoInit shows the first seven through
 * ClearRows. Callers fill a row through GetItem and SetTexts. Field events are forwarded to their
 * item, and row events to the list.
 */
#include "controls/CollocationList.h"

#include <string>

using namespace DuiLib;

// ---------------- Option_Item_3 ----------------

Option_Item_3::Option_Item_3() {
  for (int i = 0; i < kFields; ++i) {
    CCst_Option_BKUI* field = m_pFields[i] = m_owned.Make<CCst_Option_BKUI>();
    // Fields act as plain cells: they do not toggle and take no mouse input until SetTexts gives
    // them a text.
    field->SetToggle(false);
    field->SetName((L"Option_Item_3_" + std::to_wstring(i)).c_str());
    field->SetMouseEnabled(false);
  }
}

Option_Item_3::~Option_Item_3() = default;

CCst_Option_BKUI* Option_Item_3::GetField(int position) const {
  return position >= 0 && position < kFields ? m_pFields[position] : nullptr;
}

void Option_Item_3::DoInit() {
  for (CCst_Option_BKUI* field : m_pFields) {
    // Placed only here, so a field no container took stays in m_owned and is deleted with it.
    m_owned.Placed(field, Add(field));
    ForwardPartEvents(field, this);
  }
  StyleItem();
}

void Option_Item_3::StyleItem() {
  for (CCst_Option_BKUI* field : m_pFields) field->SetAttribute(L"font", L"10");
  m_pFields[1]->SetAttribute(L"align", L"left");
  for (CCst_Option_BKUI* field : m_pFields) {
    field->SetAttribute(L"textcolor", L"#FFFFFFFF");
    field->SetOffBkColor(L"#FF333333");
    // The current look is applied again so the new off background shows at once.
    if (field->IsOn()) field->ApplyOnLook();
    else field->ApplyOffLook();
  }
}

void Option_Item_3::SetTexts(LPCTSTR text1, LPCTSTR text2, LPCTSTR text3) {
  LPCTSTR texts[kFields] = {text1, text2, text3};
  for (int i = 0; i < kFields; ++i) {
    // A null text counts as empty: the field is cleared and stops taking the mouse.
    LPCTSTR text = texts[i] ? texts[i] : L"";
    m_pFields[i]->SetText(text);
    m_pFields[i]->SetToolTip(text);
    m_pFields[i]->SetMouseEnabled(*text != L'\0');
  }
}

// ---------------- ZV_Collocation_List ----------------

namespace {
constexpr int kRowHeight = 50;
constexpr int kListHeight = 354;  // seven rows and the column's inset
}  // namespace

ZV_Collocation_List::ZV_Collocation_List() {
  m_pColumn = new CCst_VerticalLayoutUI;
  for (int i = 0; i < kRows; ++i) {
    m_pRows[i] = new CCst_HorizontalLayoutUI;
    m_pItems[i] = new Option_Item_3;
    m_pRows[i]->Add(m_pItems[i]);
    m_pRows[i]->SetAttribute(L"visible", L"false");
    m_pRows[i]->SetFixedHeight(kRowHeight);
    m_pColumn->Add(m_pRows[i]);
    ForwardPartEvents(m_pRows[i], this);
  }
  CContainerUI::Add(m_pColumn);
}

ZV_Collocation_List::~ZV_Collocation_List() = default;

LPCTSTR ZV_Collocation_List::GetClass() const { return L"ZV_Collocation_List"; }

LPVOID ZV_Collocation_List::GetInterface(LPCTSTR pstrName) {
  if (EqualsNoCase(pstrName, L"ZV_Collocation_List")) return this;
  return CCst_VerticalLayoutUI::GetInterface(pstrName);
}

Option_Item_3* ZV_Collocation_List::GetItem(int row) const {
  // Rows are numbered from 1: row 1 is index 0 and row 100 is index 99, while 0 and 101 give null.
  return row >= 1 && row <= kRows ? m_pItems[row - 1] : nullptr;
}

CControlUI* ZV_Collocation_List::GetRow(int row) const { return row >= 1 && row <= kRows ? m_pRows[row - 1] : nullptr; }

void ZV_Collocation_List::DoInit() {
  // 354 is seven rows of 50 plus the column's top and bottom insets of 2 each.
  SetFixedHeight(kListHeight);
  SetAttribute(L"vscrollbar", L"true");
  m_pColumn->SetAttribute(L"bkcolor", L"#FF666666");
  m_pColumn->SetAttribute(L"inset", L"2,2,2,2");
  ClearRows();
}

void ZV_Collocation_List::ClearRows() {
  // Rows 1-7 show even when empty. Clearing the texts also takes the mouse from every field.
  for (int i = 0; i < kRows; ++i) m_pRows[i]->SetVisible(i < kShownRows);
  for (Option_Item_3* item : m_pItems) item->SetTexts(L"", L"", L"");
  m_pColumn->SetFixedHeight(kListHeight);
}

// The fields' events arrive through their item and row with the field as sender; the
// list keeps the wheel for itself.
void ZV_Collocation_List::DoEvent(TEventUI& event) {
  // Every row's third field has this same name, so only the sender pointer tells which row was
  // double-clicked.
  if (event.Type == UIEVENT_DBLCLICK && event.pSender && event.pSender->GetName() == L"Option_Item_3_2" && m_pManager)
    m_pManager->SendNotify(event.pSender, L"ZV_COLC_List_MES_IT_DBCLK", 0, 0, false);
  CVerticalLayoutUI::DoEvent(event);
}
