/*
 * Tests for keeping an earlier backup file under a name of its own before a new one takes its
 * place. KeptBackupName builds the stamped name. KeepEarlierBackup moves the file on disk without
 * overwriting anything. KeepEarlierNvDump first compares an NV dump's size with its partition row,
 * then either keeps the dump or sets it aside with an ".incomplete" suffix. The NV dump tests
 * change into a temporary directory, because their paths are relative and the reporter writes
 * "WholePKUpdate.log" into the current directory. They restore the old directory at the end.
 */
#include "device/Reporter.h"
#include "engine/KeptBackups.h"
#include "engine/NvXml.h"
#include "engine/UpdateEngine.h"
#include "platform/core/Paths.h"
#include "platform/core/Text.h"
#include "tests/support/FileTimes.h"
#include "tests/support/TempDir.h"
#include "tests/support/Files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Fixed stamp that appears in every expected name as "Time20240305060708", that is year, month,
// day, hour, minute and second. The disk tests expect the same stamp, so they rely on DateTheFile
// giving the file this modification time.
const qm::LocalTime kStamp{.year = 2024, .month = 3, .day = 5, .hour = 6, .minute = 7, .second = 8};

// The expected names put the stamp before the first underscore of the file name, for example
// "8640_efs2_nvbak.zvak" becomes "8640-Time…_efs2_nvbak.zvak". The field after that underscore
// still gives the label. A name with no underscore gets the stamp before its extension, or at its
// end. Underscores and dots in the directory part are never used.
TEST(KeptBackupName, StampFollowsTheOwnerSoTheRestoreStillFindsTheLabel) {
  // copy is the copy number. At 1 no suffix follows the stamp; at 3 "-3" follows it.
  struct Case { const char* path; int copy; const char* kept; const char* label; };
  const Case cases[] = {
      {"ZVAK/8640_efs2_nvbak.zvak", 1, "ZVAK/8640-Time20240305060708_efs2_nvbak.zvak", "efs2"},
      {"ZVAK/Time1234_fsg_nvbak.zvak", 1, "ZVAK/Time1234-Time20240305060708_fsg_nvbak.zvak", "fsg"},
      {"ZVAK/8640_efs2_nvbak.zvak", 3, "ZVAK/8640-Time20240305060708-3_efs2_nvbak.zvak", "efs2"},
      {"./NVBAK/Time_5000_nvbak.bin", 1, "./NVBAK/Time-Time20240305060708_5000_nvbak.bin", "5000"},
      {"dir_a/backup.bin", 1, "dir_a/backup-Time20240305060708.bin", ""},
      {"dir.d/backup", 2, "dir.d/backup-Time20240305060708-2", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // The case "Time_5000_nvbak.bin" shows that the label is whatever follows the first
    // underscore, even a number. Names without an underscore give an empty label.
    const std::string kept = KeptBackupName(c.path, kStamp, c.copy);
    EXPECT_EQ(kept, c.kept);
    // DumpLabel takes a wide string, so both the kept name and the expected label are converted
    // from UTF-8 before they are compared.
    EXPECT_EQ(DumpLabel(qm::Utf8ToWide(kept)), qm::Utf8ToWide(c.label));
  }
}

TEST(KeepEarlierBackup, RenamesByModificationTimeAndNeverOverwrites) {
  // dir is joined to file names by plain concatenation, so the helper's result must end in a path
  // separator.
  const std::string dir = qmtest::MakeTempDir("kept_backups");
  const std::string path = dir + "8640_efs2_nvbak.zvak";
  std::string kept, reason;

  // Nothing there: nothing to keep.
  EXPECT_TRUE(KeepEarlierBackup(path, &kept, &reason));
  // With no file at the path the call still succeeds and leaves kept empty, so the caller can tell
  // that nothing was moved.
  EXPECT_EQ(kept, "");

  // Three backups in a row, all last written at the same second: each gets a name of its own.
  const std::vector<std::string> expected = {dir + "8640-Time20240305060708_efs2_nvbak.zvak",
                                             dir + "8640-Time20240305060708-2_efs2_nvbak.zvak",
                                             dir + "8640-Time20240305060708-3_efs2_nvbak.zvak"};
  // Each round writes a new file at the same path with the same date, so the stamped name is
  // already taken from the second round on. The next free copy number is then chosen: the plain
  // stamp first, then -2, then -3.
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const std::string content = "backup " + std::to_string(i);
    ASSERT_TRUE(qmtest::WriteFile(path, content));
    ASSERT_TRUE(qmtest::DateTheFile(path));
    EXPECT_TRUE(KeepEarlierBackup(path, &kept, &reason)) << reason;
    EXPECT_EQ(kept, expected[i]);
    // The original path is free after every round, ready for the next backup.
    EXPECT_FALSE(fs::exists(path));
  }
  // Reading each kept file back proves that each rename moved its own round's file and that none
  // overwrote an earlier one.
  for (std::size_t i = 0; i < expected.size(); ++i) {
    std::string content;
    ASSERT_TRUE(qm::ReadFile(expected[i], &content));
    EXPECT_EQ(content, "backup " + std::to_string(i));
  }

  // A folder that cannot be written: the file stays where it is, and the caller hears why.
  if (geteuid() != 0) {
    ASSERT_TRUE(qmtest::WriteFile(path, "newest"));
    ASSERT_EQ(chmod(dir.c_str(), 0555), 0);
    EXPECT_FALSE(KeepEarlierBackup(path, &kept, &reason));
    EXPECT_FALSE(reason.empty());
    ASSERT_EQ(chmod(dir.c_str(), 0755), 0);
    EXPECT_TRUE(fs::exists(path));
  }
}

