// Goal 2: modsim keeps up. The minimal host sends the 16 MiB package to modsim and to
// the minimal responder, in both variants; modsim checks everything it receives (sums,
// CRC, MD5, stuffing, lengths) and should cost the transfer little beyond what the
// responder, which checks nothing, costs. The protocol's pauses are subtracted.
#include "bench/support/BenchFigures.h"
#include "bench/support/FotaLink.h"
#include "platform/core/Clock.h"
#include "platform/core/Paths.h"
#include "tests/e2e/support/Modsim.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

namespace {

using namespace bench;

constexpr double kTarget = 1.3;

std::string Contender(const char* who, Variant v) { return std::string(who) + "/" + VariantName(v); }

void RunRounds(benchmark::State& state, const std::string& contender, const std::string& node, Variant v) {
  for (auto _ : state) {
    const double seconds = RunMinimalHost(node, v, false);
    if (seconds < 0) {
      state.SkipWithError("the transfer failed");
      break;
    }
    state.SetIterationTime(seconds);
    Record(contender, seconds);
  }
}

void BM_Modsim(benchmark::State& state, Variant v) {
  qm::SetClockSpeed(kClockSpeed);
  Modsim sim({"--settings", SettingsFor(v)}, kClockSpeed);
  if (!sim.Ready()) {
    state.SkipWithError("modsim did not start");
    return;
  }
  RunRounds(state, Contender("modsim", v), sim.Root() + "dev/ttyUSB2", v);
}

void BM_Responder(benchmark::State& state, Variant v) {
  qm::SetClockSpeed(kClockSpeed);
  ModuleSide module = ModuleSide::Responder(v, false);
  if (!module.Ready()) {
    state.SkipWithError("the responder did not start");
    return;
  }
  RunRounds(state, Contender("responder", v), module.AtNode(), v);
}

void Report() {
  std::printf("\nMinimal host sending 16 MiB (fixed pauses excluded):\n");
  for (Variant v : {Variant::Default, Variant::V575}) {
    const std::string sim = Contender("modsim", v), responder = Contender("responder", v);
    PrintFigure(std::string("to modsim, ") + VariantName(v) + " variant", sim);
    PrintFigure(std::string("to the minimal responder, ") + VariantName(v) + " variant", responder);
    std::printf("  %s variant: modsim / minimal responder = %.3f\n", VariantName(v), Fastest(sim) / Fastest(responder));
  }
  PrintGoal(2, "minimal host's transfer time, to modsim / to the minimal responder (worse variant)",
            WorstRatio({{"modsim/default", "responder/default"}, {"modsim/575", "responder/575"}}), kTarget);
}

}  // namespace

BENCHMARK_CAPTURE(BM_Modsim, default_variant, Variant::Default)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Modsim, variant_575, Variant::V575)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Responder, default_variant, Variant::Default)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Responder, variant_575, Variant::V575)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  if (!std::getenv("QM_BIN_DIR")) ::setenv("QM_BIN_DIR", qm::ExecutableDir().c_str(), 1);
  if (!RunBenchmarks(argc, argv, kGoalFlags)) return 1;
  Report();
  return 0;
}
