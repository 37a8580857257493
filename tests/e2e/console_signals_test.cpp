// The console under signals: a stop signal during an update ends the running loader and
// the run with one failure line; a broken output pipe or a file-size limit does not kill it.
#include "tests/e2e/console_support.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

extern char** environ;

using namespace console_e2e;

namespace {

// The running children of `parent` with their command names.
std::vector<std::pair<int, std::string>> ChildrenOf(int parent) {
  std::vector<std::pair<int, std::string>> children;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream in(entry.path() / "stat");
    std::string stat;
    std::getline(in, stat);
    const std::size_t open = stat.find('('), close = stat.rfind(')');
    if (open == std::string::npos || close == std::string::npos) continue;
    char state = 0;
    int ppid = 0;
    if (std::sscanf(stat.c_str() + close + 1, " %c %d", &state, &ppid) != 2) continue;
    if (ppid == parent && state != 'Z') children.emplace_back(std::stoi(name), stat.substr(open + 1, close - open - 1));
  }
  return children;
}

// What a stop between the switch to download mode and the module's reset says of it.
const std::string kMayBeInDownloadMode =
    "[Error]---->: The module may be in download mode: bring it back through its QDLoader port (Quenmark -s lists "
    "it) with -p=<that port's number> -m=1 and the same package!!! \n";

class ConsoleSignals : public ConsoleTest {
protected:
  // Reads the tool's output into *output until it holds `text`; false when it ended first.
  static bool ReadUntil(qm::Process& process, const std::string& text, std::string* output) {
    char buffer[4096];
    while (output->find(text) == std::string::npos) {
      const std::size_t n = process.Read(buffer, sizeof buffer);
      if (n == 0) return false;
      output->append(buffer, n);
    }
    return true;
  }

  // Runs the tool from a folder of its own whose BinLoader.exe is a wrapper: for the NV
  // read list it runs the real loader with `readFault` in QUENMARK_LOADER_FAULT, then
  // marks "read-done" in the working folder and goes on printing until it is ended (a
  // silent one would hold a stop under ThreadSanitizer, which takes signals only between
  // the calls it watches); other lists go to the real loader as they are.
  void UseWrappedBackupLoader(const std::string& readFault) {
    UsePrivateBinDir({});
    std::filesystem::copy_file(Modsim::BinDir() + "ProtocolServer.exe", m_binDir + "ProtocolServer.exe");
    // The build's folder may hold a "'": quoted for sh, each "'" ends the quote, stands
    // escaped and starts it again.
    std::string real = "'";
    for (char c : Modsim::BinDir() + "BinLoader.exe") real += c == '\'' ? std::string("'\\''") : std::string(1, c);
    real += "'";
    const std::string wrapper = m_binDir + "BinLoader.exe";
    std::ofstream(wrapper) << "#!/bin/sh\n"
                           << "case \"$*\" in *Zorvane_NVBak_Read*)\n"
                           << "  QUENMARK_LOADER_FAULT='" << readFault << "' " << real << " \"$@\"\n"
                           << "  : > read-done\n"
                           << "  while :; do echo 'still reading'; sleep 0.1; done;;\n"
                           << "esac\n"
                           << "exec " << real << " \"$@\"\n";
    std::filesystem::permissions(wrapper, std::filesystem::perms::owner_all);
  }

  // Runs `Quenmark -h` with its standard output on `fd` and the file-size limit given
  // (0: none); the raw wait status.
  int RunHelpWithOutput(int fd, rlim_t fileSizeLimit) {
    const std::string program = Modsim::BinDir() + "Quenmark";
    std::vector<char*> argv = {const_cast<char*>(program.c_str()), const_cast<char*>("-h"), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fd, 1);
    posix_spawn_file_actions_addchdir_np(&actions, WorkDir().c_str());
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGXFSZ);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    rlimit before{};
    getrlimit(RLIMIT_FSIZE, &before);
    if (fileSizeLimit > 0) {
      rlimit limited = before;
      limited.rlim_cur = fileSizeLimit;
      setrlimit(RLIMIT_FSIZE, &limited);
    }
    pid_t pid = -1;
    const int error = posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
    setrlimit(RLIMIT_FSIZE, &before);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    EXPECT_EQ(error, 0) << std::strerror(error);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
  }
};

