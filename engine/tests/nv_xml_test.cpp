/*
 * Tests how the engine turns a flash list of rows into the NV backup lists, and how a saved dump
 * is turned back into a restore list. GenerateReadWriteXML picks a row of the flash list for each
 * NV reserve setting and writes a read list and a write list, naming each dump
 * ZVAK/<serial>_<label>_nvbak.zvak. CheckRestoreDump and GenerateRestoreXML take the label from a
 * dump's file name, pick the matching row and judge the dump's size against it. The fixture runs
 * each test in a temporary working directory, where the generated lists land, and collects message
 * boxes in a vector instead of showing them.
 */
#include "device/Reporter.h"
#include "device/SharedTypes.h"
#include "engine/NvXml.h"
#include "engine/UpdateEngine.h"
#include "platform/core/Dialogs.h"
#include "platform/core/Paths.h"
#include "platform/core/Text.h"
#include "tests/support/Files.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// Runs each test in a fresh working directory and records message boxes.
class NvXmlTest : public ::testing::Test {
protected:
  void SetUp() override {
    m_oldDir = fs::current_path();
    m_dir = qmtest::MakeTempDir("nv_xml");
    fs::create_directories(m_dir / "fw");
    fs::current_path(m_dir);
    // The handler answers IDOK so that code waiting on a box goes on. Each box's text is recorded
    // for the tests to compare.
    qm::SetMessageBoxHandler([this](HWND, const std::wstring& text, const std::wstring&, UINT) {
      m_boxes.push_back(text);
      return IDOK;
    });
  }
  void TearDown() override {
    // The handler is cleared because it captures this fixture, which is destroyed after the test.
    qm::SetMessageBoxHandler({});
    fs::current_path(m_oldDir);
    fs::remove_all(m_dir);
  }
  // Each call overwrites the same list file, so a test that loops writes its rows afresh for each
  // case.
  std::wstring WriteList(const std::string& rows) {
    std::ofstream(m_dir / "fw/rawprogram_nand_p4K_b256K.xml")
        << "<?xml version=\"1.0\" ?>\n<data>\n" << rows << "</data>\n";
    return (m_dir / "fw/rawprogram_nand_p4K_b256K.xml").wstring();
  }
  static std::string Read(const std::string& path) {
    std::string content;
    qm::ReadFile(path, &content);
    return content;
  }

  fs::path m_oldDir, m_dir;
  std::vector<std::wstring> m_boxes;
};

// efs2 has size fields and PAGES_PER_BLOCK, fsg has an empty filename, and modem has no sector
// count. Only rows matched by a setting appear in the generated lists.
const char* kThreeRows =
    "  <program PAGES_PER_BLOCK=\"64\" SECTOR_SIZE_IN_BYTES=\"4096\" filename=\"efs2.mbn\" label=\"efs2\" "
    "last_sector=\"99\" num_partition_sectors=\"100\" physical_partition_number=\"0\" start_sector=\"0\"/>\n"
    "  <program SECTOR_SIZE_IN_BYTES=\"4096\" filename=\"\" label=\"fsg\" num_partition_sectors=\"20\" "
    "physical_partition_number=\"0\" start_sector=\"100\"/>\n"
    "  <program SECTOR_SIZE_IN_BYTES=\"4096\" filename=\"modem.ubi\" label=\"modem\" start_sector=\"120\"/>\n";
// NVRESERVE1 and NVRESERVE2 of the example settings.
const std::vector<std::wstring> kSettings = {L"efs2", L"fsg"};

