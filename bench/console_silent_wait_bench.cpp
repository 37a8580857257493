// The CPU a console run spends while it waits on a module that has gone silent: the FOTA
// update (`Quenmark -p=3 -m=3 -f=...`) against a module of this harness's own that
// answers the readiness and version queries and then never answers the update's
// announce, so that the tool waits out its 15 s reply window for it.
//
// The CPU of the tool's threads is read from the scheduler's accounts when the announce
// has arrived and again shortly before the window ends: what the whole process spends
// while it only waits. The run's whole CPU and that of `Quenmark -s` (the start-up
// alone) are shown beside it.
#include "bench/support/ChildRun.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <string>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kRuns = 3;
constexpr double kReplyWindowSeconds = 15;
// The part of the reply window that is measured: it starts once the announce is in and
// ends before the window does, so that neither the sending nor the ending is counted.
constexpr auto kSettle = std::chrono::milliseconds(200);
constexpr auto kMeasured = std::chrono::milliseconds(14500);
constexpr const char* kAnnounceFailed = "Get checksum value fail";  // the announce had no answer

void Write(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << text << "\n";
}

// A module on a pseudo-terminal: its AT port answers every query (a line without '=')
// with a version and OK, and stays silent from the first setting command on.
class SilentAfterQueries {
public:
  explicit SilentAfterQueries(const fs::path& root) {
    m_master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m_master < 0 || ::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0) return;
    const std::string slave = ::ptsname(m_master);
    // Held open so that the terminal stays up between the tool's openings.
    m_slave = ::open(slave.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    const fs::path devices = root / "sys/bus/usb/devices";
    Write(devices / "1-1/idVendor", "05c6");
    Write(devices / "1-1/idProduct", "908b");
    for (int i = 0; i < 4; ++i) {
      const std::string tty = "ttyUSB" + std::to_string(i);
      Write(devices / ("1-1:1." + std::to_string(i)) / "bInterfaceNumber", std::string{'0', static_cast<char>('0' + i)});
      fs::create_directories(devices / ("1-1:1." + std::to_string(i)) / tty / "tty" / tty);
    }
    fs::create_directories(root / "dev");
    fs::create_symlink(slave, root / "dev/ttyUSB2");  // COM3, the AT port
    m_thread = std::thread([this] { Serve(); });
  }
  ~SilentAfterQueries() {
    m_stop = true;
    if (m_thread.joinable()) m_thread.join();
    if (m_slave >= 0) ::close(m_slave);
    if (m_master >= 0) ::close(m_master);
  }
  bool Ready() const { return m_thread.joinable(); }
  // Waits (at most `limit`) for the first setting command; its arrival time.
  bool WaitForSetting(std::chrono::seconds limit, Clock::time_point* at) {
    const auto end = Clock::now() + limit;
    while (!m_settingSeen && Clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    *at = m_settingAt.load();
    return m_settingSeen;
  }
  void Rearm() { m_settingSeen = false; }

private:
  void Serve() {
    std::string line;
    while (!m_stop) {
      pollfd fds{m_master, POLLIN, 0};
      if (::poll(&fds, 1, 50) <= 0) continue;
      char buffer[4096];
      const ssize_t n = ::read(m_master, buffer, sizeof buffer);
      if (n <= 0) continue;
      for (ssize_t i = 0; i < n; ++i) {
        if (buffer[i] != '\r' && buffer[i] != '\n') {
          line += buffer[i];
          continue;
        }
        if (line.empty()) continue;
        if (line.find('=') != std::string::npos) {
          if (!m_settingSeen) m_settingAt = Clock::now();
          m_settingSeen = true;
        } else if (!m_settingSeen) {
          const std::string reply = "\r\nRevision: BENCH01A01\r\n\r\nOK\r\n";
          if (::write(m_master, reply.data(), reply.size()) < 0) {
          }
        }
        line.clear();
      }
    }
  }

  int m_master = -1;
  int m_slave = -1;
  std::atomic<bool> m_stop{false};
  std::atomic<bool> m_settingSeen{false};
  std::atomic<Clock::time_point> m_settingAt{};
  std::thread m_thread;
};

}  // namespace