TEST_F(ConsoleSignals, AStopSignalEndsTheLoaderAndTheRunWithOneFailureLine) {
  for (int signalNumber : {SIGINT, SIGTERM, SIGHUP}) {
    const std::string name = signalNumber == SIGINT ? "SIGINT" : signalNumber == SIGTERM ? "SIGTERM" : "SIGHUP";
    SCOPED_TRACE(name);
    std::filesystem::remove(WorkDir() + "/WholePKUpdate.log");
    // The module leaves the partition download's loader waiting.
    Modsim sim({"--reboot-ms", "1500", "--fault", "loader-stall"}, kClockSpeed);
    ASSERT_TRUE(sim.Ready());
    auto tool = Start({"-p=3", "-m=1", "-f=" + Fixture("firmware/prog_firehose_nand.mbn")});
    ASSERT_TRUE(tool);
    ASSERT_TRUE(sim.WaitForJournal("left unanswered", 120000)) << sim.Journal();
    int loader = 0;
    for (int i = 0; i < 2000 && loader == 0; ++i) {
      for (const auto& [pid, command] : ChildrenOf(tool->Pid()))
        if (command == "BinLoader.exe") loader = pid;
      if (loader == 0) usleep(10000);
    }
    ASSERT_NE(loader, 0) << "no loader runs";

    ASSERT_EQ(kill(tool->Pid(), signalNumber), 0);
    const ToolRun run = Finish(*tool);

    EXPECT_EQ(run.status, kUpdateFailed) << run.output;
    const std::string line = "[Error]---->: Stopped by " + name +
                             " before the end: the outside programs were ended, the update did not finish!!! \n";
    EXPECT_TRUE(run.Says(line)) << run.output;
    EXPECT_EQ(run.Count("Stopped by"), 1) << run.output;
    EXPECT_EQ(run.Count("WholePackageUpdate"), 1) << run.output;  // the title only: no ending banner
    std::string log;
    std::ifstream in(WorkDir() + "/WholePKUpdate.log");
    log.assign(std::istreambuf_iterator<char>(in), {});
    EXPECT_NE(log.find("Stopped by " + name), std::string::npos) << log;
    // The loader's process group is gone.
    const int alive = kill(-loader, 0);
    const int error = errno;
    EXPECT_EQ(alive, -1);
    EXPECT_EQ(error, ESRCH);
  }
}

// From the erase on, the stop line says that the module's NV is erased and where it is kept.
TEST_F(ConsoleSignals, AStopAfterTheEraseNamesTheDumpsThatHoldTheNv) {
  Modsim sim({"--reboot-ms", "1500", "--fault", "loader-stall"}, kClockSpeed);
  ASSERT_TRUE(sim.Ready());
  auto tool = Start({"-p=3", "-m=2", "-f=" + Fixture("firmware/prog_firehose_nand.mbn")});
  ASSERT_TRUE(tool);
  ASSERT_TRUE(sim.WaitForJournal("left unanswered", 120000)) << sim.Journal();
  ASSERT_NE(sim.Journal().find("qdloader: erase"), std::string::npos) << sim.Journal();
  ASSERT_EQ(kill(tool->Pid(), SIGTERM), 0);
  const ToolRun run = Finish(*tool);

  EXPECT_EQ(run.status, kUpdateFailed) << run.output;
  EXPECT_TRUE(run.Says("[Error]---->: Stopped by SIGTERM before the end: the outside programs were ended, the update "
                       "did not finish!!! \n[Error]---->: The module is in download mode with its NV erased: its NV "
                       "partitions are kept in the dumps "))
      << run.output;
  EXPECT_TRUE(run.Says(" (write them back with the window's NV Restore); bring the module back through its QDLoader "
                       "port (Quenmark -s lists it) with -p=<that port's number> -m=1 and the same package!!! \n"))
      << run.output;
}

