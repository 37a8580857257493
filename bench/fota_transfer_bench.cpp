// Goal 1: the FOTA transfer (announce, packets, MD5 check) of a 16 MiB package in both
// variants, the tool beside the minimal host, both against the minimal responder, and
// both beside the link's packetised floor (each packet in one write, one reply). Each
// contender's figure leaves out the time its own thread slept in the protocol's pauses.
#include "bench/support/BenchFigures.h"
#include "bench/support/FotaLink.h"
#include "device/ComThreadProcess.h"
#include "device/AnsiText.h"
#include "device/Reporter.h"
#include "engine/FotaProtocol.h"
#include "engine/FotaTransfer.h"
#include "platform/core/Clock.h"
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

// The tool's side: the FOTA transfer as the console runs it, on the port it keeps open.
class ToolSide {
public:
  ToolSide(const ModuleSide& module, Variant v) {
    ::setenv("QUENMARK_DEVICE_ROOT", module.Root().c_str(), 1);
    CConfigUpdater::GetInstance()->Load(AnsiToWide(SettingsFor(v)));
    FillFotaFileFacts(v == Variant::V575 ? FotaVariant::V575 : FotaVariant::Default, ConsoleReporter(LogTarget::None),
                      TestPackage().path.c_str(), &m_facts);
    DWORD self = GetCurrentThreadId();
    m_open = OpenPort(kAtPortCom, &self, &m_link->m_Port) == 1;
  }
  ~ToolSide() {
    m_link->m_Port.ClosePort();
    PumpPendingMessages([](const MSG& m) { FreeCommMessage(m.message, m.wParam, m.lParam); });
  }
  bool Open() const { return m_open; }

  // Seconds without the time slept; negative when the transfer failed.
  double Run() {
    std::FILE* file = std::fopen(TestPackage().path.c_str(), "rb");
    int progress = 0;
    bool ok;
    double seconds;
    {
      StdoutToNull quiet;
      const ConsoleReporter report(LogTarget::Fota);
      const SleepMeter slept;
      const auto start = Clock::now();
      ok = SendFotaPackage(m_link, report, file, m_facts, &progress);
      seconds = std::chrono::duration<double>(Clock::now() - start).count() - slept.Seconds();
    }
    std::fclose(file);
    return ok ? seconds : -1;
  }

private:
  FotaFileFacts m_facts;
  ComThread_Process* m_link = ComThread_Process::GetInstance();
  bool m_open = false;
};

// Each round: the tool, the minimal host and the floor, each against a minimal responder
// of its own.
void BM_Transfer(benchmark::State& state, Variant v) {
  qm::SetClockSpeed(kClockSpeed);
  ModuleSide toolModule = ModuleSide::Responder(v, false);
  ModuleSide hostModule = ModuleSide::Responder(v, false);
  ModuleSide floorModule = ModuleSide::Responder(v, true);
  if (!toolModule.Ready() || !hostModule.Ready() || !floorModule.Ready()) {
    state.SkipWithError("a responder did not start");
    return;
  }
  ToolSide tool(toolModule, v);
  if (!tool.Open()) {
    state.SkipWithError("cannot open the AT port");
    return;
  }
  const std::vector<bench::Contender> contenders = {
      {ContenderName("tool", v), [&] { return tool.Run(); }},
      {ContenderName("host", v), [&] { return RunMinimalHost(hostModule.AtNode(), v, false); }},
      {ContenderName("floor", v), [&] { return RunMinimalHost(floorModule.AtNode(), v, true); }},
  };
  int round = 0;
  for (auto _ : state) RunRound(round++, contenders, state);
}

void Report() {
  std::printf("\nFOTA transfer of 16 MiB (time slept in the pauses excluded):\n");
  for (Variant v : {Variant::Default, Variant::V575}) {
    const std::string tool = ContenderName("tool", v), host = ContenderName("host", v), floor = ContenderName("floor", v);
    PrintFigure(std::string("tool, ") + VariantName(v) + " variant", tool);
    PrintFigure(std::string("minimal host, ") + VariantName(v) + " variant", host);
    PrintFigure(std::string("packetised floor, ") + VariantName(v) + " variant", floor);
    std::printf("  %s variant, median of the rounds' ratios: tool / floor = %.3f, minimal host / floor = %.3f, "
                "tool / minimal host = %.3f (of the fastest rounds: %.3f)\n",
                VariantName(v), RatioOf(tool, floor, Ratio::MedianByRound), RatioOf(host, floor, Ratio::MedianByRound),
                RatioOf(tool, host, Ratio::MedianByRound), RatioOf(tool, host, Ratio::OfFastest));
  }
  PrintGoal(1, "FOTA transfer time, tool / minimal host (worse variant)",
            WorstRatio({{"tool/default", "host/default"}, {"tool/575", "host/575"}}, Ratio::MedianByRound), kTarget);
}

}  // namespace

BENCHMARK_CAPTURE(BM_Transfer, default_variant, Variant::Default)->Iterations(kRounds)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Transfer, variant_575, Variant::V575)->Iterations(kRounds)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  FindProgramsBesideThisOne();
  if (!RunBenchmarks(argc, argv, kGoalFlags)) return 1;
  Report();
  return 0;
}