int main(int, char** argv) {
  const std::string bin = fs::absolute(fs::path(argv[0]).parent_path()).string() + "/";
  const std::string program = bin + "Quenmark";
  const fs::path dir = fs::temp_directory_path() / ("qm-silent-wait-" + std::to_string(::getpid()));
  fs::create_directories(dir / "run");
  ::setenv("QUENMARK_DEVICE_ROOT", (dir / "root").c_str(), 1);
  ::setenv("XDG_RUNTIME_DIR", (dir / "run").c_str(), 1);  // the single-instance lock
  ::unsetenv("QUENMARK_CLOCK_SPEED");                      // the real clock
  if (::chdir(dir.c_str()) != 0) return 1;
  const std::string package = (dir / "A01_A02-diff.zip").string();
  std::ofstream(package) << std::string(64 * 1024, 'p');

  std::printf("Silent wait: the console FOTA update waiting out its 15 s reply window (load %s)\n",
              bench::LoadAverage().c_str());
  int status = 0;
  {
    SilentAfterQueries module(dir / "root");
    if (!module.Ready()) {
      std::printf("  no pseudo-terminal for the module\n");
      return 1;
    }
    std::vector<double> startUpCpu, runCpu, waitCpuPer15s;
    for (int i = 0; i < kRuns; ++i) startUpCpu.push_back(bench::RunChild({program, "-s"}).cpuSeconds);
    for (int run = 0; run < kRuns && status == 0; ++run) {
      module.Rearm();
      long long before = -1, after = -1;
      double measuredSeconds = 0;
      std::thread sampler;
      const bench::ChildRun result =
          bench::RunChild({program, "-p=3", "-m=3", "-f=" + package}, [&](pid_t pid) {
            sampler = std::thread([&, pid] {
              Clock::time_point at;
              if (!module.WaitForSetting(std::chrono::seconds(60), &at)) return;
              std::this_thread::sleep_until(at + kSettle);
              const auto from = Clock::now();
              before = bench::ThreadsRunNs(pid);
              std::this_thread::sleep_until(at + kSettle + kMeasured);
              after = bench::ThreadsRunNs(pid);
              measuredSeconds = std::chrono::duration<double>(Clock::now() - from).count();
            });
          });
      if (sampler.joinable()) sampler.join();
      if (before < 0 || after < 0 || result.output.find(kAnnounceFailed) == std::string::npos) {
        std::printf("  the run did not wait on the announce (status %d):\n%s\n", result.status,
                    result.output.c_str());
        status = 1;
        break;
      }
      const double waitMs = static_cast<double>(after - before) * 1e-6;
      std::printf("  run %d: %.1f s long, CPU %.2f ms in all; %.2f ms before the wait, %.3f ms in %.2f s of it\n",
                  run + 1, result.wallSeconds, result.cpuSeconds * 1e3, static_cast<double>(before) * 1e-6, waitMs,
                  measuredSeconds);
      runCpu.push_back(result.cpuSeconds);
      waitCpuPer15s.push_back(waitMs * kReplyWindowSeconds / measuredSeconds);
    }
    if (status == 0) {
      std::printf("  Quenmark -s (the start-up): CPU %.2f ms median; the update run: CPU %.2f ms median\n",
                  bench::Median(startUpCpu) * 1e3, bench::Median(runCpu) * 1e3);
      std::printf("  load after: %s\n", bench::LoadAverage().c_str());
      std::printf("goal 4: CPU of the whole process while a console run waits on a silent module, "
                  "ms per 15 s = %.3f (target <= 2)\n",
                  bench::Median(waitCpuPer15s));
    }
  }
  fs::remove_all(dir);
  return status;
}