TEST_F(NvXmlTest, ReadAndWriteListsNameEachDumpBySerialNumberAndLabel) {
  CUpdateEngine engine;
  engine.m_csNvReserve[0] = L"efs2";
  engine.m_csNvReserve[1] = L"fsg";
  int eraseMode = 0;
  // The serial number 8640 prefixes each dump name, and eraseMode is passed out through the
  // pointer.
  ASSERT_EQ(engine.GenerateReadWriteXML(WriteList(kThreeRows), (m_dir / "fw").wstring(), L"8640", &eraseMode), 1);

  // Apart from the opening tag, only the filename differs from the source row: it becomes the ZVAK
  // dump path.
  const std::string rows =
      " PAGES_PER_BLOCK=\"64\" SECTOR_SIZE_IN_BYTES=\"4096\" filename=\"ZVAK/8640_efs2_nvbak.zvak\" label=\"efs2\" "
      "last_sector=\"99\" num_partition_sectors=\"100\" physical_partition_number=\"0\" start_sector=\"0\" />\n";
  const std::string fsg =
      " SECTOR_SIZE_IN_BYTES=\"4096\" filename=\"ZVAK/8640_fsg_nvbak.zvak\" label=\"fsg\" "
      "num_partition_sectors=\"20\" physical_partition_number=\"0\" start_sector=\"100\" />\n";
  const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<data>\n";
  // The read list uses read tags and the write list uses program tags for the same rows, both
  // under a UTF-8 header.
  EXPECT_EQ(Read("Zorvane_NVBak_Read.xml"), head + "    <read" + rows + "    <read" + fsg + "</data>\n");
  EXPECT_EQ(Read("Zorvane_NVBak_Write.xml"), head + "    <program" + rows + "    <program" + fsg + "</data>\n");
  EXPECT_TRUE(fs::is_directory("ZVAK"));
  // These rows yield ERASE_MODE_ALL, while the list below with an erase row yields
  // ERASE_MODE_LISTED.
  EXPECT_EQ(eraseMode, ERASE_MODE_ALL);
  EXPECT_TRUE(m_boxes.empty());
}

TEST_F(NvXmlTest, EmptySerialNumberNamesDumpsByTickCount) {
  CUpdateEngine engine;
  engine.m_csNvReserve[0] = L"efs2";
  // With no serial number, the dump is named Time<tick>_<label>. The tick may carry a minus sign,
  // which the test allows.
  ASSERT_EQ(engine.GenerateReadWriteXML(WriteList(kThreeRows), L"", L""), 1);
  const std::string xml = Read("Zorvane_NVBak_Read.xml");
  const std::string head = "filename=\"ZVAK/Time", tail = "_efs2_nvbak.zvak\"";
  std::size_t at = xml.find(head), end = xml.find(tail);
  ASSERT_NE(at, std::string::npos) << xml;
  ASSERT_NE(end, std::string::npos) << xml;
  // The tick is the text between the prefix and the label suffix. For example,
  // filename="ZVAK/Time123_efs2_nvbak.zvak" gives 123.
  std::string tick = xml.substr(at + head.size(), end - at - head.size());
  EXPECT_FALSE(tick.empty());
  EXPECT_EQ(tick.find_first_not_of("-0123456789"), std::string::npos) << tick;
}