// An earlier NV dump is judged against its row before it is kept: one a cut backup left
// (empty, or shorter than the row) is set aside, never kept as a good backup.
TEST(KeepEarlierNvDump, ADumpShortForItsRowIsSetAsideInsteadOfKept) {
  const std::string dir = qmtest::MakeTempDir("kept_nv_dumps");
  const fs::path oldDir = fs::current_path();
  // Both the dump path and the log file are relative, so they land in the temporary directory.
  fs::current_path(dir);
  const std::string path = "ZVAK/8640_efs2_nvbak.zvak";
  const std::string kept = "ZVAK/8640-Time20240305060708_efs2_nvbak.zvak";
  const std::string aside = path + ".incomplete";
  // The row expects 2 sectors of 4096 bytes, that is 8192 bytes. A dump of this size or larger is
  // kept; a smaller one is set aside.
  FlashPartition sized;
  sized.label = L"efs2";
  sized.num_partition_sectors = L"2";
  sized.SECTOR_SIZE_IN_BYTES = L"4096";
  // A row with no sector count or size gives nothing to compare against, so even a 10-byte dump is
  // kept.
  const FlashPartition unsized;
  struct Case {
    const char* name; const FlashPartition& row; int bytes;  // -1: no earlier dump
    std::string movedTo; std::string printed;
  };
  // Whether the dump is kept or set aside, the original path ends up free. Only the "none" case
  // moves nothing and prints nothing.
  const Case cases[] = {
      {"complete", sized, 8192, kept, "[Info]---->: Earlier backup " + path + " kept as " + kept + " \n"},
      {"longer: a package with a larger row made it", sized, 16384, kept, "kept as " + kept},
      {"a row without numbers", unsized, 10, kept, "kept as " + kept},
      {"short: a cut backup", sized, 1024, aside,
       "[Warn]---->: Earlier backup " + path + " holds 1024 bytes, less than the 8192 of its row: set aside as " +
           aside + ", not kept as a backup \n"},
      {"empty", sized, 0, aside, "[Warn]---->: Earlier backup " + path + " is empty: set aside as " + aside},
      {"none", sized, -1, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh folder and log for each case ensure that any text found belongs to this case alone.
    fs::remove_all("ZVAK");
    fs::remove("WholePKUpdate.log");
    fs::create_directories("ZVAK");
    if (c.bytes >= 0) {
      ASSERT_TRUE(qmtest::WriteFile(path, std::string(static_cast<std::size_t>(c.bytes), 'n')));
      ASSERT_TRUE(qmtest::DateTheFile(path));
    }
    testing::internal::CaptureStdout();
    // The result must be true in every case, because setting a dump aside also frees the path for
    // the new dump.
    const bool free = KeepEarlierNvDump(ConsoleReporter(LogTarget::WholePackage), path, c.row);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(free);
    EXPECT_FALSE(fs::exists(path));
    if (c.movedTo.empty()) {
      EXPECT_EQ(printed, "");
      continue;
    }
    // The moved file keeps its full byte count, so neither a kept dump nor one set aside is
    // truncated.
    EXPECT_EQ(fs::file_size(c.movedTo), static_cast<std::uintmax_t>(c.bytes));
    EXPECT_NE(printed.find(c.printed), std::string::npos) << printed;
    std::string log;
    qm::ReadFile("WholePKUpdate.log", &log);
    // The same line that went to the console must also be in the log.
    EXPECT_NE(log.find(c.printed), std::string::npos) << log;
  }
  fs::current_path(oldDir);
  fs::remove_all(dir);
}

// Dumps named before C1 controls were refused in serial numbers may still lie in ZVAK/:
// the terminal gets their names escaped, the log as they are.
TEST(KeepEarlierNvDump, AnEarlierDumpsNameIsEscapedOnTheConsole) {
  const std::string dir = qmtest::MakeTempDir("kept_c1_dumps");
  const fs::path oldDir = fs::current_path();
  fs::current_path(dir);
  // The literal is split after the escape because a \x escape takes in every hex digit that
  // follows it, and "2" would otherwise become part of it.
  const std::string path = "ZVAK/QM\xC2\x9B" "2J01_efs2_nvbak.zvak";
  // The console form writes each of those bytes as backslash, x and two uppercase hex digits.
  const std::string shown = "ZVAK/QM\\xC2\\x9B2J01";
  FlashPartition row;
  row.num_partition_sectors = L"2";
  row.SECTOR_SIZE_IN_BYTES = L"4096";
  struct Case { const char* name; int bytes; std::string printed; };
  const Case cases[] = {
      {"kept", 8192, "[Info]---->: Earlier backup " + shown + "_efs2_nvbak.zvak kept as " + shown + "-Time"},
      {"set aside", 1024, "set aside as " + shown + "_efs2_nvbak.zvak.incomplete, not kept as a backup \n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all("ZVAK");
    fs::remove("WholePKUpdate.log");
    fs::create_directories("ZVAK");
    ASSERT_TRUE(qmtest::WriteFile(path, std::string(static_cast<std::size_t>(c.bytes), 'n')));
    testing::internal::CaptureStdout();
    EXPECT_TRUE(KeepEarlierNvDump(ConsoleReporter(LogTarget::WholePackage), path, row));
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find(c.printed), std::string::npos) << printed;
    // The raw bytes must never reach the console.
    EXPECT_EQ(printed.find("\xC2\x9B"), std::string::npos) << printed;
    std::string log;
    qm::ReadFile("WholePKUpdate.log", &log);
    // The log, unlike the console, keeps the path byte for byte.
    EXPECT_NE(log.find("Earlier backup " + path), std::string::npos) << log;
  }
  fs::current_path(oldDir);
  fs::remove_all(dir);
}

}  // namespace
