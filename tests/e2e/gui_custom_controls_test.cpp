// The main window built from a skin that holds every custom control beside the window's
// own controls: the window's factory creates them, synthetic input drives them (clicks,
// double-clicks, drags, the wheel), the window hears their notifications, and a picture
// of it is kept. Each control has its case on a fresh window; none makes the window
// speak up.
#include "ui/tests/support/UiFixture.h"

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
#include "platform/core/Text.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using namespace DuiLib;

namespace {

// Every notification the main window's paint manager sends, in order.
class NoteRecorder : public INotifyUI {
public:
  void Notify(TNotifyUI& msg) override { notes.push_back({msg.sType, msg.pSender, msg.wParam}); }
  int Count(const std::wstring& type, CControlUI* sender = nullptr) const {
    int n = 0;
    for (const Note& note : notes)
      if (note.type == type && (!sender || note.sender == sender)) ++n;
    return n;
  }
  struct Note {
    std::wstring type;
    CControlUI* sender;
    WPARAM wParam;
  };
  std::vector<Note> notes;
};

POINT Centre(CControlUI* c) {
  const RECT rc = c->GetPos();
  return POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
}

class GuiCustomControlsTest : public UiFixture {
protected:
  void SetUp() override {
    UiFixture::SetUp();
    if (HasFatalFailure()) return;
    UseEmptyDeviceRoot();
    OpenMainWindow(qm::Utf8ToWide(std::string(std::getenv("QM_SOURCE_DIR")) + "/tests/e2e/skins/custom_controls.xml"));
    if (HasFatalFailure()) return;
    Frame().GetPaintManager()->AddNotifier(&m_notes);
  }
  void TearDown() override {
    if (m_frontEnd) {
      // None of it made the window speak up.
      EXPECT_TRUE(Boxes().empty());
      EXPECT_TRUE(Text(L"Tips_LB").empty());
      Frame().GetPaintManager()->RemoveNotifier(&m_notes);
    }
    UiFixture::TearDown();
  }

  template <class T>
  T* Get(const wchar_t* name) {
    auto* control = dynamic_cast<T*>(Control(name));
    EXPECT_NE(control, nullptr) << qm::WideToUtf8(name);
    return control;
  }
  void Relayout() { uitest::Layout(&Frame()); }

  // What other code gives the controls that show texts and pictures of their own.
  void FillCard(CCst_Pic_CardUI* card) {
    card->GetPicture()->SetBkImage(L"skin/res/logo.png");
    card->GetLine(1)->SetText(L"Module ZX200");
    card->GetLine(2)->SetText(L"Firmware 01.002");
  }
  void FillList(ZV_Collocation_List* list) {
    const wchar_t* rows[][3] = {{L"COM3", L"AT port", L"115200"}, {L"COM1", L"Diagnostics", L"921600"},
                                {L"COM4", L"Modem", L""}};
    for (int row = 1; row <= 3; ++row) list->GetItem(row)->SetTexts(rows[row - 1][0], rows[row - 1][1], rows[row - 1][2]);
  }
  void TitleRow(CCst_TxVAM_UI* txvam) { txvam->GetLabel()->SetText(L"Exposure"); }

  // The numeric edit: typed into, stepped by a key and the wheel, held within 0 to 50.
  void UseNumericEdit() {
    ASSERT_TRUE(uitest::WaitUntilActive(&Frame()));
    auto* numedit = Get<CCst_Edit_UI>(L"numedit");
    ASSERT_TRUE(uitest::ClickAt(&Frame(), Centre(numedit)));
    ASSERT_NE(numedit->GetNativeWindow(), nullptr);
    ASSERT_TRUE(uitest::TypeText(&Frame(), L"250"));
    EXPECT_EQ(numedit->GetText(), L"250");
    ASSERT_TRUE(uitest::PressKey(&Frame(), VK_UP));  // 251, brought back to the maximum
    EXPECT_EQ(numedit->GetText(), L"50");
    ASSERT_TRUE(uitest::WheelAt(&Frame(), Centre(numedit), -1));
    EXPECT_EQ(numedit->GetText(), L"49");
    ASSERT_TRUE(uitest::KeyDown(&Frame(), VK_RETURN));
    EXPECT_EQ(m_notes.Count(L"return", numedit), 1);
    ASSERT_TRUE(uitest::KeyUp(&Frame(), VK_RETURN));
    EXPECT_GE(m_notes.Count(L"textchanged", numedit), 3);
  }

