/*
 * Tests for running a loader child process through CUpdateEngine::RunToolAndWatch. They cover
 * reading percentages and the case-insensitive "fail" mark from its output, turning rawprogram
 * percentages into progress, and how a signal, an exit status or a missing end decides the step's
 * result. They also cover how a pipe or process that cannot be made is reported. The loader is a
 * scripted command whose steps the test writes, and "wait:" steps hold it until the test creates
 * the matching go file. Results are read from a RecordingWindow that records posted messages, from
 * captured stdout, and from WholePKUpdate.log in the fixture's temporary working directory.
 */
#include "device/Messages.h"
#include "device/Reporter.h"
#include "device/SharedTypes.h"
#include "engine/LoaderCommands.h"
#include "engine/LoaderRunner.h"
#include "engine/tests/helpers/ScriptCommand.h"
#include "engine/UpdateEngine.h"
#include "platform/core/Clock.h"
#include "platform/core/Paths.h"
#include "platform/core/Text.h"
#include "platform/core/Window.h"
#include "tests/support/FakeProcessTable.h"
#include "tests/support/ScarceDescriptors.h"
#include "tests/support/TempDir.h"
#include "tests/support/WorkflowMessageText.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <signal.h>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The cases fit reading the leading digits of the space-separated word that holds the first '%'.
// "45.30" gives 45 and "1/50" gives 1. "/7" and "x.5" begin with no digit and give 0, even when a
// later word holds a valid percentage.
TEST(LoaderPercent, ReadsTheNumberBeforeTheFirstPercentSign) {
  struct Case { const char* chunk; int percent; };
  const Case cases[] = {
      {"Sent 45.30% of rawprogram", 45}, {"100%", 100}, {"step 1/50%", 1}, {"%50", 0},
      {"no percentage", 0}, {"x.5%", 0}, {"/7% then 80%", 0}, {"12% and 99%", 12}, {"abc 7%", 7},
  };
  for (const Case& c : cases) EXPECT_EQ(LoaderPercent(c.chunk), c.percent) << c.chunk;
  // The mark is "fail" in any mix of case, and it must be contiguous: "FA IL" does not count.
  EXPECT_TRUE(HasFailureMark("program failed at sector 3"));
  EXPECT_TRUE(HasFailureMark("FaIl"));
  EXPECT_FALSE(HasFailureMark("FA IL"));
}

// The scanner carries the last three bytes of one read into the next, so a mark split at any point
// over reads is found. Three bytes of carry are not enough to bridge a read in between ("FAI",
// "xyz", "L"). A zero byte before the mark does no harm, but one inside it, even at a read
// boundary, breaks it.
TEST(FailureMarkScanner, FindsTheMarkAcrossReadsAndZeroBytes) {
  using namespace std::string_literals;
  // markAt is the index of the read on which Feed first returns true.
  struct Case { const char* name; std::vector<std::string> reads; int markAt; };  // markAt: read index, -1 none
  const Case cases[] = {
      {"whole in one read", {"sector 3 FAIL"}, 0},
      {"split after 1", {"sector_F", "AIL: no ack"}, 1},
      {"split after 2", {"sector_FA", "IL: no ack"}, 1},
      {"split after 3", {"sector_FAI", "L: no ack"}, 1},
      {"over three reads", {"F", "A", "IL"}, 2},
      {"one byte reads", {"f", "A", "i", "L"}, 3},
      {"after a zero byte", {"ok\0read FAIL"s}, 0},
      {"lower case", {"program fa", "iled"}, 1},
      {"mixed case", {"xFa", "Il"}, 1},
      {"no mark", {"45.30%", "FA IL", "fai"}, -1},
      {"zero byte inside the mark", {"FA\0IL"s}, -1},
      {"zero byte cut at the boundary", {"FAI", "\0L"s}, -1},
      {"only the last three bytes carry over", {"FAI", "xyz", "L"}, -1},
  };
  for (const Case& c : cases) {
    FailureMarkScanner scanner;
    int found = -1;
    // The loop stops at the first hit, so only the read that completes the mark is recorded.
    for (std::size_t i = 0; i < c.reads.size() && found < 0; ++i)
      if (scanner.Feed(c.reads[i])) found = static_cast<int>(i);
    EXPECT_EQ(found, c.markAt) << c.name;
  }
}

