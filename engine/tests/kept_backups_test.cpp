#include "engine/KeptBackups.h"
#include "engine/NvXml.h"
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

const qm::LocalTime kStamp{.year = 2024, .month = 3, .day = 5, .hour = 6, .minute = 7, .second = 8};

TEST(KeptBackupName, StampFollowsTheOwnerSoTheRestoreStillFindsTheLabel) {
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
    const std::string kept = KeptBackupName(c.path, kStamp, c.copy);
    EXPECT_EQ(kept, c.kept);
    EXPECT_EQ(DumpLabel(qm::Utf8ToWide(kept)), qm::Utf8ToWide(c.label));
  }
}

TEST(KeepEarlierBackup, RenamesByModificationTimeAndNeverOverwrites) {
  const std::string dir = qmtest::MakeTempDir("kept_backups");
  const std::string path = dir + "8640_efs2_nvbak.zvak";
  std::string kept, reason;

  // Nothing there: nothing to keep.
  EXPECT_TRUE(KeepEarlierBackup(path, &kept, &reason));
  EXPECT_EQ(kept, "");

  // Three backups in a row, all last written at the same second: each gets a name of its own.
  const std::vector<std::string> expected = {dir + "8640-Time20240305060708_efs2_nvbak.zvak",
                                             dir + "8640-Time20240305060708-2_efs2_nvbak.zvak",
                                             dir + "8640-Time20240305060708-3_efs2_nvbak.zvak"};
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const std::string content = "backup " + std::to_string(i);
    ASSERT_TRUE(qmtest::WriteFile(path, content));
    ASSERT_TRUE(qmtest::DateTheFile(path));
    EXPECT_TRUE(KeepEarlierBackup(path, &kept, &reason)) << reason;
    EXPECT_EQ(kept, expected[i]);
    EXPECT_FALSE(fs::exists(path));
  }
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

}  // namespace
