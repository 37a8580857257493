// A picture card: a fixed 300 x 120 card with a framed picture on the left and four text
// lines on the right. The card sets neither the texts nor the picture: the skin or other
// code fills them.
#pragma once
#include "controls/Buttons.h"
#include "controls/ControlParts.h"
#include "controls/CustomLayouts.h"
#include "controls/PictureControl.h"

class CCst_Pic_CardUI : public DuiLib::CHorizontalLayoutUI {
public:
  static constexpr int kLines = 4;

  CCst_Pic_CardUI();
  ~CCst_Pic_CardUI() override;
  DuiLib::LPCTSTR GetClass() const override;
  DuiLib::LPVOID GetInterface(DuiLib::LPCTSTR pstrName) override;
  void DoInit() override;

  UIControlEx* GetPicture() const { return m_pPicture; }
  // Text line 1-4, or null.
  CCst_LabelUI* GetLine(int k) const { return k >= 1 && k <= kLines ? m_pLabels[k - 1] : nullptr; }
  DuiLib::CContainerUI* GetFrame() const { return m_pFrame; }
  DuiLib::CContainerUI* GetPictureColumn() const { return m_pPicColumn; }
  DuiLib::CContainerUI* GetTextColumn() const { return m_pTextColumn; }

private:
  CPartList m_owned;
  CCst_HorizontalLayoutUI* m_pFrame;
  CCst_VerticalLayoutUI* m_pPicColumn;
  CCst_VerticalLayoutUI* m_pTextColumn;
  UIControlEx* m_pPicture;
  CCst_LabelUI* m_pLabels[kLines];
};
