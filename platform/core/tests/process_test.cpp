/*
 * Checks Process, which starts a program from an argument vector without a shell and gives one
 * pipe for both its output and its error stream. Start returns null on failure and can report why,
 * as a StartFailure kind and as text. Read returns 0 at the end of output, Wait gives the exit
 * code, and WaitFor reports within a limit how the program ended. FindProcessIdByName is checked
 * against a fake process table and against a real running program.
 */
#include "platform/core/Process.h"

#include "platform/core/Clock.h"
#include "tests/support/FakeProcessTable.h"
#include "tests/support/ScarceDescriptors.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <unistd.h>

namespace {
std::string ReadAll(qm::Process& process) {
  std::string out;
  char buffer[256];
  while (std::size_t n = process.Read(buffer, sizeof buffer)) out.append(buffer, n);
  return out;
}
}  // namespace

TEST(Process, OutputAndErrorShareOnePipeAndStdinIsEmpty) {
  // cat ends at once because stdin is empty, so exit code 3 follows the two lines.
  auto process = qm::Process::Start({"/bin/sh", "-c", "echo out; echo err 1>&2; cat; exit 3"});
  ASSERT_TRUE(process);
  EXPECT_EQ(ReadAll(*process), "out\nerr\n");
  EXPECT_EQ(process->Wait(), 3);
  EXPECT_FALSE(process->Running());
}

TEST(Process, ArgumentsReachTheProgramUnchangedWithoutShell) {
  // Each argument reaches the program as one word, with no splitting, variable expansion or quote
  // removal.
  auto process = qm::Process::Start({"/bin/echo", "a b", "$HOME", "x;ls", "\"q\""});
  ASSERT_TRUE(process);
  EXPECT_EQ(ReadAll(*process), "a b $HOME x;ls \"q\"\n");
  EXPECT_EQ(process->Wait(), 0);
}

TEST(Process, WorkingDirectoryIsApplied) {
  auto process = qm::Process::Start({"/bin/pwd"}, "/tmp");
  ASSERT_TRUE(process);
  EXPECT_EQ(ReadAll(*process), "/tmp\n");
}

TEST(Process, MissingProgramIsNotStarted) {
  EXPECT_FALSE(qm::Process::Start({"/nonexistent/ProtocolServer.exe"}));
  EXPECT_FALSE(qm::Process::Start({}));
}

TEST(Process, AProgramThatCannotStartIsToldWithTheSystemsReason) {
  // The folder name holds a space and quotes, so the paths are passed and reported without shell
  // quoting.
  const std::string dir = qmtest::MakeTempDir("qm process \"start\"");
  std::FILE* file = std::fopen((dir + "not executable").c_str(), "w");
  ASSERT_TRUE(file);
  std::fputs("#!/bin/sh\n", file);
  std::fclose(file);
  // A script whose interpreter cannot run is named with the interpreter.
  std::ofstream(dir + "windows script") << "#!/bin/sh\r\nexit 0\r\n";
  std::filesystem::permissions(dir + "windows script", std::filesystem::perms::owner_all);
  // Reasons are the system's error texts. For the script with CR line ends, the probe's fault
  // follows after a semicolon.
  struct Case { std::vector<std::string> argv; const char* reason; } cases[] = {
      {{dir + "missing program"}, "No such file or directory"},
      {{dir + "not executable"}, "Permission denied"},
      {{dir + "windows script"},
       "No such file or directory; its #! line names the interpreter /bin/sh\\r, which does not exist: the line ends "
       "in \\r (Windows line ends); save the script with Unix line ends"},
      {{dir}, "Permission denied"},
      {{}, "no program named"},
  };
  for (const Case& c : cases) {
    std::string reason;
    EXPECT_FALSE(qm::Process::Start(c.argv, "", nullptr, &reason));
    EXPECT_EQ(reason, c.reason) << (c.argv.empty() ? "" : c.argv[0]);
  }
  std::string reason = "unchanged";
  // On success, reason is set to an empty text.
  auto process = qm::Process::Start({"/bin/true"}, "", nullptr, &reason);
  ASSERT_TRUE(process);
  EXPECT_EQ(reason, "");
}

