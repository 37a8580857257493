// The collocation list: its seven empty rows, the looks of its fields, which fields take
// the mouse, and the double-click notification of the third field.
#include "controls/CollocationList.h"
#include "controls/tests/support/SkinHost.h"

#include <gtest/gtest.h>

#include <string>

using namespace ctltest;

namespace {

// The window is 400 square, taller than the list's own 354.
std::unique_ptr<SkinHost> OpenList() { return OpenSkin(L"<ZV_Collocation_List name=\"list\"/>", 400, 400); }

// Seven rows of 50 start after the 2-pixel inset, so row 3 spans 102 to 152. The last row ends at
// 352, and the bottom inset brings the list to 354.
TEST(CollocationList, SevenEmptyRowsShowAfterInitialisation) {
  auto host = OpenList();
  ASSERT_TRUE(host);
  auto* list = host->Find<ZV_Collocation_List>(L"list");
  ASSERT_NE(list, nullptr);
  // Both its own class name and the vertical layout's name give back the list itself.
  EXPECT_EQ(list->GetInterface(L"zv_collocation_list"), list);
  EXPECT_EQ(list->GetInterface(L"CST_VERTICALLAYOUT"), list);
  EXPECT_EQ(list->GetHeight(), 354);
  EXPECT_NE(list->GetVerticalScrollBar(), nullptr);
  CContainerUI* column = list->GetColumn();
  EXPECT_EQ(column->GetPos(), (RECT{0, 0, 400, 354}));
  EXPECT_EQ(column->GetBkColor(), 0xFF666666u);
  EXPECT_EQ(column->GetInset(), (RECT{2, 2, 2, 2}));
  for (int row = 1; row <= ZV_Collocation_List::kRows; ++row) {
    SCOPED_TRACE("row " + std::to_string(row));
    CControlUI* holder = list->GetRow(row);
    // Rows past the seventh are hidden, so their positions and fields are not checked.
    ASSERT_EQ(holder->IsVisible(), row <= 7);
    if (row > 7) continue;
    EXPECT_EQ(holder->GetPos(), (RECT{2, 2 + 50 * (row - 1), 398, 2 + 50 * row}));
    Option_Item_3* item = list->GetItem(row);
    for (int i = 0; i < 3; ++i) {
      SCOPED_TRACE("field " + std::to_string(i));
      CCst_Option_BKUI* field = item->GetField(i);
      // Every row reuses the same three field names, so fields are reached through GetItem and
      // GetField, not found by name.
      EXPECT_EQ(field->GetName(), L"Option_Item_3_" + std::to_wstring(i));
      EXPECT_EQ(field->GetFont(), 10);
      EXPECT_EQ(field->GetTextColor(), 0xFFFFFFFFu);
      // Only the second field (index 1) drops DT_CENTER.
      EXPECT_EQ((field->GetTextStyle() & DT_CENTER) == 0, i == 1);  // the second aligned left
      EXPECT_EQ(field->GetBkColor(), 0xFF333333u);
      EXPECT_EQ(field->GetBorderColor(), 0xFF797979u);
      EXPECT_FALSE(field->IsOn());
      EXPECT_EQ(field->GetText(), L"");
      // An empty field takes no mouse input.
      EXPECT_FALSE(field->IsMouseEnabled());
    }
  }
  // Row indexes 0 and 101 lie outside the list and give null.
  EXPECT_EQ(list->GetItem(0), nullptr);
  EXPECT_EQ(list->GetItem(101), nullptr);
}

TEST(CollocationList, AFieldTakesTheMouseWhileItHasAText) {
  auto host = OpenList();
  ASSERT_TRUE(host);
  Option_Item_3* item = host->Find<ZV_Collocation_List>(L"list")->GetItem(1);
  // SetTexts sets each field's text and tooltip together. A field takes the mouse exactly when its
  // text is non-empty.
  item->SetTexts(L"COM3", L"", L"115200");
  const wchar_t* texts[] = {L"COM3", L"", L"115200"};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE("field " + std::to_string(i));
    EXPECT_EQ(item->GetField(i)->GetText(), texts[i]);
    EXPECT_EQ(item->GetField(i)->GetToolTip(), texts[i]);
    EXPECT_EQ(item->GetField(i)->IsMouseEnabled(), *texts[i] != L'\0');
  }
}

