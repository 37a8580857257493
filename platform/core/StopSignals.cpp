#include "platform/core/StopSignals.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace qm {
namespace {

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

std::mutex g_groupsLock;
std::set<int>& Groups() {
  static std::set<int>* groups = new std::set<int>();  // outlives every thread that uses it
  return *groups;
}
bool g_stopping = false;  // under g_groupsLock: groups started from now on are killed at once

int g_signalPipe[2] = {-1, -1};

// Async-signal-safe: only hands the number to the watcher.
void OnStopSignal(int signalNumber) {
  const int saved = errno;
  const unsigned char number = static_cast<unsigned char>(signalNumber);
  [[maybe_unused]] const ssize_t n = ::write(g_signalPipe[1], &number, 1);
  errno = saved;
}

// Kills every registered group and reaps its leader (a child of this process).
void EndRunningGroups() {
  std::set<int> groups;
  {
    std::lock_guard<std::mutex> lock(g_groupsLock);
    g_stopping = true;
    groups = Groups();
  }
  for (int group : groups) ::kill(-group, SIGKILL);
  for (int group : groups) {
    while (::waitpid(group, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
}

}  // namespace

void IgnoreWriteSignals() {
  ::signal(SIGPIPE, SIG_IGN);
  ::signal(SIGXFSZ, SIG_IGN);
}

const char* StopSignalName(int signalNumber) {
  switch (signalNumber) {
    case SIGINT: return "SIGINT";
    case SIGTERM: return "SIGTERM";
    case SIGHUP: return "SIGHUP";
    default: return "a signal";
  }
}

void RegisterProcessGroup(int processGroup) {
  std::lock_guard<std::mutex> lock(g_groupsLock);
  if (g_stopping) {
    ::kill(-processGroup, SIGKILL);  // started while the process ends
    return;
  }
  Groups().insert(processGroup);
}

void UnregisterProcessGroup(int processGroup) {
  std::lock_guard<std::mutex> lock(g_groupsLock);
  Groups().erase(processGroup);
}

void EndOnStopSignals(std::function<void(int signalNumber)> tell, int exitStatus) {
  if (g_signalPipe[0] >= 0) return;
  if (::pipe2(g_signalPipe, O_CLOEXEC) != 0) return;
  std::thread([tell = std::move(tell), exitStatus] {
    unsigned char number = 0;
    while (::read(g_signalPipe[0], &number, 1) != 1) {
    }
    ::flockfile(stdout);  // the other threads print nothing more
    EndRunningGroups();
    tell(number);
    std::fflush(stdout);
    std::_Exit(exitStatus);
  }).detach();
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int signalNumber : kStopSignals) ::sigaction(signalNumber, &action, nullptr);
}

}  // namespace qm