TEST(Process, StartTellsAPipeFailureFromASpawnFailure) {
  qm::StartFailure failure = qm::StartFailure::None;
  EXPECT_FALSE(qm::Process::Start({"/nonexistent/ProtocolServer.exe"}, "", &failure));
  EXPECT_EQ(failure, qm::StartFailure::Spawn);
  failure = qm::StartFailure::None;
  EXPECT_FALSE(qm::Process::Start({}, "", &failure));
  EXPECT_EQ(failure, qm::StartFailure::Spawn);
  {
    // Within ScarceDescriptors(1), Start fails with Pipe. Once it is gone, Start works again and
    // sets failure back to None.
    qmtest::ScarceDescriptors scarce(1);
    ASSERT_TRUE(scarce.Ready());
    EXPECT_FALSE(qm::Process::Start({"/bin/true"}, "", &failure));
    EXPECT_EQ(failure, qm::StartFailure::Pipe);
  }
  auto process = qm::Process::Start({"/bin/true"}, "", &failure);
  ASSERT_TRUE(process);
  EXPECT_EQ(failure, qm::StartFailure::None);
  EXPECT_EQ(process->Wait(), 0);
}

TEST(Process, ReleasedProgramRunsOnAndIsReapedWhenItEnds) {
  const std::string dir = qmtest::MakeTempDir();
  ASSERT_FALSE(dir.empty());
  const std::string go = dir + "go", done = dir + "done";
  // Closes its output first, then waits for the test before it finishes its work.
  auto process = qm::Process::Start(
      {"/bin/sh", "-c", "exec >&- 2>&-; while [ ! -e " + go + " ]; do sleep 0.01; done; : > " + done});
  ASSERT_TRUE(process);
  char buffer[16];
  EXPECT_EQ(process->Read(buffer, sizeof buffer), 0u);
  const int pid = process->Pid();
  // Release gives the program up without killing it: Running turns false, and destroying the
  // Process leaves the program alive.
  process->Release();
  EXPECT_FALSE(process->Running());
  process.reset();
  EXPECT_EQ(kill(pid, 0), 0) << "the released program was killed";

  std::FILE* file = std::fopen(go.c_str(), "w");
  ASSERT_TRUE(file);
  std::fclose(file);
  // It finishes its work and is reaped: its id is gone, no zombie is left.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // kill with signal 0 only checks that the id exists, and a zombie still passes. Failing within
  // 20 s means the program ended and was reaped.
  while (kill(pid, 0) == 0 && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_NE(kill(pid, 0), 0) << "the program ended but was not reaped";
  EXPECT_TRUE(std::filesystem::exists(done));
}

TEST(Process, TerminateKillsTheProgramAndWhatItStarted) {
  // The grandchild holds the pipe too: output ends only when it is killed as well.
  auto process = qm::Process::Start({"/bin/sh", "-c", "sleep 1000 & sleep 1000"});
  ASSERT_TRUE(process);
  EXPECT_TRUE(process->Running());
  process->Terminate();
  EXPECT_FALSE(process->Running());
  char buffer[16];
  EXPECT_EQ(process->Read(buffer, sizeof buffer), 0u);
  // A killed program gives -1 from Wait.
  EXPECT_EQ(process->Wait(), -1);
  process->Terminate();  // harmless twice
}

TEST(Process, WaitForTellsHowTheProgramEnded) {
  struct Case { std::vector<std::string> argv; int exitCode; int signal; };
  // A killed program gives ExitCode -1 and KillSignal naming the signal. A normal exit gives
  // KillSignal 0.
  const Case cases[] = {
      {{"/bin/sh", "-c", "exit 0"}, 0, 0},
      {{"/bin/sh", "-c", "exit 7"}, 7, 0},
      {{"/bin/sh", "-c", "kill -KILL $$"}, -1, SIGKILL},
      // A file-size limit ends the program even where this one ignores the signal.
      {{"/bin/sh", "-c", "ulimit -f 1; exec head -c 4096 /dev/zero > big"}, -1, SIGXFSZ},
  };
  const std::string dir = qmtest::MakeTempDir();
  ASSERT_FALSE(dir.empty());
  // SIGXFSZ is ignored in this test process while the cases run, so the SIGXFSZ case shows the
  // child dying of it anyway. The previous handler is put back afterwards.
  const auto previous = std::signal(SIGXFSZ, SIG_IGN);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argv.back());
    auto process = qm::Process::Start(c.argv, dir);
    ASSERT_TRUE(process);
    // The output is drained first, so the program cannot stall on a full pipe.
    ReadAll(*process);
    EXPECT_TRUE(process->WaitFor(20000));
    EXPECT_EQ(process->ExitCode(), c.exitCode);
    EXPECT_EQ(process->KillSignal(), c.signal);
  }
  std::signal(SIGXFSZ, previous);
  EXPECT_EQ(qm::SignalName(SIGXFSZ), "SIGXFSZ");
  std::filesystem::remove_all(dir);
}

