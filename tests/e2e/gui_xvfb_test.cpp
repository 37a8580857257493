// The real program on a real (virtual) display: Quenmark started without arguments
// against modsim shows its window, which is kept as a screenshot once painted; a second
// instance started meanwhile ends at once without a window.
#include "platform/core/Paths.h"
#include "platform/core/Process.h"
#include "tests/e2e/support/Modsim.h"
#include "tests/support/Artifacts.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Output of a short helper program (xwininfo, import, identify), run to its end.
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

// Reads a program's output on a thread of its own, so the program never blocks on a full
// pipe, and lets the test wait for what it printed. The program must be terminated
// before the reader is destroyed (its output then ends).
class OutputReader {
public:
  explicit OutputReader(qm::Process& process)
      : m_thread([this, &process] {
          char buffer[4096];
          for (std::size_t n; (n = process.Read(buffer, sizeof buffer)) > 0;) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_text.append(buffer, n);
            m_changed.notify_all();
          }
          std::lock_guard<std::mutex> lock(m_mutex);
          m_ended = true;
          m_changed.notify_all();
        }) {}
  ~OutputReader() { m_thread.join(); }
  std::string Text() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_text;
  }
  // Waits (real milliseconds) until `done` holds for the output so far; false when the
  // time ran out or the output ended first.
  bool WaitFor(const std::function<bool(const std::string&)>& done, int realMs) {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait_for(lock, std::chrono::milliseconds(realMs), [&] { return m_ended || done(m_text); });
    return done(m_text);
  }

private:
  mutable std::mutex m_mutex;
  std::condition_variable m_changed;
  std::string m_text;
  bool m_ended = false;
  std::thread m_thread;
};

// The display number that the X server wrote on its own line (-displayfd), or "".
std::string DisplayNumberIn(const std::string& output) {
  std::size_t start = 0;
  for (std::size_t end; (end = output.find('\n', start)) != std::string::npos; start = end + 1) {
    const std::string line = output.substr(start, end - start);
    if (!line.empty() && line.find_first_not_of("0123456789") == std::string::npos) return line;
  }
  return "";
}

// How long the program may take to show its window: its first start on a fresh machine
// (font caches, a loaded builder) can take long; it is waited for while it runs.
constexpr int WINDOW_LIMIT_REAL_MS = 240000;
// How many colours make a painted window: the skin's images and its antialiased text
// give hundreds, an unpainted window one or two.
constexpr int PAINTED_COLOURS = 16;

class XvfbTest : public ::testing::Test {
protected:
  void SetUp() override {
    for (const char* tool : {"/usr/bin/Xvfb", "/usr/bin/xwininfo", "/usr/bin/import", "/usr/bin/identify"}) {
      if (!fs::exists(tool)) GTEST_SKIP() << tool << " is missing";
    }
    // The server picks a free display itself and writes its number once it accepts
    // clients. It listens on the abstract socket only: another server starting at the
    // same time that tries this number finds it taken there, whereas it could unlink a
    // socket file in /tmp/.X11-unix from under this one. It never resets: a reset after
    // the last client left (each xwininfo below) refuses a client that connects meanwhile.
    m_server = qm::Process::Start({"/usr/bin/Xvfb", "-displayfd", "1", "-screen", "0", "1280x800x24", "-nolisten",
                                   "tcp", "-nolisten", "unix", "-noreset"});
    ASSERT_TRUE(m_server);
    m_serverOutput = std::make_unique<OutputReader>(*m_server);
    ASSERT_TRUE(m_serverOutput->WaitFor([](const std::string& out) { return !DisplayNumberIn(out).empty(); }, 60000))
        << "the X server did not start:\n" << m_serverOutput->Text();
    m_display = std::string(1, ':').append(DisplayNumberIn(m_serverOutput->Text()));

    m_home = qmtest::MakeTempDir("qm-xvfb");
    fs::create_directories(m_home / "run");
    fs::permissions(m_home / "run", fs::perms::owner_all);
    // The window on that display, and an instance lock of its own.
    setenv("DISPLAY", m_display.c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    // No session bus in a test run: Qt's accessibility bridge would wait for one, and
    // the bus library would fork a launcher for one from the program's bus thread (a
    // child forked from a threaded process can hang on a lock held at the fork, and the
    // window never comes).
    setenv("QT_ACCESSIBILITY", "0", 1);
    setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
    setenv("XDG_RUNTIME_DIR", (m_home / "run").c_str(), 1);
  }
  void TearDown() override {
    if (m_app) m_app->Terminate();
    m_appOutput.reset();
    if (m_server) m_server->Terminate();
    m_serverOutput.reset();
    if (!m_home.empty()) fs::remove_all(m_home);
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
  // Takes a screenshot of the whole display into `path`; true once it shows a painted window.
  bool ScreenshotShowsPaint(const std::string& path) {
    RunTool({"/usr/bin/import", "-display", m_display, "-window", "root", path});
    return std::atoi(RunTool({"/usr/bin/identify", "-format", "%k", path}).c_str()) >= PAINTED_COLOURS;
  }
  std::string Diagnostics() {
    std::string windows;
    for (const std::string& line : ProgramWindows()) windows += line + "\n";
    return "windows:\n" + windows + "program output:\n" + (m_appOutput ? m_appOutput->Text() : "") +
           "X server on " + m_display + (m_server->Running() ? "" : " (ended)") + ":\n" + m_serverOutput->Text();
  }

  std::string m_display;
  fs::path m_home;
  std::unique_ptr<qm::Process> m_server;
  std::unique_ptr<OutputReader> m_serverOutput;
  std::unique_ptr<qm::Process> m_app;
  std::unique_ptr<OutputReader> m_appOutput;
};

TEST_F(XvfbTest, StartsTheWindowKeepsAScreenshotAndRefusesASecondInstance) {
  Modsim sim({}, 20);
  ASSERT_TRUE(sim.Ready()) << sim.Output();
  ASSERT_TRUE(sim.WaitForPort(3));

  m_app = StartQuenmark();
  ASSERT_TRUE(m_app);
  m_appOutput = std::make_unique<OutputReader>(*m_app);
  // Shown, then sized to the skin by the start-up timer.
  WaitUntil([&] { return ShowsMainWindow() || !m_app->Running(); }, WINDOW_LIMIT_REAL_MS);
  ASSERT_TRUE(ShowsMainWindow()) << Diagnostics();

  // The screenshot is kept once the first paint has landed.
  const std::string screenshot = (m_home / "main_window.png").string();
  ASSERT_TRUE(WaitUntil([&] { return ScreenshotShowsPaint(screenshot); }, 60000)) << Diagnostics();
  EXPECT_GT(fs::file_size(screenshot), 10000u);
  const std::string artifacts = qmtest::ArtifactsDir(Modsim::BinDir());
  fs::create_directories(artifacts);
  fs::copy_file(screenshot, artifacts + "main_window.png", fs::copy_options::overwrite_existing);
  EXPECT_TRUE(m_app->Running());

  // A second instance ends at once, silently, and opens no window.
  std::unique_ptr<qm::Process> second = StartQuenmark();
  ASSERT_TRUE(second);
  ASSERT_TRUE(WaitUntil([&] { return !second->Running(); }, 60000));
  EXPECT_EQ(second->Wait(), 3);
  EXPECT_TRUE(ShowsMainWindow()) << "still the one window";
  EXPECT_TRUE(m_app->Running());
}

}  // namespace