// Runs the scripted loader through the runner on a worker while the test paces its
// output, so that each "out:" step arrives as a chunk of its own.
class LoaderRunnerTest : public ::testing::Test {
protected:
  void SetUp() override {
    m_dir = qmtest::MakeTempDir("loader_runner");
    fs::create_directories(m_dir);
    m_oldDir = fs::current_path();
    fs::current_path(m_dir);  // "WholePKUpdate.log" lands here
  }
  // The old directory is restored before the temporary one is removed, so the process is not left
  // in a deleted directory.
  void TearDown() override {
    fs::current_path(m_oldDir);
    fs::remove_all(m_dir);
  }
  LoaderCommand Script(const std::string& steps) { return ScriptCommand(steps); }
  // A "wait:" step naming the file go<n> in the test directory; Release(n) creates that file and
  // lets the scripted loader go past it.
  std::string Go(int n) { return "wait:" + (m_dir / ("go" + std::to_string(n))).string(); }
  void Release(int n) { std::ofstream(m_dir / ("go" + std::to_string(n))) << ""; }
  // Collects the wParam of each UM_PROGRESS message in the order they were posted.
  static std::vector<WPARAM> Progress(const qm::RecordingWindow& window) {
    std::vector<WPARAM> values;
    for (const auto& r : window.RecordsOf(UM_PROGRESS)) values.push_back(r.wParam);
    return values;
  }

  fs::path m_dir, m_oldDir;
  // Shared by the steps of one test; tests that need progress to start from zero build a fresh
  // engine instead.
  CUpdateEngine m_engine;
};

// The values fit percent×9/10 rounded down: 45 gives 40 and 100 gives 90, as 99 gives 89 in the
// next test. 30% would give 27, below the 40 already shown, and no progress message is posted for
// it.
TEST_F(LoaderRunnerTest, RawprogramPercentagesBecomeProgressUpToNinety) {
  qm::RecordingWindow window(WorkflowMessageText);
  // RunToolAndWatch blocks until the loader ends, so it runs on a worker while this thread
  // releases the loader step by step.
  auto result = std::async(std::launch::async, [&] {
    return m_engine.RunToolAndWatch(WindowReporter(window.Handle(), LogTarget::WholePackage),
                                    Script("out:45.30% " + Go(1) + " out:30% " + Go(2) + " out:100%\\n"),
                                    TOOL_STEP_RAWPROGRAM);
  });
  // Two outputs means the banner and "45.30%". Releasing only then makes "30%" arrive as a read of
  // its own.
  ASSERT_TRUE(window.WaitFor(UM_TOOL_OUTPUT, 2));
  Release(1);
  ASSERT_TRUE(window.WaitFor(UM_TOOL_OUTPUT, 3));
  Release(2);
  EXPECT_EQ(result.get(), 1);
  // The end notice reaches the window as a posted message, so the test waits for it separately
  // from the call's return value.
  ASSERT_TRUE(window.WaitFor(UM_CHILD_ENDED));
  EXPECT_EQ(Progress(window), (std::vector<WPARAM>{40, 90}));
  EXPECT_EQ(m_engine.m_nProgress, 90);

  auto outputs = window.RecordsOf(UM_TOOL_OUTPUT);
  ASSERT_EQ(outputs.size(), 4u);
  // The runner's own banner carries lParam 0, while the loader's chunks are posted with
  // LOG_TEXT_NO_NEWLINE because they may end in the middle of a line.
  EXPECT_EQ(outputs[0].text, "[info] Downloading, please wait...\n");
  EXPECT_EQ(outputs[0].lParam, 0);
  EXPECT_EQ(outputs[1].text, "45.30%");
  EXPECT_EQ(outputs[1].lParam, LOG_TEXT_NO_NEWLINE);
  auto all = window.Records();
  EXPECT_EQ(all.front().message, UM_CHILD_STARTED);
  // The start notice carries a nonzero wParam, and the end notice carries the same value, which
  // pairs the two.
  EXPECT_NE(all.front().wParam, 0u);
  EXPECT_EQ(window.RecordsOf(UM_CHILD_ENDED).at(0).wParam, all.front().wParam);
}