TEST_F(NvXmlTest, RowChoiceFollowsLabelThenFilenameAndLaterRowsWin) {
  CUpdateEngine engine;
  engine.m_csNvReserve[0] = L"efs2";
  engine.m_csNvReserve[2] = L"nvdata";
  // The read list's name comes from this setting with .xml added, giving MyRead.xml.
  engine.m_csNvReadFile = L"MyRead";
  // Attribute names match regardless of case (Label, FILENAME), and any tag counts as a row. The
  // row labelled efs2 beats the erase row whose label only contains efs2. nvdata is found through
  // the filename nvdata.img and is written with label nvdata, and the attribute other is not
  // carried over.
  const std::string rows =
      "  <erase label=\"efs2_backup\" filename=\"a.bin\" start_sector=\"1\"/>\n"
      "  <program Label=\"efs2\" FILENAME=\"b.bin\" start_sector=\"2\" other=\"x\"/>\n"
      "  <anything label=\"cache\" filename=\"nvdata.img\"/>\n";
  int eraseMode = 0;
  ASSERT_EQ(engine.GenerateReadWriteXML(WriteList(rows), L"", L"SN1", &eraseMode), 1);
  EXPECT_EQ(eraseMode, ERASE_MODE_LISTED);
  EXPECT_EQ(Read("MyRead.xml"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<data>\n"
            "    <read filename=\"ZVAK/SN1_efs2_nvbak.zvak\" label=\"efs2\" start_sector=\"2\" />\n"
            "    <read filename=\"ZVAK/SN1_nvdata_nvbak.zvak\" label=\"nvdata\" />\n"
            "</data>\n");
  // m_partitions is indexed by setting slot. Slot 2 holds the row found by its filename, and slot
  // 1, which has no setting, stays unused.
  EXPECT_EQ(engine.m_partitions[2].filename, L"nvdata.img");
  EXPECT_EQ(engine.m_partitions[1].used, 0);
}

// The backup and the restore take one row for one label. Each row is named by its start
// sector; every row is two sectors, and every dump fills two.
TEST_F(NvXmlTest, BackupAndRestoreTakeTheSameRowForALabel) {
  // Each row asks for 2 x 4096 = 8192 bytes, the same as the dump written below, so only a missing
  // row can refuse the restore.
  auto row = [](const char* label, const char* start, const char* filename = "") {
    return std::string("  <program SECTOR_SIZE_IN_BYTES=\"4096\" num_partition_sectors=\"2\" filename=\"") + filename +
           "\" label=\"" + label + "\" start_sector=\"" + start + "\"/>\n";
  };
  struct Case {
    const char* name;
    std::string rows;
    std::vector<std::wstring> settings;
    std::vector<std::string> backup;  // the read list: "<label>@<start_sector>" per row
    const char* dumpLabel;            // the restore of ZVAK/1_<label>_nvbak.zvak
    std::string restored;             // its row as the restore list has it, "" when none (refused)
  };
  // A label equal to the setting beats a label that merely contains it. Among rows that only
  // contain the text, the last one wins. A row already taken moves on to the next setting its
  // label contains. The restore of a label with no setting takes only a row labelled exactly that
  // text.
  const Case cases[] = {
      {"a row efs2_backup before efs2", row("efs2_backup", "1") + row("efs2", "2") + row("fsg", "3"), {L"efs2", L"fsg"},
       {"efs2@2", "fsg@3"}, "efs2", "efs2@2"},
      {"efs2 before efs2bak", row("efs2", "80") + row("efs2bak", "299"), {L"efs2", L"fsg"}, {"efs2@80"}, "efs2",
       "efs2@80"},
      {"the last of rows that hold the text", row("efs2_a", "1") + row("efs2_b", "2"), {L"efs2"}, {"efs2@2"}, "efs2",
       "efs2_b@2"},
      // efs2_x passes efs2, which its label took, for the next setting its label holds.
      {"a row passes a setting taken by a label for the next it holds", row("efs2", "1") + row("efs2_x", "2"),
       {L"efs2", L"fs"}, {"efs2@1", "fs@2"}, "fs", "efs2_x@2"},
      {"the last of rows with the text as label", row("efs2", "1") + row("efs2_x", "2") + row("efs2", "3"), {L"efs2"},
       {"efs2@3"}, "efs2", "efs2@3"},
      {"a row found by its filename keeps its label in the restore", row("efs2", "1") + row("cache", "5", "nvdata.img"),
       {L"efs2", L"nvdata"}, {"efs2@1", "nvdata@5"}, "nvdata", "cache@5"},
      // The row labelled efs2 is its setting's; efs_x fills the slot of efs.
      {"a row taken by its label is no other setting's", row("efs2", "1") + row("efs_x", "2"), {L"efs", L"efs2"},
       {"efs@2", "efs2@1"}, "efs", "efs_x@2"},
      {"a later setting's label taken before an earlier setting's text", row("efs2", "1") + row("efs_x", "2"),
       {L"efs", L"efs2"}, {"efs@2", "efs2@1"}, "efs2", "efs2@1"},
      // efs2_a went to efs in the backup: no dump of efs2 came from this list.
      {"the restore takes its setting's slot", row("efs2_a", "1"), {L"efs", L"efs2"}, {"efs@1"}, "efs2", ""},
      // A repeated setting has its text's row: it takes no other row (no second dump of one name).
      {"a repeated setting takes its text's row once", row("efs2", "1") + row("efs2_backup", "2"),
       {L"efs2", L"fsg", L"efs2"}, {"efs2@1"}, "efs2", "efs2@1"},
      {"a label without a setting takes the row of that text alone", row("modemst1_old", "4") + row("modemst1", "5") +
       row("modemst1_new", "6"), {L"efs2"}, {}, "modemst1", "modemst1@5"},
  };
  fs::create_directories("ZVAK");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_boxes.clear();
    const std::wstring list = WriteList(c.rows);
    CUpdateEngine engine;
    // Every slot is set, and those past the case's settings are set to empty.
    for (std::size_t i = 0; i < NV_RESERVE_SLOTS; ++i) engine.m_csNvReserve[i] = i < c.settings.size() ? c.settings[i] : L"";
    ASSERT_EQ(engine.GenerateReadWriteXML(list, L"", L"1"), 1);
    auto named = [](const std::vector<FlashPartition>& rows) {
      std::vector<std::string> names;
      for (const FlashPartition& r : rows) names.push_back(qm::WideToUtf8(r.label + L"@" + r.start_sector));
      return names;
    };
    std::vector<FlashPartition> read;
    ASSERT_TRUE(LoadGeneratedList(L"Zorvane_NVBak_Read", &read));
    EXPECT_EQ(named(read), c.backup);

    const std::wstring dump = L"ZVAK/1_" + qm::Utf8ToWide(c.dumpLabel) + L"_nvbak.zvak";
    // The dump fills its row exactly, so the size check passes wherever a row is found.
    qmtest::WriteFile(qm::WideToUtf8(dump), std::string(2 * 4096, 'n'));
    // Without a row the dump has no place: refused before the switch and after it.
    const int fits = c.restored.empty() ? -1 : 1;
    // Both calls take the label from the dump's name and the settings from NvReserve, so they must
    // pick the row the backup picked.
    EXPECT_EQ(CheckRestoreDump(ConsoleReporter(LogTarget::WholePackage), list, dump, engine.NvReserve()), fits);
    ASSERT_EQ(GenerateRestoreXML(list, L"", dump, L"", engine.NvReserve()), fits);
    if (c.restored.empty()) {
      const std::wstring refusal = L"NV dump " + dump + L": no row of " + list + L" matches its label " +
                                   qm::Utf8ToWide(c.dumpLabel) + L"; it is not written.";
      EXPECT_EQ(m_boxes, (std::vector<std::wstring>{refusal, refusal}));
      continue;
    }
    std::vector<FlashPartition> restored;
    // The restore list holds only the dump's row, with filename set to the dump path and the
    // source row's label kept.
    ASSERT_TRUE(LoadListRows("Zorvane_NVBak_Restore.xml", &restored));
    ASSERT_EQ(restored.size(), 1u);
    EXPECT_EQ(restored[0].filename, dump);
    EXPECT_EQ(named(restored)[0], c.restored);
    EXPECT_TRUE(m_boxes.empty());
  }
}

