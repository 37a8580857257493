// Goal 1: the FOTA transfer (announce, packets, MD5 check) of a 16 MiB package in both
// variants, the tool beside the minimal host, both against the minimal responder, and
// both beside the link's packetised floor (each packet in one write, one reply). The
// protocol's fixed pauses are subtracted from every figure.
#include "bench/support/BenchFigures.h"
#include "bench/support/FotaLink.h"
#include "device/ComThreadProcess.h"
#include "device/LogFile.h"
#include "engine/FotaProtocol.h"
#include "engine/FotaReporter.h"
#include "engine/FotaTransfer.h"
#include "platform/core/Clock.h"
#include "platform/core/Paths.h"
#include "platform/core/Threads.h"
#include "settings/ConfigUpdater.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace {

using namespace bench;
using Clock = std::chrono::steady_clock;

constexpr double kTarget = 1.1;

std::string Contender(const char* who, Variant v) { return std::string(who) + "/" + VariantName(v); }

// The console's progress lines go where a console's output would go, but not onto the
// benchmark's own output.
class StdoutToNull {
public:
  StdoutToNull() {
    std::fflush(stdout);
    m_saved = ::dup(1);
    int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    ::dup2(null, 1);
    ::close(null);
  }
  ~StdoutToNull() {
    std::fflush(stdout);
    ::dup2(m_saved, 1);
    ::close(m_saved);
  }

private:
  int m_saved;
};

void DropQueuedMessages() {
  PumpPendingMessages([](const MSG& m) { FreeCommMessage(m.message, m.wParam, m.lParam); });
}

void BM_Tool(benchmark::State& state, Variant v) {
  qm::SetClockSpeed(kClockSpeed);
  ModuleSide module = ModuleSide::Responder(v, false);
  if (!module.Ready()) {
    state.SkipWithError("the responder did not start");
    return;
  }
  ::setenv("QUENMARK_DEVICE_ROOT", module.Root().c_str(), 1);
  CConfigUpdater::GetInstance()->Load(AnsiToWide(SettingsFor(v)));
  const Package& package = TestPackage();
  FotaFileFacts facts;
  FillFotaFileFacts(v == Variant::V575 ? FotaVariant::V575 : FotaVariant::Default, FotaLog::Console,
                    package.path.c_str(), &facts);
  ComThread_Process* link = ComThread_Process::GetInstance();
  DWORD self = GetCurrentThreadId();
  if (OpenPort(kAtPortCom, &self, &link->m_Port) != 1) {
    state.SkipWithError("cannot open the AT port");
    return;
  }
  for (auto _ : state) {
    std::FILE* file = std::fopen(package.path.c_str(), "rb");
    int progress = 0;
    bool ok;
    double seconds;
    {
      StdoutToNull quiet;
      FotaConsoleReporter report(link);
      const auto start = Clock::now();
      ok = SendFotaPackage(link, report, file, facts, &progress);
      seconds = std::chrono::duration<double>(Clock::now() - start).count() - PauseSeconds(v);
    }
    std::fclose(file);
    if (!ok) {
      state.SkipWithError("the transfer failed");
      break;
    }
    state.SetIterationTime(seconds);
    Record(Contender("tool", v), seconds);
  }
  link->m_Port.ClosePort();
  DropQueuedMessages();
}

void BM_Host(benchmark::State& state, Variant v, bool floor) {
  qm::SetClockSpeed(kClockSpeed);
  ModuleSide module = ModuleSide::Responder(v, floor);
  if (!module.Ready()) {
    state.SkipWithError("the responder did not start");
    return;
  }
  for (auto _ : state) {
    const double seconds = RunMinimalHost(module.AtNode(), v, floor);
    if (seconds < 0) {
      state.SkipWithError("the transfer failed");
      break;
    }
    state.SetIterationTime(seconds);
    Record(Contender(floor ? "floor" : "host", v), seconds);
  }
}

void Report() {
  std::printf("\nFOTA transfer of 16 MiB (fixed pauses excluded):\n");
  for (Variant v : {Variant::Default, Variant::V575}) {
    const std::string tool = Contender("tool", v), host = Contender("host", v), floor = Contender("floor", v);
    PrintFigure(std::string("tool, ") + VariantName(v) + " variant", tool);
    PrintFigure(std::string("minimal host, ") + VariantName(v) + " variant", host);
    PrintFigure(std::string("packetised floor, ") + VariantName(v) + " variant", floor);
    std::printf("  %s variant: tool / floor = %.3f, minimal host / floor = %.3f, tool / minimal host = %.3f\n",
                VariantName(v), Fastest(tool) / Fastest(floor), Fastest(host) / Fastest(floor),
                Fastest(tool) / Fastest(host));
  }
  PrintGoal(1, "FOTA transfer time, tool / minimal host (worse variant)",
            WorstRatio({{"tool/default", "host/default"}, {"tool/575", "host/575"}}), kTarget);
}

}  // namespace

BENCHMARK_CAPTURE(BM_Tool, default_variant, Variant::Default)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Tool, variant_575, Variant::V575)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Host, default_variant, Variant::Default, false)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Host, variant_575, Variant::V575, false)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Host, floor_default_variant, Variant::Default, true)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Host, floor_variant_575, Variant::V575, true)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  // The responder and the example settings lie beside this program unless QM_BIN_DIR
  // says otherwise.
  if (!std::getenv("QM_BIN_DIR")) ::setenv("QM_BIN_DIR", qm::ExecutableDir().c_str(), 1);
  if (!RunBenchmarks(argc, argv, kGoalFlags)) return 1;
  Report();
  return 0;
}