// Only a double click on the third field (index 2), while it has a text, raises the notification,
// whichever row it is in. Row 3's third field is empty, and row 2's second field is empty.
TEST(CollocationList, ADoubleClickOnAThirdFieldWithATextTellsTheWindow) {
  struct Case {
    const char* what;
    int row, field;
    bool notified;
  } cases[] = {
      {"third field with a text", 2, 2, true},
      {"third field of another row", 5, 2, true},
      {"first field with a text", 2, 0, false},
      {"empty second field", 2, 1, false},
      {"empty third field", 3, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto host = OpenList();
    ASSERT_TRUE(host);
    auto* list = host->Find<ZV_Collocation_List>(L"list");
    list->GetItem(2)->SetTexts(L"a", L"", L"c");
    list->GetItem(3)->SetTexts(L"a", L"b", L"");
    list->GetItem(5)->SetTexts(L"", L"", L"e");
    CCst_Option_BKUI* field = list->GetItem(c.row)->GetField(c.field);
    host->DoubleClick(Centre(field));
    // An ASSERT here stops the case on a wrong count, so the loop below only checks sender and
    // wParam when the count is right.
    ASSERT_EQ(host->Count(L"ZV_COLC_List_MES_IT_DBCLK"), c.notified ? 1 : 0);
    for (const Note& note : host->notes) {
      if (note.type != L"ZV_COLC_List_MES_IT_DBCLK") continue;
      // The notification names the field itself as sender and carries wParam 0.
      EXPECT_EQ(note.sender, field);
      EXPECT_EQ(note.wParam, 0u);
    }
  }
}

// Even with texts, so that every field takes the mouse, a press and release neither turns a field
// on nor changes its background, and raises no click or selectchanged.
TEST(CollocationList, APressChangesNoLookAndSelectsNothing) {
  auto host = OpenList();
  ASSERT_TRUE(host);
  Option_Item_3* item = host->Find<ZV_Collocation_List>(L"list")->GetItem(1);
  item->SetTexts(L"a", L"b", L"c");
  for (int i = 0; i < 3; ++i) {
    CCst_Option_BKUI* field = item->GetField(i);
    host->Press(Centre(field));
    host->Release(Centre(field));
    EXPECT_FALSE(field->IsOn()) << "field " << i;
    EXPECT_EQ(field->GetBkColor(), 0xFF333333u);
  }
  EXPECT_EQ(host->Count(L"click"), 0);
  EXPECT_EQ(host->Count(L"selectchanged"), 0);
}

// Showing rows 8 to 10 and fixing the column at 504 (2 + 10 × 50 + 2) makes the column taller than
// the 354 list, which gives it a scroll range. Row 1 gets texts so the field under the wheel takes
// the mouse.
TEST(CollocationList, TheListScrollsWithTheWheelWhenItsRowsOutgrowIt) {
  auto host = OpenList();
  ASSERT_TRUE(host);
  auto* list = host->Find<ZV_Collocation_List>(L"list");
  for (int row = 8; row <= 10; ++row) list->GetRow(row)->SetVisible(true);
  list->GetColumn()->SetFixedHeight(504);
  list->GetItem(1)->SetTexts(L"a", L"b", L"c");
  host->Layout();
  EXPECT_EQ(list->GetScrollPos().cy, 0);
  host->Wheel(Centre(list->GetItem(1)->GetField(0)), true);
  EXPECT_GT(list->GetScrollPos().cy, 0);
}

}  // namespace
