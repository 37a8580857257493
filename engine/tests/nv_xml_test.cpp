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
    qm::SetMessageBoxHandler([this](HWND, const std::wstring& text, const std::wstring&, UINT) {
      m_boxes.push_back(text);
      return IDOK;
    });
  }
  void TearDown() override {
    qm::SetMessageBoxHandler({});
    fs::current_path(m_oldDir);
    fs::remove_all(m_dir);
  }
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

const char* kThreeRows =
    "  <program PAGES_PER_BLOCK=\"64\" SECTOR_SIZE_IN_BYTES=\"4096\" filename=\"efs2.mbn\" label=\"efs2\" "
    "last_sector=\"99\" num_partition_sectors=\"100\" physical_partition_number=\"0\" start_sector=\"0\"/>\n"
    "  <program SECTOR_SIZE_IN_BYTES=\"4096\" filename=\"\" label=\"fsg\" num_partition_sectors=\"20\" "
    "physical_partition_number=\"0\" start_sector=\"100\"/>\n"
    "  <program SECTOR_SIZE_IN_BYTES=\"4096\" filename=\"modem.ubi\" label=\"modem\" start_sector=\"120\"/>\n";

TEST_F(NvXmlTest, ReadAndWriteListsNameEachDumpBySerialNumberAndLabel) {
  CUpdateEngine engine;
  engine.m_csNvReserve[0] = L"efs2";
  engine.m_csNvReserve[1] = L"fsg";
  int eraseMode = 0;
  ASSERT_EQ(engine.GenerateReadWriteXML(WriteList(kThreeRows), (m_dir / "fw").wstring(), L"8640", &eraseMode), 1);

  const std::string rows =
      " PAGES_PER_BLOCK=\"64\" SECTOR_SIZE_IN_BYTES=\"4096\" filename=\"ZVAK/8640_efs2_nvbak.zvak\" label=\"efs2\" "
      "last_sector=\"99\" num_partition_sectors=\"100\" physical_partition_number=\"0\" start_sector=\"0\" />\n";
  const std::string fsg =
      " SECTOR_SIZE_IN_BYTES=\"4096\" filename=\"ZVAK/8640_fsg_nvbak.zvak\" label=\"fsg\" "
      "num_partition_sectors=\"20\" physical_partition_number=\"0\" start_sector=\"100\" />\n";
  const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<data>\n";
  EXPECT_EQ(Read("Zorvane_NVBak_Read.xml"), head + "    <read" + rows + "    <read" + fsg + "</data>\n");
  EXPECT_EQ(Read("Zorvane_NVBak_Write.xml"), head + "    <program" + rows + "    <program" + fsg + "</data>\n");
  EXPECT_TRUE(fs::is_directory("ZVAK"));
  EXPECT_EQ(eraseMode, ERASE_MODE_ALL);
  EXPECT_TRUE(m_boxes.empty());
}

TEST_F(NvXmlTest, EmptySerialNumberNamesDumpsByTickCount) {
  CUpdateEngine engine;
  engine.m_csNvReserve[0] = L"efs2";
  ASSERT_EQ(engine.GenerateReadWriteXML(WriteList(kThreeRows), L"", L""), 1);
  const std::string xml = Read("Zorvane_NVBak_Read.xml");
  const std::string head = "filename=\"ZVAK/Time", tail = "_efs2_nvbak.zvak\"";
  std::size_t at = xml.find(head), end = xml.find(tail);
  ASSERT_NE(at, std::string::npos) << xml;
  ASSERT_NE(end, std::string::npos) << xml;
  std::string tick = xml.substr(at + head.size(), end - at - head.size());
  EXPECT_FALSE(tick.empty());
  EXPECT_EQ(tick.find_first_not_of("-0123456789"), std::string::npos) << tick;
}

TEST_F(NvXmlTest, RowChoiceFollowsLabelThenFilenameAndLaterRowsWin) {
  CUpdateEngine engine;
  engine.m_csNvReserve[0] = L"efs2";
  engine.m_csNvReserve[2] = L"nvdata";
  engine.m_csNvReadFile = L"MyRead";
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
  EXPECT_EQ(engine.m_partitions[2].filename, L"nvdata.img");
  EXPECT_EQ(engine.m_partitions[1].used, 0);
}

TEST_F(NvXmlTest, NoMatchingRowWritesEmptyLists) {
  CUpdateEngine engine;
  engine.m_csNvReserve[0] = L"absent";
  ASSERT_EQ(engine.GenerateReadWriteXML(WriteList(kThreeRows), L"", L"1"), 1);
  EXPECT_EQ(Read("Zorvane_NVBak_Write.xml"), "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<data />\n");
}

