/*
 * Tests how an NV dump is judged against the byte count its read-list row asks for, which is
 * sectors times sector size, and how the backup loader run applies that judgement. JudgeNvDump is
 * fed rows built in memory, with a given file size or none at all. The fixture instead writes
 * Read.xml into a temporary working directory and runs RunNvBackupLoader with a scripted command
 * whose steps write dumps, print text or kill the loader. It then inspects both the captured
 * stdout and WholePKUpdate.log, where a dump that fails is expected to have been renamed with an
 * .incomplete suffix.
 */
#include "device/Reporter.h"
#include "engine/NvDumpCheck.h"
#include "engine/tests/helpers/ScriptCommand.h"
#include "engine/UpdateEngine.h"
#include "platform/core/Paths.h"
#include "platform/core/Text.h"
#include "tests/support/TempDir.h"
#include "tests/support/Files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Filename and label are fixed to the efs2 dump, so the verdict depends only on the two number
// fields and the given size.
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
  struct Case {
    // An empty size stands for a file that does not exist, and why is the reason text for a size
    // left unchecked.
    const char* name; const wchar_t* sectors; const wchar_t* bytes; std::optional<std::uint64_t> size;
    // expected is the byte count the row asks for. It is 0 where the row gives no usable numbers
    // or the product is too large.
    V::Kind kind; std::uint64_t expected; const char* why;
  };
  // Two sectors of 4096 give 8192. A size at or above that is Complete, one below it is Short,
  // zero is Empty and an absent size is Missing. 4294967296 squared is 2^64, one past the largest
  // 64-bit value, while 4294967295 x 4294967297 = 2^64 - 1 just fits. Twenty digits count as too
  // large even with leading zeros. Too large wins over a lacking number, and Missing wins over an
  // unusable row.
  const Case cases[] = {
      {"exactly the row's size", L"2", L"4096", 8192, V::Complete, 8192, ""},
      {"more than asked", L"2", L"4096", 9000, V::Complete, 8192, ""},
      {"cut by a file-size limit", L"2", L"4096", 1024, V::Short, 8192, ""},
      {"one byte short", L"2", L"4096", 8191, V::Short, 8192, ""},
      {"missing", L"2", L"4096", std::nullopt, V::Missing, 0, ""},
      {"empty", L"2", L"4096", 0, V::Empty, 8192, ""},
      {"no sector count", L"", L"4096", 100, V::SizeUnchecked, 0, "lacks num_partition_sectors"},
      {"no sector size", L"2", L"", 100, V::SizeUnchecked, 0, "lacks SECTOR_SIZE_IN_BYTES"},
      {"a count that is no number", L"0x20", L"4096", 100, V::SizeUnchecked, 0,
       "gives no number for num_partition_sectors"},
      {"zero sectors", L"0", L"4096", 100, V::SizeUnchecked, 0, "gives 0 for num_partition_sectors"},
      {"zero sector size", L"2", L"000", 100, V::SizeUnchecked, 0, "gives 0 for SECTOR_SIZE_IN_BYTES"},
      {"no numbers and missing", L"", L"", std::nullopt, V::Missing, 0, ""},
      {"no numbers and empty", L"", L"", 0, V::Empty, 0, "lacks num_partition_sectors"},
      // Sizes no dump can meet: never a pass.
      {"a product past 64 bits", L"99999999999", L"99999999999", 1, V::RowTooLarge, 0, ""},
      {"a product one past 64 bits", L"4294967296", L"4294967296", 1, V::RowTooLarge, 0, ""},
      {"twenty digits", L"2", L"00000000000000004096", 100, V::RowTooLarge, 0, ""},
      {"too large beside a lacking number", L"", L"99999999999999999999", 100, V::RowTooLarge, 0, ""},
      {"nineteen digits that fit", L"1", L"9999999999999999999", 100, V::Short, 9999999999999999999u, ""},
      {"a product just inside 64 bits", L"4294967295", L"4294967297", 1, V::Short, 18446744073709551615u, ""},
  };
  for (const Case& c : cases) {
    const NvDumpVerdict verdict = JudgeNvDump(Row(c.sectors, c.bytes), c.size);
    EXPECT_EQ(verdict.kind, c.kind) << c.name;
    EXPECT_EQ(verdict.expected, c.expected) << c.name;
    // why is compared only when a file exists, so the reason for a missing dump is not checked.
    if (c.size) {
      EXPECT_EQ(verdict.why, c.why) << c.name;
    }
    // Good() holds for Complete and SizeUnchecked alone. A row without usable numbers lets its
    // dump pass, and every other kind fails it.
    EXPECT_EQ(verdict.Good(), c.kind == V::Complete || c.kind == V::SizeUnchecked) << c.name;
  }
}