TEST_F(LoaderRunnerTest, RawprogramEndingBelowOneHundredPercentFails) {
  qm::RecordingWindow window(WorkflowMessageText);
  EXPECT_EQ(m_engine.RunToolAndWatch(WindowReporter(window.Handle(), LogTarget::WholePackage), Script("out:99%"), TOOL_STEP_RAWPROGRAM), 0);
  // The percentage reached is kept even though the step failed.
  EXPECT_EQ(m_engine.m_nProgress, 89);
  // Without output: only the rawprogram step fails.
  CUpdateEngine fresh;
  // With no output, only the rawprogram step fails, because it needs a 100% line.
  EXPECT_EQ(fresh.RunToolAndWatch(ConsoleReporter(LogTarget::WholePackage), Script(""), TOOL_STEP_RAWPROGRAM), 0);
  EXPECT_EQ(fresh.RunToolAndWatch(ConsoleReporter(LogTarget::WholePackage), Script(""), TOOL_STEP_SAHARA), 1);
  // Percentages of other steps do not count.
  EXPECT_EQ(fresh.RunToolAndWatch(ConsoleReporter(LogTarget::WholePackage), Script("out:100%"), TOOL_STEP_PATCH), 1);
  // Only rawprogram percentages move the progress, so the 100% of the patch step leaves it at 0.
  EXPECT_EQ(fresh.m_nProgress, 0);
}

TEST_F(LoaderRunnerTest, FailureMarkEndsTheLoader) {
  qm::RecordingWindow window(WorkflowMessageText);
  // The failure mark makes the runner end the loader. The loader would otherwise wait forever at
  // Go(1), because nothing releases it.
  EXPECT_EQ(m_engine.RunToolAndWatch(WindowReporter(window.Handle(), LogTarget::WholePackage), Script("pid out:Sahara_Failed " + Go(1)), TOOL_STEP_SAHARA),
            0);
  // The test never releases the loader: it would wait on, but the runner ends it.
  auto outputs = window.RecordsOf(UM_TOOL_OUTPUT);
  ASSERT_GE(outputs.size(), 2u);
  // The second output is the text printed by the "pid" step; the number starts after a
  // four-character prefix.
  int pid = std::stoi(outputs[1].text.substr(4));
  // kill with signal 0 fails only once the process is gone and reaped, because a zombie still
  // answers it.
  EXPECT_EQ(::kill(pid, 0), -1) << "the loader still runs (or was not reaped)";
  EXPECT_EQ(window.RecordsOf(UM_CHILD_ENDED).size(), 1u);
}

TEST_F(LoaderRunnerTest, FailureMarkSplitOverTwoReadsOrAfterAZeroByteIsSeen) {
  qm::RecordingWindow window(WorkflowMessageText);
  auto result = std::async(std::launch::async, [&] {
    return m_engine.RunToolAndWatch(WindowReporter(window.Handle(), LogTarget::WholePackage),
                                    Script("out:sector_F " + Go(1) + " out:AIL_done " + Go(2)), TOOL_STEP_PATCH);
  });
  // After the banner and "sector_F", the release lets "AIL_done" arrive as a separate read, so the
  // mark is complete only across two reads.
  ASSERT_TRUE(window.WaitFor(UM_TOOL_OUTPUT, 2));
  Release(1);
  EXPECT_EQ(result.get(), 0);  // the loader is ended without being released

  CUpdateEngine fresh;
  // The script's "\0" puts a zero byte before FAIL, and the mark after it must still be seen.
  EXPECT_EQ(fresh.RunToolAndWatch(ConsoleReporter(LogTarget::WholePackage), Script("out:done\\0FAIL"), TOOL_STEP_PATCH), 0);
  std::string log;
  ASSERT_TRUE(qm::ReadFile("WholePKUpdate.log", &log));
  EXPECT_NE(log.find("[error] find [Fail] from info"), std::string::npos) << log;
}