TEST_F(NvXmlTest, UnusableListsAreRefusedWithTheirMessage) {
  struct Case { const char* name; std::string content; bool create; std::wstring box; };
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
    if (c.create) std::ofstream(list) << c.content;
    CUpdateEngine engine;
    engine.m_csNvReserve[0] = L"efs2";
    EXPECT_EQ(engine.GenerateReadWriteXML(list.wstring(), L"", L"1"), -1);
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].rfind(c.box, 0), 0u);
    EXPECT_FALSE(fs::exists("Zorvane_NVBak_Read.xml"));
  }
}

TEST_F(NvXmlTest, RestoreListTakesTheRowOfTheDumpsLabel) {
  std::wstring list = WriteList(kThreeRows);
  fs::create_directories("bak");
  qmtest::WriteFile("bak/8640_fsg_nvbak.zvak", std::string(20 * 4096, 'n'));
  qmtest::WriteFile("bak/1_nothing_nvbak.zvak", "n");
  ASSERT_EQ(GenerateRestoreXML(list, L"", L"bak/8640_fsg_nvbak.zvak", L""), 1);
  EXPECT_EQ(Read("Zorvane_NVBak_Restore.xml"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<data>\n"
            "    <program SECTOR_SIZE_IN_BYTES=\"4096\" filename=\"bak/8640_fsg_nvbak.zvak\" label=\"fsg\" "
            "num_partition_sectors=\"20\" physical_partition_number=\"0\" start_sector=\"100\" />\n</data>\n");

  ASSERT_EQ(GenerateRestoreXML(list, L"", L"bak/1_nothing_nvbak.zvak", L""), 1);
  EXPECT_EQ(Read("Zorvane_NVBak_Restore.xml"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<data>\n"
            "    <program filename=\"bak/1_nothing_nvbak.zvak\" />\n</data>\n");
  EXPECT_TRUE(m_boxes.empty());
}

// The restore's dump is judged against the row its label picks, before the module is
// switched: a box names the file and both sizes. Where no row matches, the log says so.
TEST_F(NvXmlTest, RestoreRefusesAMissingEmptyOrShortDumpNamingBothSizes) {
  std::wstring list = WriteList(kThreeRows);
  fs::create_directories("bak");
  qmtest::WriteFile("bak/8640_fsg_nvbak.zvak", std::string(1024, 'n'));
  qmtest::WriteFile("bak/8640_efs2_nvbak.zvak", "");
  qmtest::WriteFile("bak/8640_modem_nvbak.zvak", "n");    // its row gives no sector count
  qmtest::WriteFile("bak/8640_nothing_nvbak.zvak", "n");  // no row matches
  struct Case { const wchar_t* dump; int result; const wchar_t* box; const char* logged; };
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
      {L"bak/8640_modem_nvbak.zvak", 1, nullptr,
       "[info] NV restore: the size of bak/8640_modem_nvbak.zvak went unchecked (its row lacks num_partition_sectors)"},
      {L"bak/8640_nothing_nvbak.zvak", 1, nullptr, "matches the label of bak/8640_nothing_nvbak.zvak: its size went unchecked"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(qm::WideToUtf8(c.dump));
    m_boxes.clear();
    EXPECT_EQ(CheckRestoreDump(ConsoleReporter(LogTarget::WholePackage), list, c.dump), c.result);
    if (c.box) {
      ASSERT_EQ(m_boxes.size(), 1u);
      EXPECT_EQ(m_boxes[0], c.box);
      // The list written after the switch refuses it the same way.
      EXPECT_EQ(GenerateRestoreXML(list, L"", c.dump, L""), -1);
    } else {
      EXPECT_TRUE(m_boxes.empty());
      EXPECT_NE(Read("WholePKUpdate.log").find(c.logged), std::string::npos) << Read("WholePKUpdate.log");
    }
  }
}

TEST_F(NvXmlTest, RestoreRefusesDumpsWithoutLabel) {
  std::wstring list = WriteList(kThreeRows);
  EXPECT_EQ(GenerateRestoreXML(list, L"", L"/bak/efs2.zvak", L""), -1);
  EXPECT_EQ(GenerateRestoreXML(list, L"", L"/b_x/a__b.zvak", L""), -1);
  EXPECT_EQ(GenerateRestoreXML(list, L"", L"", L""), -1);
  ASSERT_EQ(m_boxes.size(), 3u);
  EXPECT_EQ(m_boxes[0], L"The zvak file miss nv label information, Please check it!!!");
  EXPECT_EQ(m_boxes[1], L"The zvak file miss nv label information, Please check it!!!");
  EXPECT_EQ(m_boxes[2], L"The zvak file information is empty!!!");
  EXPECT_EQ(DumpLabel(L"/b_x/8640_efs2_nvbak.zvak"), L"efs2");
}

}  // namespace
