/*
 * Maps each custom skin tag to a function that creates its control, using a table searched in
 * order.
 */
#include "controls/ControlFactory.h"

#include "controls/AdjustableLayout.h"
#include "controls/Buttons.h"
#include "controls/CenterLayouts.h"
#include "controls/CollocationList.h"
#include "controls/Drawer.h"
#include "controls/EditControls.h"
#include "controls/GridLayout.h"
#include "controls/PictureCard.h"
#include "controls/PictureControl.h"
#include "controls/PopCards.h"
#include "controls/TabContainer.h"
#include "controls/ValueControls.h"

#include <new>

using namespace DuiLib;

namespace {

template <class T>
CControlUI* Make() {
  // nothrow new gives null when memory runs out, which the caller sees just as it sees an unknown
  // tag.
  return new (std::nothrow) T;
}

// One table entry: the tag text and the creation function for it.
struct FactoryRow {
  LPCTSTR tag;
  CControlUI* (*create)();
};

// In the order the tags are tried; the first equal tag wins.
constexpr FactoryRow kRows[] = {
    {L"Cst_Drawer", Make<CCst_DrawerUI>},
    {L"Cst_Button", Make<CCst_ButtonUI>},
    {L"Cst_Label", Make<CCst_LabelUI>},
    {L"Cst_H_CenterLayout", Make<CCst_H_CenterLayoutUI>},
    {L"Cst_V_CenterLayout", Make<CCst_V_CenterLayoutUI>},
    {L"Cst_HPopCard", Make<CCst_HPopCardUI>},
    {L"Cst_VPop", Make<CCst_VPopUI>},
    {L"Cst_TabCo", Make<CCst_TabCoUI>},
    {L"Cst_V_H_AdjLayout", Make<CCst_V_H_AdjLayoutUI>},
    {L"Cst_ValueEdit", Make<CCst_ValueEdit_UI>},
    {L"Cst_Edit", Make<CCst_Edit_UI>},
    {L"Cst_ValAdjModual", Make<CCst_ValAdjModual_UI>},
    {L"Cst_TxVAM", Make<CCst_TxVAM_UI>},
    {L"Cst_H4V3CO", Make<CCst_H4V3CO_UI>},
    {L"ControlEx", Make<UIControlEx>},
    {L"Cst_Pic_Card", Make<CCst_Pic_CardUI>},
    {L"Cst_Option", Make<CCst_OptionUI>},
    {L"ZV_Collocation_List", Make<ZV_Collocation_List>},
};

}  // namespace

CControlUI* CreateCustomControl(LPCTSTR tag) {
  // A null tag matches nothing.
  if (!tag) return nullptr;
  for (const FactoryRow& row : kRows)
    if (EqualsNoCase(tag, row.tag)) return row.create();
  return nullptr;
}