// A signal fails every step, whatever the output said; an exit status is told, and
// decides only the NV write-back, the one step that puts erased NV back.
TEST_F(LoaderRunnerTest, HowTheLoaderEndedIsToldAndASignalFailsTheStep) {
  struct Case { const char* script; int step; int result; const char* printed; };
  const Case cases[] = {
      {"out:100%\\n kill", TOOL_STEP_RAWPROGRAM, 0, "[CALL]---->: The loader of step 2 was killed by signal SIGKILL!!! \n"},
      {"out:done kill", TOOL_STEP_RESET, 0, "[CALL]---->: The loader of step 6 was killed by signal SIGKILL!!! \n"},
      {"out:done exit:3", TOOL_STEP_PATCH, 1, "[CALL]---->: The loader of step 3 exited with status 3 \n"},
      {"out:done exit:3", TOOL_STEP_NV_WRITE, 0, "[CALL]---->: The loader of step 11 exited with status 3 \n"},
      {"out:done exit:1", TOOL_STEP_NV_WRITE, 0, "[CALL]---->: The loader of step 11 exited with status 1 \n"},
      {"out:done", TOOL_STEP_NV_WRITE, 1, nullptr},
      {"out:done", TOOL_STEP_PATCH, 1, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    // A fresh engine for each case keeps progress and state from carrying over between cases.
    CUpdateEngine engine;
    testing::internal::CaptureStdout();
    EXPECT_EQ(engine.RunToolAndWatch(ConsoleReporter(LogTarget::WholePackage), Script(c.script), c.step), c.result);
    const std::string printed = testing::internal::GetCapturedStdout();
    // A clean exit with status 0 and no signal prints no line about how the loader ended.
    if (c.printed) EXPECT_NE(printed.find(c.printed), std::string::npos) << printed;
    else EXPECT_EQ(printed.find("The loader of step"), std::string::npos) << printed;
  }
  // The log is not removed between cases, so it holds the lines of every case.
  std::string log;
  ASSERT_TRUE(qm::ReadFile("WholePKUpdate.log", &log));
  EXPECT_NE(log.find("[error] the loader of step 6 was killed by signal SIGKILL"), std::string::npos) << log;
  EXPECT_NE(log.find("[info] the loader of step 3 exited with status 3"), std::string::npos) << log;

  // The window hears it in its output view, after the loader's own output.
  qm::RecordingWindow window(WorkflowMessageText);
  CUpdateEngine engine;
  // The loader is killed without any output. The two outputs awaited are the banner and the
  // runner's report, and the report comes last.
  EXPECT_EQ(engine.RunToolAndWatch(WindowReporter(window.Handle(), LogTarget::WholePackage), Script("kill"), TOOL_STEP_SAHARA), 0);
  ASSERT_TRUE(window.WaitFor(UM_TOOL_OUTPUT, 2));
  auto outputs = window.RecordsOf(UM_TOOL_OUTPUT);
  ASSERT_FALSE(outputs.empty());
  EXPECT_EQ(outputs.back().text, "[error] the loader of step 1 was killed by signal SIGKILL\n");
}

// A loader whose end is required and that closed its output but runs on: the step
// fails once the limit has passed on the program's clock, and the loader is not killed.
TEST_F(LoaderRunnerTest, RequiredEndThatDoesNotComeFailsWithoutKillingTheLoader) {
  // The program's clock is sped up so that the 60 s limit passes without the test waiting that
  // long. SetClockSpeed(0) sets it back right after the call.
  qm::SetClockSpeed(1000);
  qm::RecordingWindow window(WorkflowMessageText);
  // "close" shuts the loader's output while it keeps running at Go(1). With LoaderEnd::Required,
  // closing the output is not enough and the step fails.
  EXPECT_EQ(m_engine.RunToolAndWatch(WindowReporter(window.Handle(), LogTarget::WholePackage), Script("pid close " + Go(1)),
                                     TOOL_STEP_NV_READ, true, LoaderEnd::Required),
            0);
  qm::SetClockSpeed(0);
  ASSERT_TRUE(window.WaitFor(UM_TOOL_OUTPUT, 3));
  auto outputs = window.RecordsOf(UM_TOOL_OUTPUT);
  const int pid = std::stoi(outputs[1].text.substr(4));
  EXPECT_EQ(outputs.back().text, "[error] the loader of step 10 did not end within 60 s after closing its output\n");
  // The loader must still be alive: a missed required end fails the step but does not kill the
  // loader.
  EXPECT_EQ(::kill(pid, 0), 0) << "the loader was killed";
  EXPECT_EQ(window.RecordsOf(UM_CHILD_ENDED).size(), 1u);
  Release(1);
  // Once released, the loader must disappear within 20 s. Because a zombie still answers kill(pid,
  // 0), its disappearance also proves that it was reaped.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (::kill(pid, 0) == 0 && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_NE(::kill(pid, 0), 0) << "the loader ended but was left a zombie";

  // One that ends in time is judged as usual.
  CUpdateEngine fresh;
  // A loader that ends on its own is judged by its output, so the step succeeds.
  EXPECT_EQ(fresh.RunToolAndWatch(ConsoleReporter(LogTarget::WholePackage), Script("out:done"), TOOL_STEP_NV_READ, true,
                                  LoaderEnd::Required),
            1);
}

TEST_F(LoaderRunnerTest, LoaderThatClosedItsOutputFinishesItsWorkAfterTheEngineIsGone) {
  qm::RecordingWindow window(WorkflowMessageText);
  const fs::path done = m_dir / "done";
  auto engine = std::make_unique<CUpdateEngine>();
  // Without LoaderEnd::Required the step succeeds once the short wait for the end has passed, even
  // though the loader runs on.
  qm::SetClockSpeed(1000);  // the runner's short wait for its end passes at once
  EXPECT_EQ(engine->RunToolAndWatch(WindowReporter(window.Handle(), LogTarget::WholePackage), Script("pid close " + Go(1) + " touch:" + done.string()),
                                    TOOL_STEP_NV_READ),
            1);
  qm::SetClockSpeed(0);
  auto outputs = window.RecordsOf(UM_TOOL_OUTPUT);
  ASSERT_GE(outputs.size(), 2u);
  const int pid = std::stoi(outputs[1].text.substr(4));
  engine.reset();  // as the whole-package run does right after the MediaTek download
  // Destroying the engine must not kill a loader that is still running.
  EXPECT_EQ(::kill(pid, 0), 0) << "the loader was killed";

  Release(1);
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (::kill(pid, 0) == 0 && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // The loader must still be able to finish its last step after the engine is gone, and must then
  // be reaped.
  EXPECT_TRUE(fs::exists(done)) << "the loader did not finish its work";
  EXPECT_NE(::kill(pid, 0), 0) << "the loader ended but was left a zombie";
}

TEST_F(LoaderRunnerTest, PipeThatCannotBeMadeHasItsOwnTexts) {
  testing::internal::CaptureStdout();
  int result = -1;
  {
    // Only one descriptor is left free, enough for the log but not for the two ends of a pipe.
    qmtest::ScarceDescriptors scarce(1);  // the log still opens, a pipe cannot
    ASSERT_TRUE(scarce.Ready());
    result = m_engine.RunToolAndWatch(ConsoleReporter(LogTarget::WholePackage), Script("out:100%"), TOOL_STEP_SAHARA);
  }
  EXPECT_EQ(result, 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "[CALL]---->: Prepare execute command...\n"
            "[CALL]---->: Create pipe fail...\n");
  std::string log;
  ASSERT_TRUE(qm::ReadFile("WholePKUpdate.log", &log));
  EXPECT_NE(log.find("[error] create pipe fail!"), std::string::npos) << log;
  // The run stops before any process is started, so only the pipe failure is reported.
  EXPECT_EQ(log.find("Create process fail"), std::string::npos) << log;
}

TEST_F(LoaderRunnerTest, AProgramThatCannotStartIsNamedWithTheSystemsReason) {
  // A path with spaces and quotes must appear in every text exactly as given, without quoting.
  const std::string missing = "/nonexistent/my \"q\" tools/BinLoader.exe";
  const std::string reason = ": No such file or directory";
  qm::RecordingWindow window(WorkflowMessageText);
  testing::internal::CaptureStdout();
  EXPECT_EQ(m_engine.RunToolAndWatch(WindowReporter(window.Handle(), LogTarget::WholePackage),
                                     ResetCommand(qm::Utf8ToWide(missing), L"/dev/ttyUSB0"), TOOL_STEP_RESET),
            0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "[CALL]---->: Prepare execute command...\n"
                                                    "[CALL]---->: Create process fail... " + missing + reason + "\n");
  // The single failure text is posted; the second wait, whose result is ignored, gives any stray
  // start or end notice a moment to arrive before the checks.
  ASSERT_TRUE(window.WaitFor(UM_TOOL_OUTPUT, 1));  // posted
  window.WaitFor(0xFFFF, 1, 50);                    // and nothing more
  EXPECT_TRUE(window.RecordsOf(UM_CHILD_STARTED).empty());
  EXPECT_TRUE(window.RecordsOf(UM_CHILD_ENDED).empty());
  auto outputs = window.RecordsOf(UM_TOOL_OUTPUT);
  ASSERT_EQ(outputs.size(), 1u);
  EXPECT_EQ(outputs[0].text, "[error] Create process fail: " + missing + reason + "\n");
  std::string log;
  ASSERT_TRUE(qm::ReadFile("WholePKUpdate.log", &log));
  // The command line is logged before the start is attempted, so the log shows what was tried.
  EXPECT_NE(log.find("[info] command:" + missing + " --port=/dev/ttyUSB0 --reset"), std::string::npos) << log;
  EXPECT_NE(log.find("[error] Create process fail: " + missing + reason), std::string::npos) << log;

  // A file that is no program.
  std::ofstream(m_dir / "BinLoader.exe") << "not a program";
  testing::internal::CaptureStdout();
  EXPECT_EQ(m_engine.RunToolAndWatch(ConsoleReporter(LogTarget::WholePackage),
                                     ResetCommand(qm::Utf8ToWide((m_dir / "BinLoader.exe").string()), L"/dev/ttyUSB0"),
                                     TOOL_STEP_RESET),
            0);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("[CALL]---->: Create process fail... " +
                                                        (m_dir / "BinLoader.exe").string() + ": Permission denied\n"),
            std::string::npos);

  // A wrapper script whose interpreter cannot run: the line names the interpreter.
  std::ofstream(m_dir / "BinLoader.exe", std::ios::binary) << "#!/bin/sh\r\nexit 0\r\n";
  // owner_all makes the script executable, so the start fails at the interpreter and not at
  // permission.
  std::filesystem::permissions(m_dir / "BinLoader.exe", std::filesystem::perms::owner_all);
  testing::internal::CaptureStdout();
  EXPECT_EQ(m_engine.RunToolAndWatch(ConsoleReporter(LogTarget::WholePackage),
                                     ResetCommand(qm::Utf8ToWide((m_dir / "BinLoader.exe").string()), L"/dev/ttyUSB0"),
                                     TOOL_STEP_RESET),
            0);
  const std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_NE(printed.find("[CALL]---->: Create process fail... " + (m_dir / "BinLoader.exe").string() +
                         ": No such file or directory; its #! line names the interpreter /bin/sh\\r, which does not "
                         "exist: the line ends in \\r (Windows line ends); save the script with Unix line ends\n"),
            std::string::npos)
      << printed;

  // A file of no kind the system starts, on a machine root with no binfmt_misc handler.
  const qmtest::FakeProcessTable noHandlers;
  const std::string noKind = (m_dir / "loader.bin").string();
  // Executable but without "#!" and not ELF, so the system refuses it with "Exec format error".
  std::ofstream(noKind) << "exit 0\n";
  std::filesystem::permissions(noKind, std::filesystem::perms::owner_all);
  testing::internal::CaptureStdout();
  EXPECT_EQ(m_engine.RunToolAndWatch(ConsoleReporter(LogTarget::WholePackage),
                                     ResetCommand(qm::Utf8ToWide(noKind), L"/dev/ttyUSB0"), TOOL_STEP_RESET),
            0);
  const std::string told = testing::internal::GetCapturedStdout();
  EXPECT_NE(told.find("[CALL]---->: Create process fail... " + noKind + ": Exec format error; it is neither an ELF "
                      "program nor a script starting with #!, and no binfmt_misc handler is enabled to start it\n"),
            std::string::npos)
      << told;
}

TEST_F(LoaderRunnerTest, ConsoleEchoesTheOutputUnlessAskedForAQuietRun) {
  testing::internal::CaptureStdout();
  EXPECT_EQ(m_engine.RunToolAndWatch(ConsoleReporter(LogTarget::WholePackage), Script("out:100%"), TOOL_STEP_RAWPROGRAM), 1);
  std::string printed = testing::internal::GetCapturedStdout();
  // In the echo, the chunk is followed by a progress bar line at 90 and a closing bar line.
  EXPECT_EQ(printed,
            "[CALL]---->: Prepare execute command...\n"
            "[CALL]---->: Downloading, please wait...\n"
            "[CALL]---->: 100% \n"
            "[CALL]---->: ###### [90] !!! \n"
            "[Info]---->: ############################## !!! \n");

  CUpdateEngine quiet;
  testing::internal::CaptureStdout();
  // With echo off, only the preparing line is printed. The log still gets the command, the failure
  // mark and the end of reading, and "failed" makes the step return 0.
  EXPECT_EQ(quiet.RunToolAndWatch(ConsoleReporter(LogTarget::WholePackage), Script("out:failed"), TOOL_STEP_NV_READ,
                                  /*echo=*/false), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "[CALL]---->: Prepare execute command...\n");

  std::string log;
  ASSERT_TRUE(qm::ReadFile("WholePKUpdate.log", &log));
  EXPECT_NE(log.find("[info] command:"), std::string::npos);
  EXPECT_NE(log.find("[error] find [Fail] from info"), std::string::npos);
  EXPECT_NE(log.find("[info] stop pipe read file!"), std::string::npos);
}

}  // namespace
