// The FOTA transfer (announce, packets, MD5 check) of a 16 MiB package to modsim over a
// pseudo-terminal, in both variants, beside the raw throughput of the same kind of link
// (the same bytes written through the serial kit to a pseudo-terminal that is only
// drained). The transfer's time excludes the protocol's fixed pauses; "x_raw" is that
// time divided by the raw link's time for the same number of bytes on the wire. A last
// figure: the CPU a reply wait costs while the module stays silent.
#include "device/AnsiText.h"
#include "device/ComThreadProcess.h"
#include "engine/FotaProtocol.h"
#include "device/Reporter.h"
#include "engine/FotaTransfer.h"
#include "platform/core/Clock.h"
#include "platform/core/Paths.h"
#include "platform/core/Threads.h"
#include "settings/ConfigUpdater.h"
#include "tests/e2e/support/Modsim.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <pty.h>
#include <random>
#include <termios.h>
#include <thread>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
#include <algorithm>

namespace {

constexpr std::size_t kPackageBytes = 16u << 20;
constexpr double kClockSpeed = 10;  // protocol pauses of 200 ms become 20 ms, subtracted below
constexpr int kAtPortCom = 3;

std::vector<double> g_rawRates;  // bytes per second of each raw-link run

using Clock = std::chrono::steady_clock;

std::string TempDir() {
  static const std::string dir = [] {
    auto d = std::filesystem::temp_directory_path() / ("qm-fota-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(d);
    return d.string() + "/";
  }();
  return dir;
}

std::string Package() {
  static const std::string path = [] {
    std::string data(kPackageBytes, '\0');
    std::mt19937_64 rng(16);
    for (auto& c : data) c = static_cast<char>(rng());
    std::string p = TempDir() + "bench_diff.zip";
    std::ofstream(p, std::ios::binary) << data;
    return p;
  }();
  return path;
}

std::string SettingsFor(bool variant575) {
  std::ifstream in(Modsim::BinDir() + "ATSettings.ini", std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), {});
  if (variant575) text.replace(text.find("MODULE=Common"), 13, "MODULE=EC575GL");
  std::string path = TempDir() + (variant575 ? "ATSettings575.ini" : "ATSettings.ini");
  std::ofstream(path, std::ios::binary) << text;
  return path;
}


void Drain(const ComThread_Process*) {
  PumpPendingMessages([](const MSG& m) { FreeCommMessage(m.message, m.wParam, m.lParam); });
}

// The median of the raw link's repetitions, which the transfers are compared with.
double RawBytesPerSecond() {
  if (g_rawRates.empty()) return 0;
  std::vector<double> rates = g_rawRates;
  std::sort(rates.begin(), rates.end());
  return rates[rates.size() / 2];
}

// Raw link: the serial kit writes to a pseudo-terminal whose other end another process
// reads the way modsim does (poll, then reads of 4096 bytes).
void BM_RawLink(benchmark::State& state) {
  int master = -1, slave = -1;
  termios raw{};
  cfmakeraw(&raw);
  if (openpty(&master, &slave, nullptr, &raw, nullptr) != 0) {
    state.SkipWithError("openpty failed");
    return;
  }
  std::string root = TempDir() + "rawroot/";
  std::filesystem::create_directories(root + "dev");
  std::filesystem::remove(root + "dev/ttyUSB0");
  std::filesystem::create_symlink(ttyname(slave), root + "dev/ttyUSB0");
  setenv("QUENMARK_DEVICE_ROOT", root.c_str(), 1);
  ComThread_Process* link = ComThread_Process::GetInstance();
  DWORD self = GetCurrentThreadId();
  if (OpenPort(1, &self, &link->m_Port) != 1) {
    state.SkipWithError("cannot open the raw link");
    return;
  }
  std::string chunk(kFotaPacketBytesDefault, 'x');
  for (auto _ : state) {
    pid_t reader = fork();
    if (reader == 0) {
      char buffer[4096];
      std::size_t received = 0;
      while (received < kPackageBytes) {
        pollfd fds{master, POLLIN, 0};
        if (poll(&fds, 1, 20) <= 0) continue;
        ssize_t n = read(master, buffer, sizeof buffer);
        if (n > 0) received += static_cast<std::size_t>(n);
      }
      _exit(0);
    }
    auto start = Clock::now();
    for (std::size_t sent = 0; sent < kPackageBytes; sent += chunk.size())
      link->m_Port.WriteToPort(chunk.data(), static_cast<int>(std::min(chunk.size(), kPackageBytes - sent)));
    int status = 0;
    waitpid(reader, &status, 0);
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    state.SetIterationTime(seconds);
    g_rawRates.push_back(kPackageBytes / seconds);
    state.counters["MiB_per_s"] = kPackageBytes / seconds / (1 << 20);
  }
  link->m_Port.ClosePort();
  Drain(link);
  close(master);
  close(slave);
}

void BM_Transfer(benchmark::State& state, bool variant575) {
  std::string settings = SettingsFor(variant575);
  CConfigUpdater::GetInstance()->Load(AnsiToWide(settings));
  Modsim sim({"--settings", settings}, kClockSpeed);
  if (!sim.Ready()) {
    state.SkipWithError("modsim did not start");
    return;
  }
  std::string package = Package();
  FotaFileFacts facts;
  if (variant575) {
    Get_File_MD5(package.c_str(), &facts);
  } else {
    Get_File_Info(FotaLog::Console, package.c_str(), &facts);
  }
  ComThread_Process* link = ComThread_Process::GetInstance();
  DWORD self = GetCurrentThreadId();
  if (OpenPort(kAtPortCom, &self, &link->m_Port) != 1) {
    state.SkipWithError("cannot open the AT port");
    return;
  }
  // No window and no log: says nothing, since the benchmark measures the link, not the console.
  const WindowReporter report(nullptr, LogTarget::None);
  const int packets = FotaPacketCount(facts.size, variant575 ? FotaVariant::V575 : FotaVariant::Default);
  const double pauseSeconds =
      ((variant575 ? packets : 0) * qm::RealMsFor(FOTA_PAUSE_575_PACKET_MS) + qm::RealMsFor(FOTA_PAUSE_AFTER_PACKETS_MS)) /
      1000.0;
  // Bytes on the wire: the stuffed data of the default variant, the raw data of "575".
  std::string bytes;
  {
    std::ifstream in(package, std::ios::binary);
    bytes.assign((std::istreambuf_iterator<char>(in)), {});
  }
  double wireBytes = static_cast<double>(bytes.size());
  if (!variant575) wireBytes += static_cast<double>(std::count(bytes.begin(), bytes.end(), '\x1a'));
  double seconds = 0;
  for (auto _ : state) {
    std::FILE* file = std::fopen(package.c_str(), "rb");
    int progress = 0;
    auto start = Clock::now();
    bool ok = SendFotaPackage(link, report, file, facts, &progress);
    seconds = std::chrono::duration<double>(Clock::now() - start).count() - pauseSeconds;
    std::fclose(file);
    if (!ok) {
      state.SkipWithError("the module refused the transfer");
      break;
    }
    state.SetIterationTime(seconds);
  }
  link->m_Port.ClosePort();
  Drain(link);
  state.counters["package_MiB_per_s"] = kPackageBytes / seconds / (1 << 20);
  if (RawBytesPerSecond() > 0) state.counters["x_raw"] = seconds / (wireBytes / RawBytesPerSecond());
}

// A reply wait on a silent module: the whole 15000 ms window (1.5 s at this clock)
// should cost next to no CPU (the CPU column is the waiting thread's).
void BM_SilentReplyWait(benchmark::State& state) {
  std::string settings = SettingsFor(false);
  CConfigUpdater::GetInstance()->Load(AnsiToWide(settings));
  Modsim sim({"--settings", settings, "--fault", "silent"}, kClockSpeed);
  ComThread_Process* link = ComThread_Process::GetInstance();
  DWORD self = GetCurrentThreadId();
  if (!sim.Ready() || OpenPort(kAtPortCom, &self, &link->m_Port) != 1) {
    state.SkipWithError("no silent module");
    return;
  }
  for (auto _ : state) {
    FotaBuffer announce;
    Get_AT_total_len_checksum(CurrentFotaConfig(), FotaLog::Console, 0, 0, &announce);
    if (link->SendExpect(&link->m_Port, 15000, announce.data, announce.length, "OK") != -1)
      state.SkipWithError("the silent module answered");
  }
  link->m_Port.ClosePort();
  Drain(link);
}

}  // namespace

BENCHMARK(BM_SilentReplyWait)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawLink)->Iterations(1)->Repetitions(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Transfer, default_variant, false)->Iterations(1)->Repetitions(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Transfer, variant_575, true)->Iterations(1)->Repetitions(3)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  // modsim and the example settings lie beside this program unless QM_BIN_DIR says otherwise.
  if (!std::getenv("QM_BIN_DIR")) setenv("QM_BIN_DIR", qm::ExecutableDir().c_str(), 1);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::filesystem::remove_all(TempDir());
  return 0;
}
