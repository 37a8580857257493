#include "platform/core/Process.h"

#include "platform/core/Clock.h"
#include "platform/core/FileProbe.h"
#include "platform/core/StopSignals.h"
#include "platform/core/Text.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <system_error>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <string.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace qm {
namespace {
// Between two looks at a program's end where the kernel cannot tell it.
constexpr std::int64_t END_POLL_REAL_MS = 10;
// How long a wait on a manual clock gives a program to end.
constexpr std::int64_t MANUAL_CLOCK_END_WAIT_REAL_MS = 2000;
}  // namespace

Process::~Process() {
  Terminate();
  if (m_outFd >= 0) close(m_outFd);
}

std::unique_ptr<Process> Process::Start(const std::vector<std::string>& argv, const std::string& workDir,
                                        StartFailure* failure, std::string* reason) {
  StartFailure ignored;
  StartFailure& why = failure ? *failure : ignored;
  std::string unsaid;
  std::string& words = reason ? *reason : unsaid;
  why = StartFailure::Spawn;
  words = "no program named";
  if (argv.empty() || argv[0].empty()) return nullptr;
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) {
    why = StartFailure::Pipe;
    words = std::generic_category().message(errno);
    return nullptr;
  }

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
  if (!workDir.empty()) posix_spawn_file_actions_addchdir_np(&actions, workDir.c_str());

  // Its own process group, so Terminate also ends what the program started.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  posix_spawnattr_setpgroup(&attributes, 0);
  sigset_t noSignals, defaults;
  sigemptyset(&noSignals);
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigaddset(&defaults, SIGTERM);
  sigaddset(&defaults, SIGINT);
  sigaddset(&defaults, SIGHUP);
  // A file-size limit ends a program as it would when started from a shell, even
  // where this program ignores the signal.
  sigaddset(&defaults, SIGXFSZ);
  posix_spawnattr_setsigmask(&attributes, &noSignals);
  posix_spawnattr_setsigdefault(&attributes, &defaults);

  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  pid_t pid = -1;
  int error = posix_spawn(&pid, argv[0].c_str(), &actions, &attributes, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  close(fds[1]);
  if (error != 0) {
    close(fds[0]);
    words = std::generic_category().message(error);
    // A script is refused for its interpreter, a file of no known kind for that, under
    // the file's own name.
    if (const ProgramProbe probe = ProbeProgram(argv[0]); !probe.fault.empty()) words += "; " + probe.fault;
    return nullptr;
  }
  why = StartFailure::None;
  words.clear();
  RegisterProcessGroup(pid);
  std::unique_ptr<Process> process(new Process());
  process->m_pid = pid;
  process->m_outFd = fds[0];
  return process;
}

std::size_t Process::Read(char* buffer, std::size_t max) {
  if (m_outFd < 0 || max == 0) return 0;
  while (true) {
    ssize_t n = read(m_outFd, buffer, max);
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno != EINTR) return 0;
  }
}

void Process::ReapLocked(bool block) {
  if (m_reaped || m_pid <= 0) return;
  int status = 0;
  pid_t r;
  do {
    r = waitpid(m_pid, &status, block ? 0 : WNOHANG);
  } while (r < 0 && errno == EINTR);
  if (r == m_pid) {
    m_reaped = true;
    m_exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    m_killSignal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  } else if (r < 0) {
    m_reaped = true;  // not our child any more: nothing to wait for
  }
  if (m_reaped) UnregisterProcessGroup(m_pid);
}

void Process::Terminate() {
  std::lock_guard<std::mutex> lock(m_reapMutex);
  if (m_reaped || m_pid <= 0) return;
  kill(-m_pid, SIGKILL);
  kill(m_pid, SIGKILL);
  ReapLocked(true);
}

std::string SignalName(int signal) {
  const char* name = sigabbrev_np(signal);
  return name ? std::string("SIG") + name : std::to_string(signal);
}

void Process::Release() {
  std::lock_guard<std::mutex> lock(m_reapMutex);
  ReapLocked(false);
  if (m_reaped || m_pid <= 0) return;
  const pid_t pid = m_pid;
  std::thread([pid] {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    UnregisterProcessGroup(pid);
  }).detach();
  m_reaped = true;  // from now on the waiting thread owns it
}

