/*
 * Tests the loading of a text list of NV items, each line an id followed by a name, into the
 * engine's fixed table of NV_ITEM_SLOTS slots.
 */
#include "engine/UpdateEngine.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

TEST(LoadNvItemList, ParsesIdsAndNamesAndSkipsEmptyLines) {
  fs::path list = fs::path(qmtest::MakeTempDir("qmsl_nv_list")) / "NVbackup_modem.txt";
  // The traced results are as follows. Blank lines are skipped, and "4 a b" gives id 4 with name "
  // b". "abc" gives id 0 with name "abc", and "\t-7x tail" gives -7 with name " tail".
  std::ofstream(list) << "550 nv_item_name\r\n\r\n4 a b\nabc\n\t-7x tail\n";
  CUpdateEngine engine;
  int count = -1;
  // An empty path returns 0 and leaves count untouched.
  EXPECT_EQ(engine.LoadNvItemList(L"", &count), 0);
  EXPECT_EQ(count, -1);
  ASSERT_EQ(engine.LoadNvItemList(list.wstring(), &count), 1);
  ASSERT_EQ(count, 4);
  struct Slot { int id; const char* name; };
  const Slot slots[] = {{550, " nv_item_name"}, {4, " b"}, {0, "abc"}, {-7, " tail"}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(engine.m_nvItems[i].id, slots[i].id);
    EXPECT_STREQ(engine.m_nvItems[i].name, slots[i].name);
  }
  fs::remove(list);
}

TEST(LoadNvItemList, KeepsWithinTheTableAndTheNameField) {
  fs::path list = fs::path(qmtest::MakeTempDir("qmsl_nv_list")) / "long.txt";
  {
    std::ofstream out(list);
    out << "1 " << std::string(100, 'n') << "\n";
    for (int i = 2; i <= 200; ++i) out << i << " x\n";
  }
  CUpdateEngine engine;
  int count = 0;
  ASSERT_EQ(engine.LoadNvItemList(list.wstring(), &count), 1);
  // The file has 200 lines, but count stops at NV_ITEM_SLOTS. Since ids run 1, 2 and so on by
  // line, the last slot holds the id NV_ITEM_SLOTS.
  EXPECT_EQ(count, NV_ITEM_SLOTS);
  // A 100-character name is cut to 63 characters.
  EXPECT_EQ(std::strlen(engine.m_nvItems[0].name), 63u);
  EXPECT_EQ(engine.m_nvItems[NV_ITEM_SLOTS - 1].id, NV_ITEM_SLOTS);
  fs::remove(list);
}

}  // namespace