TEST(Process, WaitForGivesUpAtItsLimitWithoutEndingTheProgram) {
  // At clock speed 1000 the 60000 ms limit passes quickly in real time. The speed is set back
  // before the checks that follow.
  qm::SetClockSpeed(1000);
  auto process = qm::Process::Start({"/bin/sh", "-c", "exec >&- 2>&-; sleep 1000"});
  ASSERT_TRUE(process);
  char buffer[16];
  EXPECT_EQ(process->Read(buffer, sizeof buffer), 0u);
  EXPECT_FALSE(process->WaitFor(60000));  // 60 real ms
  qm::SetClockSpeed(0);
  EXPECT_TRUE(process->Running());
  // KillSignal stays 0 while the program runs and becomes SIGKILL after Terminate.
  EXPECT_EQ(process->KillSignal(), 0);
  process->Terminate();
  EXPECT_EQ(process->KillSignal(), SIGKILL);
}

// Fixed names are looked up in a table of the test's own, so no program on the machine
// (nor another test's) can change the answer.
TEST(Process, FindProcessIdByNameMatchesTheExecutableFileNameWithoutCase) {
  qmtest::FakeProcessTable table;
  // The table gives each entry an id and an executable path. The caller's own pid and the entries
  // named self and 0 are there to show that they are skipped.
  table.AddProgram(4100, "/opt/tools/SSCOM32_v5.13");
  table.AddProgram(4200, "/opt/qpst/QPSTServer (deleted)");
  table.AddForeignProgram(4300, "Hidden_Tool");
  table.AddProgram(4400, "/opt/PortMonDir/viewer");
  table.AddProgram(getpid(), "/opt/bin/CallerItself");
  table.AddProgram("self", "/opt/bin/SelfLink");
  table.AddProgram("0", "/opt/bin/NoProgram");
  // Names match the executable's file name as a substring, without case: sscom, SSCOM32_V5 and
  // v5.13 all find 4100.
  const struct { const char* name; int pid; } rows[] = {
      {"sscom", 4100},
      {"SSCOM32_V5", 4100},
      {"v5.13", 4100},
      {"qpstserver", 4200},           // a program replaced on disk keeps its name
      {"(deleted)", 0},               // ... without the kernel's mark
      {"hidden_tool", 4300},          // not ours to inspect: the kernel's short name
      {"PortMonDir", 0},              // the folder is not the name
      {"viewer", 4400},
      {"CallerItself", 0},            // the caller is skipped
      {"SelfLink", 0},                // entries that are no process id
      {"NoProgram", 0},
      {"NoSuchProgramAnywhere42", 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(qm::FindProcessIdByName(row.name), row.pid);
  }
  // After entries are removed, later lookups miss them, so each answer reflects the table as it is
  // now.
  table.Remove(4100);
  EXPECT_EQ(qm::FindProcessIdByName("sscom"), 0);
  table.RemoveAll();
  EXPECT_EQ(qm::FindProcessIdByName("viewer"), 0);
}

// The real table, with a program name no other run on the machine uses.
TEST(Process, FindProcessIdByNameFindsARunningProgram) {
  const std::string dir = qmtest::MakeTempDir("qm_find");
  ASSERT_FALSE(dir.empty());
  // The name joins the test's pid with part of the temporary folder's name, so no other run
  // carries it.
  const std::string name = "QmProbe" + std::to_string(getpid()) + dir.substr(dir.size() - 7, 6);
  // A copy of sleep under that name gives a running program whose file name is the one looked up.
  ASSERT_EQ(std::system(("cp /bin/sleep " + dir + name).c_str()), 0);
  ::unsetenv("QUENMARK_DEVICE_ROOT");
  auto process = qm::Process::Start({dir + name, "1000"});
  ASSERT_TRUE(process);
  EXPECT_EQ(qm::FindProcessIdByName(name), process->Pid());
  std::string upper = name;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_EQ(qm::FindProcessIdByName(upper), process->Pid());
  process->Terminate();
  // After Terminate, the lookup finds nothing under the name.
  EXPECT_EQ(qm::FindProcessIdByName(name), 0);
}