TEST_F(NvXmlTest, NoMatchingRowWritesEmptyLists) {
  CUpdateEngine engine;
  engine.m_csNvReserve[0] = L"absent";
  ASSERT_EQ(engine.GenerateReadWriteXML(WriteList(kThreeRows), L"", L"1"), 1);
  // Even with no matching row, the list is still written, as an empty data element.
  EXPECT_EQ(Read("Zorvane_NVBak_Write.xml"), "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<data />\n");
}

TEST_F(NvXmlTest, UnusableListsAreRefusedWithTheirMessage) {
  struct Case { const char* name; std::string content; bool create; std::wstring box; };
  // box is only the start of the expected message, because the rest names the path.
  const Case cases[] = {
      {"missing", "", false, L"Can't find flash xml file: "},
      {"not xml", "<data><program", true, L"Can't load xml file: "},
      {"no rows", "<?xml version=\"1.0\" ?>\n<data/>\n", true, L"Can't find xml file root-element !"},
      // The text ends inside a UTF-8 sequence; the rows behind the zero byte are no part of it.
      {"cut by a zero byte", std::string("<?xml version=\"1.0\" ?>\n<data><program label=\"efs2\xD4") + '\0' + "\"/></data>\n",
       true, L"Can't load xml file: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_boxes.clear();
    fs::path list = m_dir / "fw" / (std::string(c.name) + ".xml");
    // The missing case creates no file at all.
    if (c.create) std::ofstream(list) << c.content;
    CUpdateEngine engine;
    engine.m_csNvReserve[0] = L"efs2";
    EXPECT_EQ(engine.GenerateReadWriteXML(list.wstring(), L"", L"1"), -1);
    ASSERT_EQ(m_boxes.size(), 1u);
    // rfind at position 0 checks that the box text begins with the expected prefix.
    EXPECT_EQ(m_boxes[0].rfind(c.box, 0), 0u);
    // A refused list leaves no read list behind.
    EXPECT_FALSE(fs::exists("Zorvane_NVBak_Read.xml"));
  }
}

TEST_F(NvXmlTest, RestoreListTakesTheRowOfTheDumpsLabel) {
  std::wstring list = WriteList(kThreeRows);
  fs::create_directories("bak");
  // 20 sectors x 4096 give 81920 bytes, exactly the fsg row's size.
  qmtest::WriteFile("bak/8640_fsg_nvbak.zvak", std::string(20 * 4096, 'n'));
  qmtest::WriteFile("bak/1_nothing_nvbak.zvak", "n");
  // The label fsg is taken from the dump's file name, and the restore list copies fsg's row with
  // the filename set to the dump path.
  ASSERT_EQ(GenerateRestoreXML(list, L"", L"bak/8640_fsg_nvbak.zvak", L"", kSettings), 1);
  EXPECT_EQ(Read("Zorvane_NVBak_Restore.xml"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<data>\n"
            "    <program SECTOR_SIZE_IN_BYTES=\"4096\" filename=\"bak/8640_fsg_nvbak.zvak\" label=\"fsg\" "
            "num_partition_sectors=\"20\" physical_partition_number=\"0\" start_sector=\"100\" />\n</data>\n");

  EXPECT_TRUE(m_boxes.empty());

  // A dump whose label no row matches has no place to go: no list is written for it.
  const std::string fsgList = Read("Zorvane_NVBak_Restore.xml");
  ASSERT_EQ(GenerateRestoreXML(list, L"", L"bak/1_nothing_nvbak.zvak", L"", kSettings), -1);
  // The refused call leaves the earlier restore list as it was.
  EXPECT_EQ(Read("Zorvane_NVBak_Restore.xml"), fsgList);
  EXPECT_EQ(m_boxes, std::vector<std::wstring>{L"NV dump bak/1_nothing_nvbak.zvak: no row of " + list +
                                               L" matches its label nothing; it is not written."});
}

// The restore's dump is judged against the row it takes, before the module is switched:
// a box names the file and both sizes, or, where no row matches, its label and the list.
TEST_F(NvXmlTest, RestoreRefusesAMissingEmptyShortOrLongerDumpNamingBothSizes) {
  std::wstring list = WriteList(kThreeRows);
  fs::create_directories("bak");
  qmtest::WriteFile("bak/8640_fsg_nvbak.zvak", std::string(1024, 'n'));
  qmtest::WriteFile("bak/8640_efs2_nvbak.zvak", "");
  qmtest::WriteFile("bak/8640_modem_nvbak.zvak", "n");    // its row gives no sector count
  qmtest::WriteFile("bak/8640_nothing_nvbak.zvak", "n");  // no row matches
  qmtest::WriteFile("bak/7000_fsg_nvbak.zvak", std::string(20 * 4096 + 1, 'n'));
  const std::wstring noRow = L": no row of " + list + L" matches its label nothing; it is not written.";
  struct Case { const wchar_t* dump; int result; std::wstring box; const char* logged; };
  // fsg asks for 20 x 4096 = 81920 bytes and efs2 for 100 x 4096 = 409600. One byte over, 81921,
  // is refused as larger than the partition. A missing 9999_fsg dump still finds its row and names
  // both sizes, while a missing dump with no row only says it does not exist.
  const Case cases[] = {
      {L"bak/8640_fsg_nvbak.zvak", -1,
       L"NV dump bak/8640_fsg_nvbak.zvak holds 1024 bytes; its row fsg asks for 81920 bytes. It is no complete backup "
       L"and is not written.",
       nullptr},
      {L"bak/8640_efs2_nvbak.zvak", -1,
       L"NV dump bak/8640_efs2_nvbak.zvak holds 0 bytes; its row efs2 asks for 409600 bytes. It is no complete backup "
       L"and is not written.",
       nullptr},
      {L"bak/9999_fsg_nvbak.zvak", -1,
       L"NV dump bak/9999_fsg_nvbak.zvak does not exist; its row fsg asks for 81920 bytes. It is no complete backup and "
       L"is not written.",
       nullptr},
      {L"bak/7000_fsg_nvbak.zvak", -1,
       L"NV dump bak/7000_fsg_nvbak.zvak holds 81921 bytes; its row fsg asks for 81920 bytes. It is larger than its "
       L"partition and is not written.",
       nullptr},
      {L"bak/8640_modem_nvbak.zvak", 1, L"",
       "[info] NV restore: the size of bak/8640_modem_nvbak.zvak went unchecked (its row lacks num_partition_sectors)"},
      {L"bak/8640_nothing_nvbak.zvak", -1, L"NV dump bak/8640_nothing_nvbak.zvak" + noRow, nullptr},
      {L"bak/9999_nothing_nvbak.zvak", -1, L"NV dump bak/9999_nothing_nvbak.zvak does not exist.", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(qm::WideToUtf8(c.dump));
    m_boxes.clear();
    EXPECT_EQ(CheckRestoreDump(ConsoleReporter(LogTarget::WholePackage), list, c.dump, kSettings), c.result);
    // An empty box marks the one passing case: the modem row has no sector count, so the dump's
    // size is only logged.
    if (!c.box.empty()) {
      ASSERT_EQ(m_boxes.size(), 1u);
      EXPECT_EQ(m_boxes[0], c.box);
      // The list written after the switch refuses it the same way.
      EXPECT_EQ(GenerateRestoreXML(list, L"", c.dump, L"", kSettings), -1);
    } else {
      EXPECT_TRUE(m_boxes.empty());
      // An unchecked size goes to the log file, not to a box.
      EXPECT_NE(Read("WholePKUpdate.log").find(c.logged), std::string::npos) << Read("WholePKUpdate.log");
    }
  }
}

TEST_F(NvXmlTest, RestoreRefusesDumpsWithoutLabel) {
  std::wstring list = WriteList(kThreeRows);
  // Names such as efs2.zvak and a__b.zvak yield no label and get the same box. An empty name gets
  // a box of its own.
  EXPECT_EQ(GenerateRestoreXML(list, L"", L"/bak/efs2.zvak", L"", kSettings), -1);
  EXPECT_EQ(GenerateRestoreXML(list, L"", L"/b_x/a__b.zvak", L"", kSettings), -1);
  EXPECT_EQ(GenerateRestoreXML(list, L"", L"", L"", kSettings), -1);
  ASSERT_EQ(m_boxes.size(), 3u);
  EXPECT_EQ(m_boxes[0], L"The zvak file miss nv label information, Please check it!!!");
  EXPECT_EQ(m_boxes[1], L"The zvak file miss nv label information, Please check it!!!");
  EXPECT_EQ(m_boxes[2], L"The zvak file information is empty!!!");
  // An underscore in the directory does not change the label taken from the file name.
  EXPECT_EQ(DumpLabel(L"/b_x/8640_efs2_nvbak.zvak"), L"efs2");
}

}  // namespace
