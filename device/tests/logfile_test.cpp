// The windowed front end's log file: start box, line prefix, levels, cut, lost lines.
#include "device/LogFile.h"

#include "platform/core/LocalTime.h"
#include "platform/core/Paths.h"

#include "device/tests/support/FileLines.h"
#include "device/tests/support/FoatLog.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

using qmtest::FileLines;
using qmtest::FoatLog;
using qmtest::MakeTempDir;

const std::string BOX_DASHES(94, '-');
const std::string BOX_MIDDLE = "|" + std::string(42, ' ') + "log start" + std::string(41, ' ') + "|";

}  // namespace

class LogFileTest : public testing::Test {
protected:
  void SetUp() override { qm::SetLocalTimeForTests({2022, 3, 5, 9, 4, 7, 8}); }
  void TearDown() override { qm::ClearLocalTimeForTests(); }
};

TEST_F(LogFileTest, StartBoxThenPrefixedLinesWithLevels) {
  FoatLog foat;
  EXPECT_EQ(foat.log->m_strPath, foat.Path());
  CLogFile::LogF(1, L"error line \u00FC");
  CLogFile::LogF(3, L"info line");
  CLogFile::LogF(4, L"level four");
  CLogFile::LogF(5, L"never written");
  CLogFile::Log(3, "narrow %s %d 100%");
  foat.log->Open();  // the box is written once
  const std::vector<std::string> expected = {
      BOX_DASHES,
      BOX_MIDDLE,
      BOX_DASHES,
      "03-05 09:04:07:008: error line \xC3\xBC",
      "03-05 09:04:07:008: info line",
      "03-05 09:04:07:008: level four",
      "03-05 09:04:07:008: narrow %s %d 100%",
  };
  EXPECT_EQ(FileLines(foat.Path()), expected);
  EXPECT_EQ(BOX_MIDDLE.size(), 94u);
}

TEST_F(LogFileTest, LongTextsAreCutAt4095Bytes) {
  FoatLog foat;
  CLogFile::Log(3, std::string(4095, 'a'));
  CLogFile::Log(3, std::string(5000, 'b'));
  CLogFile::LogF(3, std::wstring(5000, L'c'));
  std::vector<std::string> lines = FileLines(foat.Path());
  ASSERT_EQ(lines.size(), 6u);
  const std::string prefix = "03-05 09:04:07:008: ";
  EXPECT_EQ(lines[3], prefix + std::string(4095, 'a'));
  EXPECT_EQ(lines[4], prefix + std::string(4095, 'b'));
  EXPECT_EQ(lines[5], prefix + std::string(4095, 'c'));
}

// A disabled writer loses its lines silently; one whose file cannot be opened loses
// them and says why, for its reporter to tell.
TEST_F(LogFileTest, DisabledWriterLosesLinesSilentlyAnUnopenableOneSaysWhy) {
  {
    FoatLog disabled(false);
    EXPECT_EQ(CLogFile::Log(3, "lost"), "");
    EXPECT_FALSE(qm::FileExists(disabled.Path()));
    EXPECT_FALSE(disabled.log->m_bOpened);
  }
  {
    // A folder in the file's place cannot be opened as a file, whoever runs the test.
    std::string dir = MakeTempDir();
    ASSERT_TRUE(qm::MakeDirs(dir + "Quenmark_Foat.log"));
    qm::SetExecutableDirForTests(dir);
    CLogFile log;
    qm::SetExecutableDirForTests("");
    log.m_bEnabled = true;
    g_pCurLog = &log;
    // Opens lazily, fails, writes nothing.
    EXPECT_EQ(CLogFile::Log(3, "lost"), dir + "Quenmark_Foat.log: Is a directory");
    EXPECT_EQ(CLogFile::Log(3, "lost again"), dir + "Quenmark_Foat.log: Is a directory");
    EXPECT_EQ(CLogFile::Log(5, "below the level"), "");
    g_pCurLog = nullptr;
    EXPECT_EQ(log.m_pFile, nullptr);
    EXPECT_TRUE(log.m_bInitialised);
    EXPECT_FALSE(log.m_bOpened);
  }
  EXPECT_EQ(CLogFile::Log(3, "no writer at all"), "");  // console mode: nothing happens
}

TEST_F(LogFileTest, ConcurrentFoatLinesNeverInterleave) {
  FoatLog foat;
  std::vector<std::thread> threads;
  for (int t = 0; t < 6; ++t)
    threads.emplace_back([t] {
      for (int i = 0; i < 100; ++i) CLogFile::Log(3, std::string(300, static_cast<char>('k' + t)));
    });
  for (std::thread& thread : threads) thread.join();
  std::vector<std::string> lines = FileLines(foat.Path());
  ASSERT_EQ(lines.size(), 3u + 600u);
  for (std::size_t i = 3; i < lines.size(); ++i) EXPECT_EQ(lines[i].substr(20), std::string(300, lines[i][20]));
}
