/*
 * Starts the module simulator as a child process on a fresh temporary device root, points this
 * process at the same root and clock speed through the environment, and waits until the simulator
 * prints that it is ready. The output and journal are read back from files on each call, and every
 * wait polls against real time. Stop ends the child with SIGTERM and, past its bound, SIGKILL; the
 * destructor stops it first and only then removes the root and the output file.
 */
#include "tests/e2e/support/Modsim.h"

#include "platform/core/Clock.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// A file that cannot be opened yields an empty string, so callers that search the text simply find
// nothing yet.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The predicate is checked before the deadline, so it runs at least once even with realMs 0; with
// realMs 200 and 5 ms sleeps it is tried about 40 times.
template <typename Pred>
bool WaitUntil(Pred pred, int realMs) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(realMs);
  while (!pred()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

}  // namespace

// An unset or empty QM_BIN_DIR falls back to "."; a value such as "/opt/qm" becomes "/opt/qm/" so
// names can be appended directly.
std::string Modsim::BinDir() {
  const char* dir = std::getenv("QM_BIN_DIR");
  std::string bin = dir && *dir ? dir : ".";
  if (bin.back() != '/') bin += '/';
  return bin;
}

Modsim::Modsim(std::vector<std::string> extraArgs, double clockSpeed) {
  char rootTemplate[] = "/tmp/qm-modsim-XXXXXX";
  // When mkdtemp fails, the root stays empty and m_pid stays -1: Ready is false, Stop returns -1
  // and the destructor removes nothing.
  if (!::mkdtemp(rootTemplate)) return;
  m_root = std::string(rootTemplate) + "/";
  // The output file sits beside the root, not inside it.
  m_outputPath = std::string(rootTemplate) + ".out";

  bool hasSettings = false;
  // Only an exact "--settings" argument counts; the caller's own settings then replace the default
  // file.
  for (const std::string& arg : extraArgs) hasSettings |= arg == "--settings";
  std::vector<std::string> args = {BinDir() + "modsim", "--root", m_root};
  const std::string settings = BinDir() + "ATSettings.ini";
  if (!hasSettings && std::filesystem::exists(settings)) {
    args.push_back("--settings");
    args.push_back(settings);
  }
  args.insert(args.end(), extraArgs.begin(), extraArgs.end());

  // The variables are set before the fork so the child inherits them, and this process uses the
  // same root; a speed of 20 becomes "20.000000".
  const std::string speed = std::to_string(clockSpeed);
  ::setenv("QUENMARK_CLOCK_SPEED", speed.c_str(), 1);
  ::setenv("QUENMARK_DEVICE_ROOT", m_root.c_str(), 1);
  qm::SetClockSpeed(clockSpeed);

  // The pointers point into args, which lives until execv; they are built before the fork so the
  // child only calls open, dup2, execv and _exit.
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  m_pid = ::fork();
  // In the child, standard output and error both go to the output file; if the open fails they
  // stay as inherited. _exit avoids running the parent's exit handlers when execv fails.
  if (m_pid == 0) {
    int out = ::open(m_outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out >= 0) {
      ::dup2(out, 1);
      ::dup2(out, 2);
      ::close(out);
    }
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  // A failed fork leaves m_ready false.
  if (m_pid < 0) return;
  // A child that exits before printing "modsim ready" is reaped here and m_pid becomes -1, so the
  // final m_pid > 0 makes Ready false and a later Stop sends no signal.
  m_ready = WaitUntil([&] {
    if (Output().find("modsim ready") != std::string::npos) return true;
    int status;
    return ::waitpid(m_pid, &status, WNOHANG) == m_pid ? (m_pid = -1, true) : false;
  }, 30000) && m_pid > 0;
}

// The simulator is stopped before its root is removed so that nothing is still writing into it.
Modsim::~Modsim() {
  Stop();
  if (!m_root.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(m_root, ignored);
    std::filesystem::remove(m_outputPath, ignored);
  }
}

// Returns -1 when nothing runs, when the child was killed, or when it died by a signal; m_pid is
// reset, so a second call returns -1.
int Modsim::Stop(int boundMs) {
  if (m_pid <= 0) return -1;
  ::kill(m_pid, SIGTERM);
  int status = 0;
  int result = -1;
  // Polling with WNOHANG keeps the bound; a blocking waitpid here could wait for ever.
  const bool ended = WaitUntil([&] { return ::waitpid(m_pid, &status, WNOHANG) == m_pid; }, boundMs);
  if (!ended) {
    // A simulator that does not stop must not hold the test for ever.
    std::fprintf(stderr, "Modsim::Stop: modsim (pid %d) did not end within %d ms of SIGTERM; sent SIGKILL\n",
                 static_cast<int>(m_pid), boundMs);
    ::kill(m_pid, SIGKILL);
    ::waitpid(m_pid, &status, 0);
  } else if (WIFEXITED(status)) {
    // Only a normal exit gives a status; an end by signal leaves result at -1.
    result = WEXITSTATUS(status);
  }
  m_pid = -1;
  return result;
}

std::string Modsim::Journal() const { return ReadAll(JournalPath()); }

std::string Modsim::Output() const { return ReadAll(m_outputPath); }

bool Modsim::WaitForJournal(const std::string& text, int realMs) const {
  return WaitUntil([&] { return Journal().find(text) != std::string::npos; }, realMs);
}

// COM1 to COM100 map to ttyUSB0 to ttyUSB99 (COM3 is ttyUSB2); from COM101 on they map to ttyACM,
// COM101 being ttyACM0.
bool Modsim::WaitForPort(int comNumber, bool present, int realMs) const {
  const std::string node = m_root + "dev/" +
                           (comNumber <= 100 ? "ttyUSB" + std::to_string(comNumber - 1)
                                             : "ttyACM" + std::to_string(comNumber - 101));
  // symlink_status lets a link whose target is gone still count as present.
  return WaitUntil([&] { return std::filesystem::exists(std::filesystem::symlink_status(node)) == present; }, realMs);
}