int Process::Wait() {
  if (m_pid <= 0) return -1;
  // Block until the end without reaping, so a Terminate from another thread stays safe.
  siginfo_t info{};
  while (waitid(P_PID, static_cast<id_t>(m_pid), &info, WEXITED | WNOWAIT) < 0 && errno == EINTR) {
  }
  std::lock_guard<std::mutex> lock(m_reapMutex);
  ReapLocked(true);
  return m_exitCode;
}

bool Process::WaitFor(DWORD limitMs) {
  if (m_pid <= 0 || !Running()) return true;
  // A descriptor that becomes readable when the program ends; without one, short sleeps.
  const int endFd = static_cast<int>(syscall(SYS_pidfd_open, m_pid, 0));
  const qm::Deadline deadline(limitMs);
  // A manual clock does not move while a program ends: the end gets a short real wait,
  // then the clock is moved past the limit.
  const bool manualClock = qm::IsManualClock();
  const auto manualEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(MANUAL_CLOCK_END_WAIT_REAL_MS);
  bool ended = false;
  for (;;) {
    ended = !Running();
    if (ended) break;
    std::int64_t sliceMs = 0;
    if (manualClock) {
      sliceMs = std::chrono::duration_cast<std::chrono::milliseconds>(manualEnd - std::chrono::steady_clock::now()).count();
      if (sliceMs <= 0) {
        qm::AdvanceClock(limitMs);
        break;
      }
    } else {
      if (deadline.Expired()) break;
      sliceMs = qm::RealMsFor(deadline.RemainingMs() + 1);
    }
    sliceMs = std::min<std::int64_t>(sliceMs, 1000);
    if (endFd >= 0) {
      pollfd end{endFd, POLLIN, 0};
      poll(&end, 1, static_cast<int>(sliceMs));
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(std::min<std::int64_t>(sliceMs, END_POLL_REAL_MS)));
    }
  }
  if (endFd >= 0) close(endFd);
  return ended;
}

int Process::ExitCode() {
  std::lock_guard<std::mutex> lock(m_reapMutex);
  return m_exitCode;
}

int Process::KillSignal() {
  std::lock_guard<std::mutex> lock(m_reapMutex);
  return m_killSignal;
}

bool Process::Running() {
  std::lock_guard<std::mutex> lock(m_reapMutex);
  ReapLocked(false);
  return !m_reaped;
}

namespace {

// The process table under the machine root the device layer reads devices under:
// <QUENMARK_DEVICE_ROOT>/proc, or /proc.
std::string ProcessTableFolder() {
  const char* env = std::getenv("QUENMARK_DEVICE_ROOT");
  std::string root = (env && *env) ? env : "/";
  if (root.back() != '/') root += '/';
  return root + "proc";
}

std::string ExecutableNameOf(const std::string& table, const std::string& pidText) {
  std::string base = table + "/" + pidText;
  char buffer[4096];
  ssize_t n = readlink((base + "/exe").c_str(), buffer, sizeof buffer - 1);
  if (n > 0) {
    std::string path(buffer, static_cast<std::size_t>(n));
    const std::string deleted = " (deleted)";
    if (path.size() > deleted.size() && path.compare(path.size() - deleted.size(), deleted.size(), deleted) == 0)
      path.resize(path.size() - deleted.size());
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
  }
  // Not ours to inspect: the kernel's short name of the program.
  int fd = open((base + "/comm").c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return "";
  n = read(fd, buffer, sizeof buffer - 1);
  close(fd);
  if (n <= 0) return "";
  std::string name(buffer, static_cast<std::size_t>(n));
  while (!name.empty() && (name.back() == '\n' || name.back() == '\0')) name.pop_back();
  return name;
}

}  // namespace

int FindProcessIdByName(const std::string& namePart) {
  const std::string table = ProcessTableFolder();
  DIR* proc = opendir(table.c_str());
  if (!proc) return 0;
  const std::string wanted = ToUpperAscii(namePart);
  const pid_t self = getpid();
  int found = 0;
  while (dirent* entry = readdir(proc)) {
    char* end = nullptr;
    long pid = std::strtol(entry->d_name, &end, 10);
    if (pid <= 0 || *end != '\0' || pid == self) continue;
    std::string name = ExecutableNameOf(table, entry->d_name);
    if (name.empty()) continue;
    if (ToUpperAscii(name).find(wanted) != std::string::npos) {
      found = static_cast<int>(pid);
      break;
    }
  }
  closedir(proc);
  return found;
}

}  // namespace qm
