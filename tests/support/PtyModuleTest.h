// A test that plays a module's serial port itself: a pseudo-terminal whose node is
// <root>dev/ttyUSB2 (COM3) under a temporary device root set as QUENMARK_DEVICE_ROOT,
// the module's end on `master`, the captions of the message boxes the tool shows, and
// the clock at `clockSpeed`. Fixtures derive from it and call its SetUp first and its
// TearDown last.
#pragma once
#include "platform/core/Clock.h"
#include "platform/core/Dialogs.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <pty.h>
#include <string>
#include <termios.h>
#include <thread>
#include <mutex>
#include <unistd.h>
#include <vector>

namespace qmtest {

class PtyModuleTest : public ::testing::Test {
protected:
  PtyModuleTest(std::string rootName, double clockSpeed) : m_rootName(std::move(rootName)), m_clockSpeed(clockSpeed) {}

  void SetUp() override {
    root = MakeTempDir(m_rootName);
    ::setenv("QUENMARK_DEVICE_ROOT", root.c_str(), 1);
    std::filesystem::create_directories(root + "dev");
    termios raw{};
    ::cfmakeraw(&raw);
    ASSERT_EQ(::openpty(&master, &slave, nullptr, &raw, nullptr), 0);
    std::filesystem::create_symlink(::ttyname(slave), root + "dev/ttyUSB2");
    qm::SetClockSpeed(m_clockSpeed);
    qm::SetMessageBoxHandler([this](HWND, const std::wstring&, const std::wstring& caption, UINT) {
      std::lock_guard<std::mutex> lock(m_captionsLock);
      m_captions.push_back(std::string(caption.begin(), caption.end()));
      return IDOK;
    });
  }
  void TearDown() override {
    if (master >= 0) ::close(master);
    if (slave >= 0) ::close(slave);
    qm::SetMessageBoxHandler({});
    qm::SetClockSpeed(0);
    ::unsetenv("QUENMARK_DEVICE_ROOT");
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
  }

  // The module drops off the bus: its end of the terminal is gone.
  void ModuleVanishes() {
    ::close(master);
    master = -1;
  }

  // The captions of the boxes shown so far; with `awaited`, after waiting (in real time,
  // a few seconds at most) for that many: the port's thread shows its boxes itself.
  std::vector<std::string> Captions(std::size_t awaited = 0) {
    for (int waitedMs = 0;; waitedMs += 10) {
      {
        std::lock_guard<std::mutex> lock(m_captionsLock);
        if (m_captions.size() >= awaited || waitedMs >= CAPTION_WAIT_REAL_MS) return m_captions;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }

  std::string root;
  int master = -1, slave = -1;

private:
  static constexpr int CAPTION_WAIT_REAL_MS = 10000;
  std::mutex m_captionsLock;
  std::vector<std::string> m_captions;
  std::string m_rootName;
  double m_clockSpeed;
};

}  // namespace qmtest
