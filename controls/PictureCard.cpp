/*
 * Builds a card from parts made in the constructor. DoInit nests the frame in the card, the
 * picture and text columns in the frame, the picture in its column and the four labels in the text
 * column. It then fixes the card's size and styles the parts.
 */
#include "controls/PictureCard.h"

using namespace DuiLib;

CCst_Pic_CardUI::CCst_Pic_CardUI() {
  m_pFrame = m_owned.Make<CCst_HorizontalLayoutUI>();
  m_pPicColumn = m_owned.Make<CCst_VerticalLayoutUI>();
  m_pTextColumn = m_owned.Make<CCst_VerticalLayoutUI>();
  m_pPicture = m_owned.Make<UIControlEx>();
  for (auto*& label : m_pLabels) label = m_owned.Make<CCst_LabelUI>();
}

CCst_Pic_CardUI::~CCst_Pic_CardUI() = default;

LPCTSTR CCst_Pic_CardUI::GetClass() const { return L"CCst_Pic_CardUI"; }

LPVOID CCst_Pic_CardUI::GetInterface(LPCTSTR pstrName) {
  if (EqualsNoCase(pstrName, L"Cst_Pic_Card")) return this;
  return CHorizontalLayoutUI::GetInterface(pstrName);
}

void CCst_Pic_CardUI::DoInit() {
  m_owned.Placed(m_pFrame, Add(m_pFrame));
  m_owned.Placed(m_pPicColumn, m_pFrame->Add(m_pPicColumn));
  m_owned.Placed(m_pTextColumn, m_pFrame->Add(m_pTextColumn));
  m_owned.Placed(m_pPicture, m_pPicColumn->Add(m_pPicture));
  for (CCst_LabelUI* label : m_pLabels) m_owned.Placed(label, m_pTextColumn->Add(label));
  SetFixedWidth(300);
  SetFixedHeight(120);

  m_pFrame->SetAttribute(L"bkcolor", L"#FF555555");
  m_pFrame->SetAttribute(L"inset", L"5,5,5,5");
  m_pFrame->SetAttribute(L"childpadding", L"10");
  // The frame has 5-pixel insets and 10-pixel child padding. If the frame fills the 300-wide card,
  // that leaves 300 - 5 - 5 - 10 - 100 = 180 pixels for the text column.
  m_pPicColumn->SetFixedWidth(100);
  // The digits are separated by full-width commas, as the card has always written them.
  m_pPicColumn->SetAttribute(L"bordersize", L"2\uFF0C2\uFF0C2\uFF0C2");
  m_pPicColumn->SetAttribute(L"inset", L"2\uFF0C2\uFF0C2\uFF0C2");
  m_pPicColumn->SetAttribute(L"bordercolor", L"#FF151515");
  for (CCst_LabelUI* label : m_pLabels) {
    label->SetAttribute(L"textcolor", L"#FFFFFFFF");
    label->SetAttribute(L"font", L"8");
  }
}
