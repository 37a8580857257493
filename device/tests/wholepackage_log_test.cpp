// The whole-package log: line prefix, cut, lost lines, lines of several threads.
#include "device/WholePackageLog.h"

#include "platform/core/LocalTime.h"
#include "platform/core/Paths.h"

#include "device/tests/support/FileLines.h"
#include "tests/support/TempDir.h"
#include "tests/support/Files.h"

#include <gtest/gtest.h>

#include <thread>
#include <unistd.h>
#include <vector>

using qmtest::FileLines;
using qmtest::MakeTempDir;

// Local time is pinned so every line's prefix is known ahead. The values set below show as
// "[2022/03/05/ 09:04:07]", and the last field does not appear in the prefix.
class WholePackageLogTest : public testing::Test {
protected:
  void SetUp() override { qm::SetLocalTimeForTests({2022, 3, 5, 9, 4, 7, 8}); }
  void TearDown() override { qm::ClearLocalTimeForTests(); }
};

// The log is written to WholePKUpdate.log in the current working directory, so the test first
// moves into a fresh temporary folder.
TEST_F(WholePackageLogTest, LinesInWorkingDirectory) {
  std::string cwd = MakeTempDir();
  ASSERT_EQ(chdir(cwd.c_str()), 0);
  WriteWholePkLog("step %d: %s", 4, "Sahara ok");
  // Worked cut: 300 characters of text come back as 255, after the 24-character prefix.
  WriteWholePkLog("%s", std::string(300, 'x').c_str());
  // Percent signs inside an argument are written as they stand and are not read as format fields.
  WriteWholePkLog("%s", "100% literal %s");
  const std::vector<std::string> expected = {
      "[2022/03/05/ 09:04:07]: step 4: Sahara ok",
      "[2022/03/05/ 09:04:07]: " + std::string(255, 'x'),
      "[2022/03/05/ 09:04:07]: 100% literal %s",
  };
  EXPECT_EQ(FileLines(cwd + "WholePKUpdate.log"), expected);

  std::string unwritable = MakeTempDir();
  // A folder under the log's own name keeps the file from being opened. The write is then dropped
  // with no error, and no file is found in that folder.
  ASSERT_TRUE(qm::MakeDirs(unwritable + "WholePKUpdate.log"));
  ASSERT_EQ(chdir(unwritable.c_str()), 0);
  WriteWholePkLog("lost");  // silently
  EXPECT_TRUE(qmtest::ListFiles(unwritable, "*").empty());
}

TEST_F(WholePackageLogTest, ConcurrentLinesNeverInterleave) {
  std::string cwd = MakeTempDir();
  ASSERT_EQ(chdir(cwd.c_str()), 0);
  constexpr int THREADS = 8, LINES_EACH = 200;
  std::vector<std::thread> threads;
  for (int t = 0; t < THREADS; ++t)
    threads.emplace_back([t] {
      // Each thread writes its own letter. A line with mixed letters, or a length other than 24
      // plus 200, would show that two writes interleaved.
      const std::string text(200, static_cast<char>('a' + t));
      for (int i = 0; i < LINES_EACH; ++i) WriteWholePkLog("%s", text.c_str());
    });
  for (std::thread& thread : threads) thread.join();
  std::vector<std::string> lines = FileLines(cwd + "WholePKUpdate.log");
  // Every line from every thread must arrive: 8 threads times 200 lines gives 1600 lines.
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(THREADS * LINES_EACH));
  for (const std::string& line : lines) {
    ASSERT_EQ(line.size(), 24u + 200u) << line;
    EXPECT_EQ(line.substr(24), std::string(200, line[24]));
  }
}
