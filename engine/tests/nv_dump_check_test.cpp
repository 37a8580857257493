#include "device/Reporter.h"
#include "engine/NvDumpCheck.h"
#include "engine/UpdateEngine.h"
#include "platform/core/Paths.h"
#include "platform/core/Text.h"
#include "tests/support/TempDir.h"
#include "tests/support/Files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

namespace fs = std::filesystem;

namespace {

FlashPartition Row(const wchar_t* sectors, const wchar_t* sectorBytes) {
  FlashPartition row;
  row.filename = L"ZVAK/8640_efs2_nvbak.zvak";
  row.label = L"efs2";
  row.num_partition_sectors = sectors;
  row.SECTOR_SIZE_IN_BYTES = sectorBytes;
  return row;
}

TEST(JudgeNvDump, ADumpMustHoldWhatItsRowAsksFor) {
  using V = NvDumpVerdict;
  struct Case { const char* name; const wchar_t* sectors; const wchar_t* bytes; std::optional<std::uint64_t> size; V::Kind kind; std::uint64_t expected; };
  const Case cases[] = {
      {"exactly the row's size", L"2", L"4096", 8192, V::Complete, 8192},
      {"more than asked", L"2", L"4096", 9000, V::Complete, 8192},
      {"cut by a file-size limit", L"2", L"4096", 1024, V::Short, 8192},
      {"one byte short", L"2", L"4096", 8191, V::Short, 8192},
      {"missing", L"2", L"4096", std::nullopt, V::Missing, 0},
      {"empty", L"2", L"4096", 0, V::Empty, 8192},
      {"no sector count", L"", L"4096", 100, V::SizeUnchecked, 0},
      {"no sector size", L"2", L"", 100, V::SizeUnchecked, 0},
      {"a count that is no number", L"0x20", L"4096", 100, V::SizeUnchecked, 0},
      {"zero sectors", L"0", L"4096", 100, V::SizeUnchecked, 0},
      {"no numbers and missing", L"", L"", std::nullopt, V::Missing, 0},
      {"no numbers and empty", L"", L"", 0, V::Empty, 0},
      {"a product past 64 bits", L"99999999999", L"99999999999", 100, V::SizeUnchecked, 0},
  };
  for (const Case& c : cases) {
    const NvDumpVerdict verdict = JudgeNvDump(Row(c.sectors, c.bytes), c.size);
    EXPECT_EQ(verdict.kind, c.kind) << c.name;
    EXPECT_EQ(verdict.expected, c.expected) << c.name;
    EXPECT_EQ(verdict.Good(), c.kind == V::Complete || c.kind == V::SizeUnchecked) << c.name;
  }
}

// The backup loader's run followed by the check of the dumps its read list names.
class NvBackupLoaderTest : public ::testing::Test {
protected:
  void SetUp() override {
    m_dir = qmtest::MakeTempDir("nv_backup_loader");
    fs::create_directories(m_dir / "ZVAK");
    m_oldDir = fs::current_path();
    fs::current_path(m_dir);
    qmtest::WriteFile("Read.xml",
                  "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<data>\n"
                  "    <read SECTOR_SIZE_IN_BYTES=\"4096\" filename=\"ZVAK/8640_efs2_nvbak.zvak\" label=\"efs2\" "
                  "num_partition_sectors=\"2\" />\n"
                  "    <read filename=\"ZVAK/8640_fsg_nvbak.zvak\" label=\"fsg\" />\n</data>\n");
  }
  void TearDown() override {
    fs::current_path(m_oldDir);
    fs::remove_all(m_dir);
  }
  int Run(const std::string& steps, std::string* printed) {
    testing::internal::CaptureStdout();
    CUpdateEngine engine;
    const int result = engine.RunNvBackupLoader(ConsoleReporter(LogTarget::WholePackage),
                                                qm::Utf8ToWide(qm::ExecutableDir() + "loader_script " + steps), L"Read");
    *printed = testing::internal::GetCapturedStdout();
    return result;
  }
  static std::string Log() {
    std::string log;
    qm::ReadFile("WholePKUpdate.log", &log);
    return log;
  }

  fs::path m_dir, m_oldDir;
};

TEST_F(NvBackupLoaderTest, CompleteDumpsPassAndARowWithoutNumbersIsLoggedAsUnchecked) {
  std::string printed;
  EXPECT_EQ(Run("write:8192:ZVAK/8640_efs2_nvbak.zvak write:10:ZVAK/8640_fsg_nvbak.zvak out:done", &printed), 1)
      << printed;
  EXPECT_NE(Log().find("[info] NV dump ZVAK/8640_fsg_nvbak.zvak of fsg holds 10 bytes; size unchecked"),
            std::string::npos)
      << Log();
  EXPECT_EQ(Log().find("efs2_nvbak.zvak of efs2"), std::string::npos) << Log();
}

TEST_F(NvBackupLoaderTest, AShortMissingOrEmptyDumpFailsTheBackup) {
  struct Case { const char* steps; const char* printed; };
  const Case cases[] = {
      {"write:1024:ZVAK/8640_efs2_nvbak.zvak write:10:ZVAK/8640_fsg_nvbak.zvak",
       "[Error]---->: NV dump ZVAK/8640_efs2_nvbak.zvak of efs2 holds 1024 bytes, less than the 8192 of its row! \n"},
      {"write:8192:ZVAK/8640_efs2_nvbak.zvak",
       "[Error]---->: NV dump ZVAK/8640_fsg_nvbak.zvak of fsg is missing! \n"},
      {"write:8192:ZVAK/8640_efs2_nvbak.zvak write:0:ZVAK/8640_fsg_nvbak.zvak",
       "[Error]---->: NV dump ZVAK/8640_fsg_nvbak.zvak of fsg is empty! \n"},
      // Complete dumps, but the loader was killed before it ended.
      {"write:8192:ZVAK/8640_efs2_nvbak.zvak write:10:ZVAK/8640_fsg_nvbak.zvak kill",
       "[CALL]---->: The loader of step 10 was killed by signal SIGKILL!!! \n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.steps);
    fs::remove_all("ZVAK");
    fs::create_directories("ZVAK");
    std::string printed;
    EXPECT_EQ(Run(c.steps, &printed), 0);
    EXPECT_NE(printed.find(c.printed), std::string::npos) << printed;
  }
  EXPECT_NE(Log().find("[Error]---->: NV dump ZVAK/8640_fsg_nvbak.zvak of fsg is missing!"), std::string::npos);
}

TEST_F(NvBackupLoaderTest, AReadListThatCannotBeReadFailsTheBackup) {
  fs::remove("Read.xml");
  std::string printed;
  EXPECT_EQ(Run("out:done", &printed), 0);
  EXPECT_NE(printed.find("[Error]---->: Cannot read the NV read list Read.xml! \n"), std::string::npos) << printed;
}

}  // namespace
