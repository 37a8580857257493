#include "platform/core/StopSignals.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <condition_variable>
#include <mutex>
#include <set>
#include <string>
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

// The hold and the note, under g_holdLock.
std::mutex g_holdLock;
int g_holds = 0;
int g_waitingSignal = 0;  // a stop told while held, taken when the hold ends
std::string& Note() {
  static std::string* note = new std::string();  // read by the watcher while the process ends
  return *note;
}

// The stop's work, under g_workLock; taken once a stop did it.
std::mutex g_workLock;
std::function<std::string()> g_work;
bool g_workTaken = false;
std::string& WorkSaid() {
  static std::string* said = new std::string();  // read by the watcher while the process ends
  return *said;
}

// Wakes the watcher without a signal: a held stop is now to be taken.
constexpr unsigned char HOLD_ENDED = 0;

// Async-signal-safe: only hands the number to the watcher.
void OnStopSignal(int signalNumber) {
  const int saved = errno;
  const unsigned char number = static_cast<unsigned char>(signalNumber);
  [[maybe_unused]] const ssize_t n = ::write(g_signalPipe[1], &number, 1);
  errno = saved;
}

// Kills every registered group and reaps its leader (a child of this process). True
// when one was running.
bool EndRunningGroups() {
  std::set<int> groups;
  {
    std::lock_guard<std::mutex> lock(g_groupsLock);
    g_stopping = true;
    groups = Groups();
  }
  bool ended = false;
  for (int group : groups) ended = ::kill(-group, SIGKILL) == 0 || ended;
  for (int group : groups) {
    while (::waitpid(group, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
  return ended;
}

// Does the stop's work, if one is set.
void DoStopWork() {
  std::lock_guard<std::mutex> lock(g_workLock);
  if (!g_work) return;
  g_workTaken = true;
  WorkSaid() = g_work();
}

// Never returns: the watcher ends the process.
[[noreturn]] void WaitForTheEnd() {
  std::mutex never;
  std::unique_lock<std::mutex> lock(never);
  for (;;) std::condition_variable().wait(lock);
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

void EndOnStopSignals(std::function<void(int signalNumber, bool programsEnded)> tell,
                      std::function<void(int signalNumber)> tellHeld, int exitStatus) {
  if (g_signalPipe[0] >= 0) return;
  if (::pipe2(g_signalPipe, O_CLOEXEC) != 0) return;
  std::thread([tell = std::move(tell), tellHeld = std::move(tellHeld), exitStatus] {
    unsigned char number = 0;
    for (;;) {
      while (::read(g_signalPipe[0], &number, 1) != 1) {
      }
      bool held = false;
      {
        std::lock_guard<std::mutex> lock(g_holdLock);
        if (number == HOLD_ENDED) {
          if (g_waitingSignal == 0 || g_holds > 0) continue;
          number = static_cast<unsigned char>(g_waitingSignal);
        } else if (g_holds > 0 && g_waitingSignal == 0) {
          g_waitingSignal = number;
          held = true;
        }
      }
      if (!held) break;
      tellHeld(number);
      std::fflush(stdout);
    }
    ::flockfile(stdout);  // the other threads print nothing more
    const bool programsEnded = EndRunningGroups();
    DoStopWork();
    tell(number, programsEnded);
    std::fflush(stdout);
    std::_Exit(exitStatus);
  }).detach();
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int signalNumber : kStopSignals) ::sigaction(signalNumber, &action, nullptr);
}

HeldStops::HeldStops() {
  std::lock_guard<std::mutex> lock(g_holdLock);
  ++g_holds;
}

HeldStops::~HeldStops() {
  bool waiting = false;
  {
    std::lock_guard<std::mutex> lock(g_holdLock);
    waiting = --g_holds == 0 && g_waitingSignal != 0;
  }
  if (!waiting) return;
  const unsigned char wake = HOLD_ENDED;
  [[maybe_unused]] const ssize_t n = ::write(g_signalPipe[1], &wake, 1);
  // The watcher ends the process; this thread must not go on as if nothing was asked.
  WaitForTheEnd();
}

void SetStopNote(const std::string& note) {
  std::lock_guard<std::mutex> lock(g_holdLock);
  Note() = note;
}

std::string StopNote() {
  std::lock_guard<std::mutex> lock(g_holdLock);
  return Note();
}

std::string StopWorkSaid() {
  std::lock_guard<std::mutex> lock(g_workLock);
  return WorkSaid();
}

StopWork::StopWork(std::function<std::string()> work) {
  std::lock_guard<std::mutex> lock(g_workLock);
  g_work = std::move(work);
}

StopWork::~StopWork() {
  bool taken = false;
  {
    std::lock_guard<std::mutex> lock(g_workLock);
    taken = g_workTaken;
    g_work = nullptr;
  }
  // The owner must not go on with what the stop already handled.
  if (taken) WaitForTheEnd();
}

}  // namespace qm
