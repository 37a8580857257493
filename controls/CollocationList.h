// The collocation list: a fixed-height column of up to 100 rows of three text fields, of
// which seven empty rows show after initialisation. A field takes the mouse only while it
// has a text; a double-click on the third field of a row tells the window
// "ZV_COLC_List_MES_IT_DBCLK" with that field as sender.
#pragma once
#include "controls/Buttons.h"
#include "controls/ControlParts.h"
#include "controls/CustomLayouts.h"

// One row's three fields, named "Option_Item_3_0" to "Option_Item_3_2" by their position.
class Option_Item_3 : public CCst_HorizontalLayoutUI {
public:
  static constexpr int kFields = 3;

  Option_Item_3();
  ~Option_Item_3() override;
  void DoInit() override;

  // Field k shows text k, also as its tooltip, and takes the mouse when that text is not empty.
  void SetTexts(DuiLib::LPCTSTR text1, DuiLib::LPCTSTR text2, DuiLib::LPCTSTR text3);
  // The field at position 0-2, or null.
  CCst_Option_BKUI* GetField(int position) const;

private:
  void StyleItem();

  CPartList m_owned;
  CCst_Option_BKUI* m_pFields[kFields];
};

class ZV_Collocation_List : public CCst_VerticalLayoutUI {
public:
  static constexpr int kRows = 100;
  static constexpr int kShownRows = 7;

  ZV_Collocation_List();
  ~ZV_Collocation_List() override;
  DuiLib::LPCTSTR GetClass() const override;
  DuiLib::LPVOID GetInterface(DuiLib::LPCTSTR pstrName) override;
  void DoInit() override;
  void DoEvent(DuiLib::TEventUI& event) override;

  // Shows rows 1-7 with empty texts and hides the others.
  void ClearRows();
  // Row 1-100 and its holder, or null.
  Option_Item_3* GetItem(int row) const;
  DuiLib::CControlUI* GetRow(int row) const;
  DuiLib::CContainerUI* GetColumn() const { return m_pColumn; }

private:
  CCst_VerticalLayoutUI* m_pColumn;
  CCst_HorizontalLayoutUI* m_pRows[kRows];
  Option_Item_3* m_pItems[kRows];
};
