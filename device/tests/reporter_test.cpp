#include "device/Reporter.h"

#include "device/Messages.h"
#include "platform/core/Dialogs.h"
#include "platform/core/Paths.h"
#include "platform/core/Text.h"
#include "platform/core/Window.h"
#include "device/tests/support/FoatLog.h"
#include "tests/support/TempDir.h"
#include "tests/support/WorkflowMessageText.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <sys/resource.h>
#include <string_view>

namespace {

using S = std::string_view;

TEST(TextForm, FillsItsFieldsInOrder) {
  constexpr qm::TextForm<S, int> named = "%s is %d%% done";
  EXPECT_EQ(named.Fill("rawprogram", 45), "rawprogram is 45% done");
  // A value is never read as a text: its own fields stay as they are.
  EXPECT_EQ(named.Fill("100%d %s", -7), "100%d %s is -7% done");
  // A text may leave out its row's arguments, all of them.
  constexpr qm::TextForm<S, int> plain = "Start upgrading: step1...\n";
  EXPECT_EQ(plain.Fill("x", 1), "Start upgrading: step1...\n");
  constexpr qm::TextForm<> none;
  EXPECT_TRUE(none.Empty());
  EXPECT_EQ(none.Fill(), "");
}

// Leaves the log in a folder of its own and records the message boxes.
class ReporterTest : public testing::Test {
protected:
  void SetUp() override {
    m_oldDir = std::filesystem::current_path();
    std::filesystem::current_path(qmtest::MakeTempDir("reporter"));  // "WholePKUpdate.log" lands here
    qm::SetMessageBoxHandler([this](HWND, const std::wstring& text, const std::wstring&, UINT) {
      m_boxes.push_back(qm::WideToUtf8(text));
      return IDOK;
    });
  }
  void TearDown() override {
    qm::SetMessageBoxHandler(nullptr);
    std::filesystem::current_path(m_oldDir);
  }
  static std::string Log() {
    std::string text;
    qm::ReadFile("WholePKUpdate.log", &text);
    return text;
  }

  std::filesystem::path m_oldDir;
  std::vector<std::string> m_boxes;
};

constexpr TextRow<S, int> kRow = {{{"status %s %d", TO_STATUS, 0},
                                   {"log %s %d\n", TO_LOG, TO_LOG},
                                   {"output %s %d", TO_OUTPUT | TO_BOX, 0},
                                   {"printed %s %d\n", 0, TO_PRINT | TO_BOX}}};

TEST_F(ReporterTest, WindowFormSendsItsTextsToTheWindowAndTheLog) {
  qm::RecordingWindow window(WorkflowMessageText);
  const WindowReporter report(window.Handle(), LogTarget::WholePackage);
  testing::internal::CaptureStdout();
  report.Say(kRow, "COM3", 7);
  report.Progress(40);
  report.Result(UM_UPDATE_FAILED_RETRY, 0, 556);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  ASSERT_TRUE(window.WaitFor(UM_UPDATE_FAILED_RETRY));

  const auto records = window.Records();
  ASSERT_EQ(records.size(), 4u);
  EXPECT_EQ(records[0].message, UM_STATUS_TEXT);
  EXPECT_EQ(records[0].text, "status COM3 7");
  EXPECT_EQ(records[1].message, UM_TOOL_OUTPUT);
  EXPECT_EQ(records[1].text, "output COM3 7");
  EXPECT_EQ(records[1].lParam, 0);
  EXPECT_EQ(records[2].message, UM_PROGRESS);
  EXPECT_EQ(records[2].wParam, 40u);
  EXPECT_EQ(records[3].lParam, 556);
  EXPECT_EQ(m_boxes, std::vector<std::string>{"output COM3 7"});
  // The log line loses its line end to the log's own.
  EXPECT_NE(Log().find("]: log COM3 7\n"), std::string::npos) << Log();
}

TEST_F(ReporterTest, ConsoleFormPrintsAndTellsNoWindow) {
  const ConsoleReporter report(LogTarget::WholePackage);
  testing::internal::CaptureStdout();
  report.Say(kRow, "COM3", 7);
  report.Progress(40);
  report.Status("nobody sees this");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "printed COM3 7\n");
  EXPECT_EQ(m_boxes, std::vector<std::string>{"printed COM3 7\n"});
  EXPECT_NE(Log().find("]: log COM3 7\n"), std::string::npos) << Log();
}

// Text read from the module reaches a terminal escaped; the log and the window get it
// as it came.
TEST_F(ReporterTest, ModuleTextIsEscapedOnStandardOutputAlone) {
  constexpr TextRow<qm::ModuleText, int> row = {
      {{"status SN:%s %d", TO_STATUS, 0}, {"log SN:%s %d\n", TO_LOG, TO_LOG}, {"printed SN:%s %d\n", 0, TO_PRINT}}};
  const std::string sn = "QM\x1B]0;x\a1\xE9";
  testing::internal::CaptureStdout();
  ConsoleReporter(LogTarget::WholePackage).Say(row, sn, 7);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "printed SN:QM\\x1B]0;x\\x071\\xE9 7\n");
  EXPECT_NE(Log().find("]: log SN:" + sn + " 7\n"), std::string::npos) << Log();

  qm::RecordingWindow window(WorkflowMessageText);
  WindowReporter(window.Handle(), LogTarget::None).Say(row, sn, 7);
  ASSERT_TRUE(window.WaitFor(UM_STATUS_TEXT));
  EXPECT_EQ(window.Records()[0].text, "status SN:" + sn + " 7");
}

