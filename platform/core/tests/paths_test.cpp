/*
 * Checks the path helpers: the folder and stem of the running program, a test override for that
 * folder, and reading files, testing whether they exist and splitting names, with narrow and wide
 * paths.
 */
#include "platform/core/Paths.h"
#include "platform/core/Text.h"

#include "tests/support/TempDir.h"
#include "tests/support/Files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

namespace {
using qmtest::MakeTempDir;
}  // namespace

TEST(Paths, ExecutableDirIsFolderOfTheRunningProgram) {
  std::string dir = qm::ExecutableDir();
  ASSERT_FALSE(dir.empty());
  EXPECT_EQ(dir.back(), '/');
  EXPECT_TRUE(qm::FileExists(dir + qm::ExecutableStem()));
  // The override gains a trailing slash, and an empty override returns the real folder.
  qm::SetExecutableDirForTests("/opt/somewhere");
  EXPECT_EQ(qm::ExecutableDir(), "/opt/somewhere/");
  qm::SetExecutableDirForTests("");
  EXPECT_EQ(qm::ExecutableDir(), dir);
}

TEST(Paths, FileHelpers) {
  std::string dir = MakeTempDir();
  ASSERT_TRUE(qm::MakeDirs(dir + "a/b/c"));
  ASSERT_TRUE(qmtest::WriteFile(dir + "a/b/c/f.bin", std::string("x\0y", 3)));
  std::string content;
  ASSERT_TRUE(qm::ReadFile(dir + "a/b/c/f.bin", &content));
  EXPECT_EQ(content, std::string("x\0y", 3));
  EXPECT_FALSE(qm::ReadFile(dir + "none", &content));
  // FileExists is false for a folder.
  EXPECT_FALSE(qm::FileExists(dir + "a"));
  ASSERT_TRUE(qmtest::WriteFile(dir + "Gr\xC3\xBC\xC3\x9F" "e.txt", "x"));
  const std::wstring wideDir = qm::Utf8ToWide(dir);
  // A wide path finds the file whose name was written as UTF-8 bytes.
  EXPECT_TRUE(qm::FileExists(wideDir + L"Gr\u00FC\u00DFe.txt"));
  EXPECT_FALSE(qm::FileExists(wideDir + L"a"));
  EXPECT_EQ(qm::DirName("/x/y/z.txt"), "/x/y/");
  // DirName keeps the trailing slash and gives an empty text when there is no folder part.
  EXPECT_EQ(qm::DirName("z.txt"), "");
  EXPECT_EQ(qm::BaseName("/x/y/z.txt"), "z.txt");
}