// A stop while the NV backup runs leaves dumps no loader vouched for: they are set aside
// before the run ends, as a failed check sets them aside, and the stop line says so.
TEST_F(ConsoleSignals, AStopDuringTheNvBackupSetsItsDumpsAside) {
  UseWrappedBackupLoader("short-dump:efs2");
  Modsim sim({"--reboot-ms", "1500"}, kClockSpeed);
  ASSERT_TRUE(sim.Ready());
  auto tool = Start({"-p=3", "-m=1", "-f=" + Fixture("firmware/prog_firehose_nand.mbn")});
  ASSERT_TRUE(tool);
  ASSERT_TRUE(sim.WaitForJournal("qdloader: read fsg", 120000)) << sim.Journal();
  for (int i = 0; i < 2000 && !std::filesystem::exists(WorkDir() + "/read-done"); ++i) usleep(10000);
  ASSERT_TRUE(std::filesystem::exists(WorkDir() + "/read-done"));
  ASSERT_EQ(kill(tool->Pid(), SIGTERM), 0);
  const ToolRun run = Finish(*tool);

  EXPECT_EQ(run.status, kUpdateFailed) << run.output;
  EXPECT_TRUE(run.Says("[Error]---->: Stopped by SIGTERM before the end: the outside programs were ended, the update "
                       "did not finish!!! \n" + kMayBeInDownloadMode +
                       "[Error]---->: The stop cut the NV backup short, its dumps are no backup to restore: ZVAK/"))
      << run.output;
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(WorkDir() + "/ZVAK"))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  ASSERT_EQ(names.size(), 2u) << run.output;
  for (const std::string& name : names) {
    EXPECT_TRUE(name.ends_with(".zvak.incomplete")) << name;
    const std::string dump = "ZVAK/" + name.substr(0, name.size() - std::string(".incomplete").size());
    EXPECT_TRUE(run.Says(dump + " set aside as ZVAK/" + name)) << run.output;
  }
  EXPECT_NE(names[0].find("_efs2_"), std::string::npos) << names[0];
  EXPECT_NE(names[1].find("_fsg_"), std::string::npos) << names[1];
}

// Between the switch and the reset a stop says that the module may be in download mode
// and how to bring it back; it speaks of outside programs only when one was running.
TEST_F(ConsoleSignals, AStopInTheCountdownAfterTheSwitchSaysTheModuleMayBeInDownloadMode) {
  Modsim sim({"--reboot-ms", "1500"}, kClockSpeed);
  ASSERT_TRUE(sim.Ready());
  // The tool's pauses slow enough to be caught in the countdown; its time limits as in every test.
  setenv("QUENMARK_PAUSE_SPEED", "4", 1);
  auto tool = Start({"-p=3", "-m=1", "-f=" + Fixture("firmware/prog_firehose_nand.mbn")});
  unsetenv("QUENMARK_PAUSE_SPEED");
  ASSERT_TRUE(tool);
  ToolRun run;
  ASSERT_TRUE(ReadUntil(*tool, "***Countdown*** : 5 (s)", &run.output)) << run.output;
  ASSERT_EQ(kill(tool->Pid(), SIGTERM), 0);
  run.output += ReadAll(*tool);
  run.status = tool->Wait();

  EXPECT_TRUE(sim.WaitForJournal("ports up: download mode", 120000)) << sim.Journal();
  EXPECT_EQ(run.status, kUpdateFailed) << run.output;
  EXPECT_TRUE(run.Says("[Error]---->: Stopped by SIGTERM before the end: the update did not finish!!! \n" +
                       kMayBeInDownloadMode))
      << run.output;
  EXPECT_FALSE(run.Says("outside programs")) << run.output;
  EXPECT_FALSE(run.Says("Prepare execute command")) << run.output;  // no loader ran
}