// The backup loader's run followed by the check of the dumps its read list names.
class NvBackupLoaderTest : public ::testing::Test {
protected:
  // The test changes into its temporary directory because the loader, Read.xml, ZVAK/ and
  // WholePKUpdate.log are all reached by relative paths. TearDown restores the old directory
  // before deleting this one.
  void SetUp() override {
    m_dir = qmtest::MakeTempDir("nv_backup_loader");
    fs::create_directories(m_dir / "ZVAK");
    m_oldDir = fs::current_path();
    fs::current_path(m_dir);
    // The efs2 row asks for 2 x 4096 = 8192 bytes. The fsg row has no size fields, so its dump can
    // only be logged as unchecked.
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
    // The read list is named without its .xml extension. The run returns 1 when the backup passes
    // and 0 when it fails.
    const int result = engine.RunNvBackupLoader(ConsoleReporter(LogTarget::WholePackage),
                                                ScriptCommand(steps), L"Read");
    *printed = testing::internal::GetCapturedStdout();
    return result;
  }
  // The log is read afresh on each call because it grows with every run in the same directory.
  static std::string Log() {
    std::string log;
    qm::ReadFile("WholePKUpdate.log", &log);
    return log;
  }

  fs::path m_dir, m_oldDir;
};

TEST_F(NvBackupLoaderTest, CompleteDumpsPassAndARowWithoutNumbersIsLoggedAsUnchecked) {
  std::string printed;
  // 8192 bytes exactly meet the efs2 row, and the 10-byte fsg dump passes unchecked, so the run
  // returns 1.
  EXPECT_EQ(Run("write:8192:ZVAK/8640_efs2_nvbak.zvak write:10:ZVAK/8640_fsg_nvbak.zvak out:done", &printed), 1)
      << printed;
  EXPECT_NE(Log().find("[info] NV dump ZVAK/8640_fsg_nvbak.zvak of fsg holds 10 bytes; size unchecked"),
            std::string::npos)
      << Log();
  // A complete, checked dump leaves no line of its own in the log.
  EXPECT_EQ(Log().find("efs2_nvbak.zvak of efs2"), std::string::npos) << Log();
}

