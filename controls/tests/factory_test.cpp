// The control factory: the tags it answers, in any case, and the ones it leaves to the library.
#include "controls/ControlFactory.h"
#include "platform/core/Text.h"
#include "platform/dui/UIDlgBuilder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace DuiLib;

namespace {

// Tags match in any case, and each control answers its interface name in any case. Some tags share
// a class or an interface: Cst_V_H_AdjLayout builds CCst_VerticalLayoutUI, and three of the tags
// answer "Cst_VerticalLayout".
TEST(ControlFactory, EachCustomTagCreatesItsControlWithoutRegardToCase) {
  struct Row {
    LPCTSTR tag;
    LPCTSTR cls;
    LPCTSTR interface;  // answered by the control itself, in any case
  } rows[] = {
      {L"cst_drawer", L"CCst_DrawerUI", L"Cst_Drawer"},
      {L"Cst_Button", L"CCst_ButtonUI", L"cst_button"},
      {L"cst_label", L"CCst_LabelUI", L"Cst_Label"},
      {L"CST_LABEL", L"CCst_LabelUI", L"CST_LABEL"},
      {L"Cst_H_CenterLayout", L"CCst_H_CenterLayoutUI", L"Cst_H_CenterLayout"},
      {L"cst_v_centerlayout", L"CCst_V_CenterLayoutUI", L"Cst_VerticalLayout"},
      {L"Cst_HPopCard", L"CCst_HPopCardUI", L"Cst_HPopCard"},
      {L"cst_vpop", L"CCst_VPopUI", L"Cst_VPop"},
      {L"Cst_TabCo", L"CCst_TabCoUI", L"cst_tabco"},
      {L"Cst_V_H_AdjLayout", L"CCst_VerticalLayoutUI", L"Cst_VerticalLayout"},
      {L"Cst_ValueEdit", L"CCst_ValueEdit_UI", L"cst_valueedit"},
      {L"Cst_Edit", L"CCst_Edit_UI", L"Cst_Edit"},
      {L"CST_EDIT", L"CCst_Edit_UI", L"vrex_ceditui"},
      {L"cst_valadjmodual", L"CCst_ValAdjModual_UI", L"Cst_ValAdjModual"},
      {L"Cst_TxVAM", L"CCst_TxVAM_UI", L"cst_txvam"},
      {L"cst_h4v3co", L"CCst_H4V3CO_UI", L"Cst_H4V3CO"},
      {L"controlex", L"UIControlEx", L"ControlEx"},
      {L"CST_PIC_CARD", L"CCst_Pic_CardUI", L"cst_pic_card"},
      {L"Cst_Option", L"CCst_OptionUI", L"Cst_Option"},
      {L"zv_collocation_list", L"ZV_Collocation_List", L"Cst_VerticalLayout"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(qm::WideToUtf8(row.tag));
    // The unique_ptr owns each created control and deletes it at the end of its row.
    std::unique_ptr<CControlUI> control(CreateCustomControl(row.tag));
    ASSERT_NE(control, nullptr);
    EXPECT_STREQ(control->GetClass(), row.cls);
    EXPECT_EQ(control->GetInterface(row.interface), control.get());
  }
}

TEST(ControlFactory, TagsOfTheLibraryAndUnknownTagsGetNull) {
  // Library tags must get null from the factory; these cases also cover an empty tag, the bare
  // "Cst_" prefix and an unknown name.
  for (LPCTSTR tag : {L"Button", L"Edit", L"Label", L"VerticalLayout", L"Option", L"", L"Cst_", L"Cst_Nothing"}) {
    SCOPED_TRACE(qm::WideToUtf8(tag));
    EXPECT_EQ(CreateCustomControl(tag), nullptr);
  }
  EXPECT_EQ(CreateCustomControl(nullptr), nullptr);
}

// A collocation list builds 502 controls: the skin builder counts them against its bound
// on elements, and refuses a skin past it as it refuses one with too many elements.
TEST(ControlFactory, TheControlsATagBuildsCountAgainstTheSkinsElementBound) {
  // Adapts CreateCustomControl to the builder's callback, so every tag the builder meets is
  // offered to the factory.
  struct Factory : IDialogBuilderCallback {
    CControlUI* CreateControl(LPCTSTR tag) override { return CreateCustomControl(tag); }
  } factory;
  struct Case {
    int lists;
    bool built;
  } cases[] = {{19, true}, {20, false}};
  // Each list counts 502 controls: 19 lists make 9538 and stay under the bound of 10000, while 20
  // make 10040 and the skin is refused.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.lists) + " lists");
    std::wstring xml = L"<Window><VerticalLayout>";
    for (int i = 0; i < c.lists; ++i) xml += L"<ZV_Collocation_List/>";
    xml += L"</VerticalLayout></Window>";
    CDialogBuilder builder;
    // On refusal Create returns null; on success the root is owned here and the error message
    // stays empty.
    std::unique_ptr<CControlUI> root(builder.Create(xml.c_str(), nullptr, &factory));
    EXPECT_EQ(root != nullptr, c.built);
    EXPECT_EQ(builder.GetLastErrorMessage(), c.built ? L"" : L"skin refused: more than 10000 elements");
  }
}

}  // namespace