  NoteRecorder m_notes;
};

TEST_F(GuiCustomControlsTest, EveryCustomTagBecomesItsControl) {
  // The window's own start-up ran on the controls it needs.
  EXPECT_EQ(Text(L"Instance_Name_LB").rfind(L"Quenmark: ", 0), 0u);
  EXPECT_TRUE(Selected(L"radio1"));
  EXPECT_FALSE(Visible(L"Opt_X_co"));

  struct Tag {
    const wchar_t* name;
    const wchar_t* cls;
  } tags[] = {
      {L"drawer", L"CCst_DrawerUI"},        {L"cstbtn", L"CCst_ButtonUI"},
      {L"cstlabel", L"CCst_LabelUI"},       {L"hcentre", L"CCst_H_CenterLayoutUI"},
      {L"P_2", L"CCst_V_CenterLayoutUI"},   {L"popcard", L"CCst_HPopCardUI"},
      {L"vpop", L"CCst_VPopUI"},            {L"tab_set", L"CCst_TabCoUI"},
      {L"adj", L"CCst_VerticalLayoutUI"},   {L"P_1", L"CCst_H4V3CO_UI"},
      {L"card", L"CCst_Pic_CardUI"},        {L"cstopt", L"CCst_OptionUI"},
      {L"colc", L"ZV_Collocation_List"},   {L"valedit", L"CCst_ValueEdit_UI"},
      {L"numedit", L"CCst_Edit_UI"},        {L"module", L"CCst_ValAdjModual_UI"},
      {L"txvam", L"CCst_TxVAM_UI"},         {L"picture", L"UIControlEx"},
  };
  for (const Tag& tag : tags) {
    CControlUI* control = Control(tag.name);
    ASSERT_NE(control, nullptr) << qm::WideToUtf8(tag.name);
    EXPECT_STREQ(control->GetClass(), tag.cls) << qm::WideToUtf8(tag.name);
  }
  EXPECT_NE(Get<CCst_V_H_AdjLayoutUI>(L"adj"), nullptr);
}

TEST_F(GuiCustomControlsTest, DrawerTogglesOnEachClickOfItsBar) {
  auto* drawer = Get<CCst_DrawerUI>(L"drawer");
  ASSERT_TRUE(Click(L"btn2"));
  EXPECT_EQ(m_notes.Count(L"DrawerBack", drawer), 1);
  EXPECT_FALSE(drawer->IsOut());
  ASSERT_TRUE(Click(L"btn3"));
  EXPECT_EQ(m_notes.Count(L"DrawerOut", drawer), 1);
  EXPECT_TRUE(drawer->IsOut());
  EXPECT_EQ(m_notes.Count(L"click", drawer->GetButton(2)), 2);
}

TEST_F(GuiCustomControlsTest, TabContainerSwitchesOpenTabsAndDragsItsEdgeWithinLimits) {
  // Open tabs switch the page, closed ones do nothing.
  auto* tabs = Get<CCst_TabCoUI>(L"tab_set");
  EXPECT_TRUE(Visible(L"P_1"));
  EXPECT_FALSE(Visible(L"P_2"));
  EXPECT_EQ(Text(L"tab_p2"), L"Card");
  ASSERT_TRUE(Click(L"tab_p2"));
  EXPECT_FALSE(Visible(L"P_1"));
  EXPECT_TRUE(Visible(L"P_2"));
  ASSERT_TRUE(Click(L"tab_p3"));
  EXPECT_TRUE(Visible(L"P_2"));
  EXPECT_EQ(tabs->GetStrip()->GetCurrent(), 2);
  Relayout();

  // The container's bottom edge drags within its limits.
  RECT rc = tabs->GetPos();
  ASSERT_TRUE(uitest::Drag(&Frame(), POINT{rc.left + 100, rc.bottom - 3}, POINT{rc.left + 100, rc.bottom + 37}));
  Relayout();
  EXPECT_EQ(tabs->GetHeight(), 340);
  for (int by : {20, 40}) {  // to the maximum, then beyond it: dropped
    rc = tabs->GetPos();
    ASSERT_TRUE(uitest::Drag(&Frame(), POINT{rc.left + 100, rc.bottom - 3}, POINT{rc.left + 100, rc.bottom - 3 + by}));
    Relayout();
    EXPECT_EQ(tabs->GetHeight(), 360);
  }
}

TEST_F(GuiCustomControlsTest, PictureCardSitsInItsPageAndPassesTheWheelOn) {
  ASSERT_TRUE(Click(L"tab_p2"));
  Relayout();
  // Centred in its page, 300 x 120.
  auto* card = Get<CCst_Pic_CardUI>(L"card");
  EXPECT_EQ(RectWidth(card->GetPos()), 300);
  EXPECT_EQ(RectHeight(card->GetPos()), 120);
  // The card leaves its picture and lines to other code.
  EXPECT_TRUE(card->GetLine(1)->GetText().empty());
  FillCard(card);

  // The wheel over the card goes up through the custom layouts to the page area, which scrolls.
  CContainerUI* pages = Get<CCst_TabCoUI>(L"tab_set")->GetPageArea();
  ASSERT_GT(pages->GetScrollRange().cy, 0);
  ASSERT_TRUE(uitest::WheelAt(&Frame(), Centre(card), -1));
  EXPECT_GT(pages->GetScrollPos().cy, 0);
  ASSERT_TRUE(uitest::WheelAt(&Frame(), Centre(card), 1));
  EXPECT_EQ(pages->GetScrollPos().cy, 0);
}

TEST_F(GuiCustomControlsTest, GridSeatsItsButtonsWhereTheSkinSays) {
  ASSERT_TRUE(Click(L"tab_p1"));
  Relayout();
  auto* grid = Get<CCst_H4V3CO_UI>(L"P_1");
  EXPECT_EQ(Control(L"g1")->GetParent(), grid->GetCell(3, 1));
  EXPECT_EQ(Control(L"g2")->GetParent(), grid->GetCell(1, 0));
  EXPECT_FALSE(grid->GetCell(0, 2)->GetParent()->IsVisible());  // "H_V_num" shows two rows
  ASSERT_TRUE(Click(L"g5"));
  EXPECT_EQ(m_notes.Count(L"click", Control(L"g5")), 1);
}

TEST_F(GuiCustomControlsTest, AdjustableLayoutDragsBothEdgesByItsCorner) {
  // Its corner shows the diagonal cursor.
  auto* adj = Get<CCst_V_H_AdjLayoutUI>(L"adj");
  const RECT rc = adj->GetPos();
  const POINT corner{rc.right - 2, rc.bottom - 2};
  ASSERT_TRUE(uitest::MoveMouse(&Frame(), corner));
  EXPECT_EQ(Frame().GetPaintManager()->GetCursor(), IDC_SIZENWSE);
  // Four moves of 7 or 8 across and 5 down; the first leaves the pointer within the
  // 6-pixel handle below the edge, so it does not count, for either edge.
  ASSERT_TRUE(uitest::Drag(&Frame(), corner, POINT{corner.x + 30, corner.y + 20}));
  Relayout();
  EXPECT_EQ(adj->GetWidth(), 160 + 30 - 7);
  EXPECT_EQ(adj->GetHeight(), 100 + 20 - 5);
}

TEST_F(GuiCustomControlsTest, CentringLayoutCentresItsChild) {
  const RECT outer = Control(L"hcentre")->GetPos(), inner = Control(L"centred")->GetPos();
  EXPECT_EQ(RectWidth(inner), 90);
  EXPECT_LE(std::abs((inner.left - outer.left) - (outer.right - inner.right)), 1);
}

TEST_F(GuiCustomControlsTest, PopCardAloneKeepsTheFirstRaised) {
  // A pop card alone has no open tab.
  auto* popcard = Get<CCst_HPopCardUI>(L"popcard");
  ASSERT_TRUE(uitest::ClickAt(&Frame(), Centre(popcard->GetPop(3)->GetTitle())));
  EXPECT_EQ(popcard->GetCurrent(), 1);
  EXPECT_TRUE(popcard->GetPop(1)->IsHighlighted());
}

TEST_F(GuiCustomControlsTest, CustomButtonLabelAndOption) {
  ASSERT_TRUE(Click(L"cstbtn"));
  EXPECT_EQ(m_notes.Count(L"click", Control(L"cstbtn")), 1);
  ASSERT_TRUE(Click(L"cstopt"));
  EXPECT_TRUE(Selected(L"cstopt"));
  EXPECT_EQ(m_notes.Count(L"selectchanged", Control(L"cstopt")), 1);
  EXPECT_GT(Control(L"cstlabel")->GetWidth(), 40);
}

TEST_F(GuiCustomControlsTest, CollocationListTellsADoubleClickOnAThirdField) {
  // Rows filled by other code.
  auto* list = Get<ZV_Collocation_List>(L"colc");
  FillList(list);
  Relayout();
  ASSERT_TRUE(uitest::DoubleClickAt(&Frame(), Centre(list->GetItem(2)->GetField(0))));
  ASSERT_TRUE(uitest::DoubleClickAt(&Frame(), Centre(list->GetItem(3)->GetField(2))));
  EXPECT_EQ(m_notes.Count(L"ZV_COLC_List_MES_IT_DBCLK"), 0);
  CControlUI* third = list->GetItem(2)->GetField(2);
  ASSERT_TRUE(uitest::DoubleClickAt(&Frame(), Centre(third)));
  EXPECT_EQ(m_notes.Count(L"ZV_COLC_List_MES_IT_DBCLK", third), 1);
}

TEST_F(GuiCustomControlsTest, PictureControlShowsTheImageItsSkinGives) {
  auto* picture = Get<UIControlEx>(L"picture");
  EXPECT_EQ(picture->GetBitmap(), nullptr);
  EXPECT_NE(uitest::PixelAt(&Frame(), Centre(picture)), 0xFF1E2530u);
}

TEST_F(GuiCustomControlsTest, NumericEditHoldsItsNumberWithinItsLimits) { UseNumericEdit(); }

TEST_F(GuiCustomControlsTest, ValueEditButtonsStepItsNumberAndTakeTheFocus) {
  // Pressing one takes the focus from the numeric edit, which keeps its number.
  ASSERT_NO_FATAL_FAILURE(UseNumericEdit());
  auto* numedit = Get<CCst_Edit_UI>(L"numedit");
  auto* valedit = Get<CCst_ValueEdit_UI>(L"valedit");
  EXPECT_EQ(valedit->GetHeight(), 34);
  for (CControlUI* button : {valedit->GetPlus(), valedit->GetPlus(), valedit->GetMinus()})
    ASSERT_TRUE(uitest::ClickAt(&Frame(), Centre(button)));
  EXPECT_EQ(valedit->GetEdit()->GetText(), L"1");
  EXPECT_TRUE(Pump([&] { return numedit->GetNativeWindow() == nullptr; }, 10000));
  EXPECT_EQ(numedit->GetText(), L"49");
}

TEST_F(GuiCustomControlsTest, ValueAdjustModuleFollowsItsSliderAndItsValueEdit) {
  // The slider dragged past its end, then a step of its value edit.
  auto* module = Get<CCst_ValAdjModual_UI>(L"module");
  CCst_Slider_UI* slider = module->GetSlider();
  const RECT thumb = slider->GetThumbRect();
  const POINT grip{(thumb.left + thumb.right) / 2, (thumb.top + thumb.bottom) / 2};
  ASSERT_TRUE(uitest::Drag(&Frame(), grip, POINT{slider->GetPos().right + 20, grip.y}));
  EXPECT_EQ(slider->GetValue(), 1080);
  EXPECT_EQ(module->GetValueEdit()->GetEdit()->GetText(), L"1080");
  EXPECT_EQ(m_notes.Count(L"valuechanged", slider), 1);
  ASSERT_TRUE(uitest::ClickAt(&Frame(), Centre(module->GetValueEdit()->GetMinus())));
  EXPECT_EQ(slider->GetValue(), 1079);
}

TEST_F(GuiCustomControlsTest, TitledRowTakesItsTitleFromOtherCode) {
  auto* txvam = Get<CCst_TxVAM_UI>(L"txvam");
  TitleRow(txvam);
  EXPECT_EQ(txvam->GetHeight(), 60);
}

// A picture of the whole window with the controls as other code fills them, on the card's page.
TEST_F(GuiCustomControlsTest, PictureOfTheWholeWindow) {
  FillCard(Get<CCst_Pic_CardUI>(L"card"));
  FillList(Get<ZV_Collocation_List>(L"colc"));
  TitleRow(Get<CCst_TxVAM_UI>(L"txvam"));
  ASSERT_TRUE(Click(L"tab_p2"));
  Relayout();
  std::filesystem::create_directories(ArtifactsDir());
  Grab("custom_controls.png");
  EXPECT_TRUE(std::filesystem::exists(ArtifactsDir() + "custom_controls.png"));
}

}  // namespace