// A dump that failed its check no longer ends in ".zvak": no restore lists it, and the
// next run does not keep it as an earlier backup. A failed loader vouches for none.
TEST_F(NvBackupLoaderTest, ADumpThatFailedItsCheckIsSetAsideAtOnce) {
  // setAside lists the dumps expected to be renamed, and kept lists those expected to stay in
  // place.
  struct Case { const char* name; const char* steps; std::vector<const char*> setAside; std::vector<const char*> kept; };
  const Case cases[] = {
      {"short", "write:1024:ZVAK/8640_efs2_nvbak.zvak write:10:ZVAK/8640_fsg_nvbak.zvak",
       {"ZVAK/8640_efs2_nvbak.zvak"}, {"ZVAK/8640_fsg_nvbak.zvak"}},
      {"empty", "write:8192:ZVAK/8640_efs2_nvbak.zvak write:0:ZVAK/8640_fsg_nvbak.zvak",
       {"ZVAK/8640_fsg_nvbak.zvak"}, {"ZVAK/8640_efs2_nvbak.zvak"}},
      {"killed loader", "write:8192:ZVAK/8640_efs2_nvbak.zvak write:10:ZVAK/8640_fsg_nvbak.zvak kill",
       {"ZVAK/8640_efs2_nvbak.zvak", "ZVAK/8640_fsg_nvbak.zvak"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all("ZVAK");
    fs::create_directories("ZVAK");
    // Because .incomplete is already taken, setting the efs2 dump aside must pick .incomplete-2.
    // The fsg dump has no such file in the way, so it gets plain .incomplete.
    qmtest::WriteFile("ZVAK/8640_efs2_nvbak.zvak.incomplete", "an earlier one");  // taken: the next name is used
    std::string printed;
    // Every case fails the backup: a short dump, an empty dump, or a killed loader.
    EXPECT_EQ(Run(c.steps, &printed), 0);
    for (const char* dump : c.setAside) {
      const std::string name = std::string(dump) == "ZVAK/8640_efs2_nvbak.zvak" ? std::string(dump) + ".incomplete-2"
                                                                               : std::string(dump) + ".incomplete";
      EXPECT_FALSE(fs::exists(dump)) << dump;
      EXPECT_TRUE(fs::exists(name)) << name;
      const std::string line = "[Error]---->: NV dump " + std::string(dump) + " set aside as " + name +
                               ": it is no backup to restore! \n";
      EXPECT_NE(printed.find(line), std::string::npos) << printed;
      EXPECT_NE(Log().find(std::string(dump) + " set aside as " + name), std::string::npos) << Log();
    }
    for (const char* dump : c.kept) EXPECT_TRUE(fs::exists(dump)) << dump;
  }
}

TEST_F(NvBackupLoaderTest, AShortMissingOrEmptyDumpFailsTheBackup) {
  struct Case { const char* steps; const char* printed; };
  // 1024 is less than 8192, so the first case is short. In the second case the fsg dump is never
  // written, so it is missing, and writing 0 bytes makes the third case empty.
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
  // Only the second case printed the missing line, so this check shows that log lines are kept
  // across runs in one directory.
  EXPECT_NE(Log().find("[Error]---->: NV dump ZVAK/8640_fsg_nvbak.zvak of fsg is missing!"), std::string::npos);
}

// Each row that cannot check its dump says why; a row past 64 bits fails the backup.
TEST_F(NvBackupLoaderTest, UncheckedSizesSayWhichNumberAndOversizedRowsFail) {
  // A SECTOR_SIZE_IN_BYTES of 0 and a lacking num_partition_sectors both leave their dumps
  // unchecked. The run therefore still returns 1, and each log line names the number at fault.
  qmtest::WriteFile("Read.xml",
                "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<data>\n"
                "    <read SECTOR_SIZE_IN_BYTES=\"0\" filename=\"ZVAK/8640_efs2_nvbak.zvak\" label=\"efs2\" "
                "num_partition_sectors=\"2\" />\n"
                "    <read SECTOR_SIZE_IN_BYTES=\"4096\" filename=\"ZVAK/8640_fsg_nvbak.zvak\" label=\"fsg\" />\n"
                "</data>\n");
  std::string printed;
  EXPECT_EQ(Run("write:10:ZVAK/8640_efs2_nvbak.zvak write:10:ZVAK/8640_fsg_nvbak.zvak", &printed), 1) << printed;
  EXPECT_NE(Log().find("of efs2 holds 10 bytes; size unchecked (its row gives 0 for SECTOR_SIZE_IN_BYTES)"),
            std::string::npos)
      << Log();
  EXPECT_NE(Log().find("of fsg holds 10 bytes; size unchecked (its row lacks num_partition_sectors)"),
            std::string::npos)
      << Log();

  // 99999999999 squared is about 10^22, far beyond 2^64 (about 1.8 x 10^19). No dump can meet such
  // a row, so the run fails and the 1-byte dump is set aside.
  qmtest::WriteFile("Read.xml",
                "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<data>\n"
                "    <read SECTOR_SIZE_IN_BYTES=\"99999999999\" filename=\"ZVAK/8640_efs2_nvbak.zvak\" label=\"efs2\" "
                "num_partition_sectors=\"99999999999\" />\n</data>\n");
  // ZVAK is recreated so that the earlier run's dumps do not take the name. The new set-aside
  // therefore gets plain .incomplete.
  fs::remove_all("ZVAK");
  fs::create_directories("ZVAK");
  EXPECT_EQ(Run("write:1:ZVAK/8640_efs2_nvbak.zvak", &printed), 0) << printed;
  EXPECT_NE(printed.find("[Error]---->: NV dump ZVAK/8640_efs2_nvbak.zvak of efs2 cannot be checked: its row's "
                         "num_partition_sectors 99999999999 x SECTOR_SIZE_IN_BYTES 99999999999 does not fit in 64 bits! \n"),
            std::string::npos)
      << printed;
  EXPECT_TRUE(fs::exists("ZVAK/8640_efs2_nvbak.zvak.incomplete"));
}

TEST_F(NvBackupLoaderTest, AReadListThatCannotBeReadFailsTheBackup) {
  // Without the read list nothing can be checked, so even a run that only prints fails.
  fs::remove("Read.xml");
  std::string printed;
  EXPECT_EQ(Run("out:done", &printed), 0);
  EXPECT_NE(printed.find("[Error]---->: Cannot read the NV read list Read.xml! \n"), std::string::npos) << printed;
}

}  // namespace