// The Diagnostics road writes the NV items back over DIAG: a first stop waits for the
// write-back's end, a second one ends the run at once and names the file holding them.
TEST_F(ConsoleSignals, AStopDuringTheNvItemWriteBackWaitsForItsEnd) {
  for (bool second : {false, true}) {
    SCOPED_TRACE(second ? "a second stop" : "one stop");
    std::filesystem::remove_all(WorkDir() + "/NVBAK");
    Modsim sim({"--reboot-ms", "1500", "--fault", "nv-write-slow:2000"}, kClockSpeed);
    ASSERT_TRUE(sim.Ready());
    auto tool = Start({"-p=1", "-m=2", "-f=" + Fixture("firmware/prog_firehose_nand.mbn")});
    ASSERT_TRUE(tool);
    ASSERT_TRUE(sim.WaitForJournal("diag: nv write", 120000)) << sim.Journal();
    ASSERT_EQ(kill(tool->Pid(), SIGTERM), 0);
    if (second) {
      usleep(50000);
      ASSERT_EQ(kill(tool->Pid(), SIGINT), 0);
    }
    const ToolRun run = Finish(*tool);

    EXPECT_EQ(run.status, kUpdateFailed) << run.output;
    EXPECT_TRUE(run.Says("[Info]---->: SIGTERM received: stopping after the NV items are written back (a second stop "
                         "ends at once)... \n"))
        << run.output;
    EXPECT_EQ(run.Count("Stopped by"), 1) << run.output;
    const std::string journal = sim.Journal();
    // The list's last item is written after the stop was asked for only when it waited.
    EXPECT_EQ(journal.find("diag: nv write 6828") != std::string::npos, !second) << journal;
    if (second) {
      // The write-back runs over DIAG: no outside program runs then.
      EXPECT_TRUE(run.Says("[Error]---->: Stopped by SIGINT before the end: the update did not finish!!! \n"
                           "[Error]---->: The module's NV items were erased and are not written back yet: its NV "
                           "items are kept in ./NVBAK/Time_"))
          << run.output;
    } else {
      EXPECT_TRUE(run.Says("[Error]---->: Stopped by SIGTERM before the end")) << run.output;
      EXPECT_FALSE(run.Says("NV items were erased")) << run.output;
    }
  }
}

// A FOTA run starts no outside program: its stop line does not speak of them.
TEST_F(ConsoleSignals, AStopInAFotaRunSaysNothingOfOutsidePrograms) {
  Modsim sim({"--version", "QM100_FW_V01.00.00", "--new-version", "QM100_FW_V01.00.01", "--reboot-ms", "600000"},
             kClockSpeed);
  ASSERT_TRUE(sim.Ready());
  auto tool = Start({"-p=3", "-m=3", "-f=" + Fixture("fota/update_diff.zip")});
  ASSERT_TRUE(tool);
  ASSERT_TRUE(sim.WaitForJournal("fota delta start accepted", 120000)) << sim.Journal();
  ASSERT_EQ(kill(tool->Pid(), SIGTERM), 0);
  const ToolRun run = Finish(*tool);

  EXPECT_EQ(run.status, kUpdateFailed) << run.output;
  EXPECT_TRUE(run.Says("[Error]---->: Stopped by SIGTERM before the end: the update did not finish!!! \n")) << run.output;
  EXPECT_FALSE(run.Says("outside programs")) << run.output;
}

TEST_F(ConsoleSignals, ABrokenPipeOrAFileSizeLimitDoesNotKillTheTool) {
  {
    SCOPED_TRACE("output into a pipe nobody reads");
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    close(fds[0]);
    const int status = RunHelpWithOutput(fds[1], 0);
    close(fds[1]);
    EXPECT_TRUE(WIFEXITED(status)) << "killed by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  }
  {
    SCOPED_TRACE("output into a file past the file-size limit");
    const std::string path = WorkDir() + "/help.txt";
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    const int status = RunHelpWithOutput(fd, 16);
    close(fd);
    EXPECT_TRUE(WIFEXITED(status)) << "killed by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(std::filesystem::file_size(path), 16u);
  }
}

}  // namespace
