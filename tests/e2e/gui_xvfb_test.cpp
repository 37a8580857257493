// The real program on a real (virtual) display: Quenmark started without arguments
// against modsim shows its window, which is kept as a screenshot; a second instance
// started meanwhile ends at once without a window.
#include "platform/core/Paths.h"
#include "platform/core/Process.h"
#include "tests/e2e/support/Modsim.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Output of a short helper program (xwininfo, import), run to its end.
std::string RunTool(const std::vector<std::string>& argv) {
  std::unique_ptr<qm::Process> tool = qm::Process::Start(argv);
  if (!tool) return "";
  std::string out;
  char buffer[4096];
  for (std::size_t n; (n = tool->Read(buffer, sizeof buffer)) > 0;) out.append(buffer, n);
  tool->Wait();
  return out;
}

bool WaitUntil(const std::function<bool()>& done, int realMs) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(realMs);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

class XvfbTest : public ::testing::Test {
protected:
  void SetUp() override {
    if (!fs::exists("/usr/bin/Xvfb") || !fs::exists("/usr/bin/xwininfo") || !fs::exists("/usr/bin/import")) {
      GTEST_SKIP() << "Xvfb, xwininfo or import is missing";
    }
    m_display = ":" + std::to_string(100 + getpid() % 800);
    m_server = qm::Process::Start({"/usr/bin/Xvfb", m_display, "-screen", "0", "1280x800x24", "-nolisten", "tcp"});
    ASSERT_TRUE(m_server);
    const std::string socket = "/tmp/.X11-unix/X" + m_display.substr(1);
    ASSERT_TRUE(WaitUntil([&] { return fs::exists(socket); }, 20000)) << "no X server on " << m_display;

    m_home = fs::temp_directory_path() / ("qm-xvfb-" + std::to_string(getpid()));
    fs::create_directories(m_home / "run");
    fs::permissions(m_home / "run", fs::perms::owner_all);
    // The window on that display, and an instance lock of its own.
    setenv("DISPLAY", m_display.c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    // No session bus in a test run: Qt's accessibility bridge would wait for one.
    setenv("QT_ACCESSIBILITY", "0", 1);
    setenv("XDG_RUNTIME_DIR", (m_home / "run").c_str(), 1);
  }
  void TearDown() override {
    if (m_app) m_app->Terminate();
    if (m_server) m_server->Terminate();
    fs::remove_all(m_home);
  }

  std::unique_ptr<qm::Process> StartQuenmark() {
    return qm::Process::Start({Modsim::BinDir() + "Quenmark"}, m_home.string());
  }
  // The top-level windows of the program, as xwininfo lists them: one line each with the
  // window's name, class and geometry.
  std::vector<std::string> ProgramWindows() {
    const std::string tree = RunTool({"/usr/bin/xwininfo", "-display", m_display, "-root", "-tree"});
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = tree.find('\n', start)) != std::string::npos; start = end + 1) {
      std::string line = tree.substr(start, end - start);
      if (line.find("\"Quenmark\": (\"Quenmark\"") != std::string::npos) lines.push_back(line);
    }
    return lines;
  }
  bool ShowsMainWindow() {
    std::vector<std::string> windows = ProgramWindows();
    return windows.size() == 1 && windows[0].find("1040x700") != std::string::npos;
  }

  std::string m_display;
  fs::path m_home;
  std::unique_ptr<qm::Process> m_server;
  std::unique_ptr<qm::Process> m_app;
};

TEST_F(XvfbTest, StartsTheWindowKeepsAScreenshotAndRefusesASecondInstance) {
  Modsim sim({}, 20);
  ASSERT_TRUE(sim.Ready()) << sim.Output();
  ASSERT_TRUE(sim.WaitForPort(3));

  m_app = StartQuenmark();
  ASSERT_TRUE(m_app);
  // Shown, then sized to the skin by the start-up timer.
  ASSERT_TRUE(WaitUntil([&] { return ShowsMainWindow(); }, 60000));

  // The first paint lands a moment after the sizing (longer in a sanitizer build): take
  // screenshots until one shows it (a blank screen compresses to a few hundred bytes).
  const std::string artifacts = Modsim::BinDir() + "../artifacts/";
  fs::create_directories(artifacts);
  const std::string screenshot = artifacts + "main_window.png";
  EXPECT_TRUE(WaitUntil(
      [&] {
        RunTool({"/usr/bin/import", "-display", m_display, "-window", "root", screenshot});
        return fs::exists(screenshot) && fs::file_size(screenshot) > 10000u;
      },
      30000))
      << "no painted window in the screenshot";
  EXPECT_TRUE(m_app->Running());

  // A second instance ends at once, silently, and opens no window.
  std::unique_ptr<qm::Process> second = StartQuenmark();
  ASSERT_TRUE(second);
  ASSERT_TRUE(WaitUntil([&] { return !second->Running(); }, 10000));
  EXPECT_EQ(second->Wait(), 3);
  EXPECT_TRUE(ShowsMainWindow()) << "still the one window";
  EXPECT_TRUE(m_app->Running());
}

}  // namespace
