/*
 * Prints lines prefixed with the tool name and flushes each one at once. Before a percentage line
 * it waits until a pipe reader has taken the earlier output.
 */
#include "tools/loaders/LoaderOutput.h"

#include <chrono>
#include <cstdio>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace loaders {
namespace {

// Upper bound (real time) for the reader to take what is waiting in the pipe.
constexpr int DRAIN_LIMIT_REAL_MS = 2000;

void WaitForReaderToDrainStdout() {
  struct stat st{};
  // Only a pipe on stdout is waited for. A terminal or a file returns at once.
  if (::fstat(STDOUT_FILENO, &st) != 0 || !S_ISFIFO(st.st_mode)) return;
  for (int waited = 0; waited < DRAIN_LIMIT_REAL_MS; waited += 2) {
    int unread = 0;
    // FIONREAD gives the bytes still unread in the pipe. Polling every 2 ms stops when that
    // reaches zero, or after 1000 polls, which is roughly DRAIN_LIMIT_REAL_MS.
    if (::ioctl(STDOUT_FILENO, FIONREAD, &unread) != 0 || unread == 0) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

}  // namespace

void LoaderOutput::Line(const std::string& text) const {
  std::printf("[%s] %s\n", m_tool.c_str(), text.c_str());
  std::fflush(stdout);
}

void LoaderOutput::Percent(double value) const {
  std::fflush(stdout);
  WaitForReaderToDrainStdout();
  std::printf("[%s] %.2f%%\n", m_tool.c_str(), value);
  std::fflush(stdout);
}

int LoaderOutput::Fail(const std::string& why) const {
  std::printf("[%s] FAIL: %s\n", m_tool.c_str(), why.c_str());
  std::fflush(stdout);
  return 1;
}

}  // namespace loaders