TEST_F(ReporterTest, WithoutLogTargetNothingIsLogged) {
  const ConsoleReporter report(LogTarget::None);
  testing::internal::CaptureStdout();
  report.Say(kRow, "COM3", 7);
  testing::internal::GetCapturedStdout();
  EXPECT_FALSE(std::filesystem::exists("WholePKUpdate.log"));
}

// A file-size limit for the test's scope, with SIGXFSZ ignored as the tool does: a write
// past the limit then fails with EFBIG instead of ending the process.
class FileSizeLimit {
public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &m_before);
    m_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = m_before;
    limited.rlim_cur = bytes;
    m_set = setrlimit(RLIMIT_FSIZE, &limited) == 0;
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &m_before);
    std::signal(SIGXFSZ, m_handler);
  }
  bool Set() const { return m_set; }

private:
  rlimit m_before{};
  void (*m_handler)(int) = nullptr;
  bool m_set = false;
};

constexpr TextRow<int> kLogged = {{{"logged line %d", TO_LOG, TO_LOG}}};
constexpr rlim_t kLimitBytes = 4096;
constexpr int kLines = 200;  // past the limit in either log

// A log cut by a file-size limit is told once, where the run shows its texts, and the run
// goes on; once a line gets through again, a new loss is told again.
TEST_F(ReporterTest, ALogThatCanNoLongerBeWrittenIsToldOnce) {
  const std::string tail = "; the run goes on without it";
  for (LogTarget target : {LogTarget::WholePackage, LogTarget::Fota}) {
    SCOPED_TRACE(target == LogTarget::Fota ? "FOTA log" : "whole-package log");
    std::filesystem::remove("WholePKUpdate.log");
    qmtest::FoatLog foat;
    const std::string cut = "cannot write the log " +
                            (target == LogTarget::Fota ? foat.Path() : std::string("WholePKUpdate.log")) +
                            ": File too large" + tail;
    const std::string logPath = target == LogTarget::Fota ? foat.Path() : "WholePKUpdate.log";

    const ConsoleReporter console(target);
    testing::internal::CaptureStdout();
    {
      FileSizeLimit limit(kLimitBytes);
      ASSERT_TRUE(limit.Set());
      for (int i = 0; i < kLines; ++i) console.Say(kLogged, i);
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "[Warn]---->: " + cut + " \n");
    EXPECT_LE(std::filesystem::file_size(logPath), kLimitBytes);

    // The window form, after a line got through: told again, once, in the output view.
    qm::RecordingWindow window(WorkflowMessageText);
    const WindowReporter shown(window.Handle(), target);
    std::filesystem::resize_file(logPath, 0);
    shown.Say(kLogged, -1);
    {
      FileSizeLimit limit(kLimitBytes);
      ASSERT_TRUE(limit.Set());
      for (int i = 0; i < kLines; ++i) shown.Say(kLogged, i);
    }
    shown.Result(UM_UPDATE_FAILED_RETRY);
    ASSERT_TRUE(window.WaitFor(UM_UPDATE_FAILED_RETRY));
    std::vector<std::string> outputs;
    for (const auto& record : window.Records()) {
      if (record.message == UM_TOOL_OUTPUT) outputs.push_back(record.text);
    }
    EXPECT_EQ(outputs, std::vector<std::string>{"[Warn]---->: " + cut});
  }
}

// A log that cannot be opened (a folder in its place) is told once, the same way, in
// either form, as one that can no longer be written.
TEST_F(ReporterTest, ALogThatCannotBeOpenedIsToldOnce) {
  for (LogTarget target : {LogTarget::WholePackage, LogTarget::Fota}) {
    SCOPED_TRACE(target == LogTarget::Fota ? "FOTA log" : "whole-package log");
    const std::string dir = qmtest::MakeTempDir("unopenable");
    const std::string logPath = target == LogTarget::Fota ? dir + "Quenmark_Foat.log" : "WholePKUpdate.log";
    const std::string told = "[Warn]---->: cannot write the log " + logPath + ": Is a directory; the run goes on without it";
    // Three lines into a log that cannot be opened, after a line that got through
    // (so that the loss is a new one).
    auto withUnopenableLog = [&](const Reporter& report) {
      {
        qmtest::FoatLog writable;
        report.Say(kLogged, -1);
      }
      std::filesystem::remove(logPath);
      ASSERT_TRUE(qm::MakeDirs(logPath));
      qm::SetExecutableDirForTests(dir);
      CLogFile unopenable;
      qm::SetExecutableDirForTests("");
      unopenable.m_bEnabled = true;
      g_pCurLog = &unopenable;
      for (int i = 0; i < 3; ++i) report.Say(kLogged, i);
      g_pCurLog = nullptr;
      std::filesystem::remove(logPath);
    };

    const ConsoleReporter console(target);
    testing::internal::CaptureStdout();
    withUnopenableLog(console);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), told + " \n");

    qm::RecordingWindow window(WorkflowMessageText);
    const WindowReporter shown(window.Handle(), target);
    withUnopenableLog(shown);
    shown.Result(UM_UPDATE_FAILED_RETRY);
    ASSERT_TRUE(window.WaitFor(UM_UPDATE_FAILED_RETRY));
    std::vector<std::string> outputs;
    for (const auto& record : window.Records()) {
      if (record.message == UM_TOOL_OUTPUT) outputs.push_back(record.text);
    }
    EXPECT_EQ(outputs, std::vector<std::string>{told});
  }
}

}  // namespace
