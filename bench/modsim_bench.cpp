// Goal 2: modsim keeps up. The minimal host sends the 16 MiB package to modsim and to
// the minimal responder, in both variants; modsim checks everything it receives (sums,
// CRC, MD5, stuffing, lengths) and should cost the transfer little beyond what the
// responder, which checks nothing, costs. The time the host slept in the protocol's pauses
// is left out.
#include "bench/support/BenchFigures.h"
#include "bench/support/FotaLink.h"
#include "platform/core/Clock.h"
#include "tests/e2e/support/Modsim.h"

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

using namespace bench;

constexpr double kTarget = 1.3;

// Each round: the minimal host sends to modsim, then to the minimal responder.
void BM_ModuleSides(benchmark::State& state, Variant v) {
  qm::SetClockSpeed(kClockSpeed);
  Modsim sim({"--settings", SettingsFor(v)}, kClockSpeed);
  ModuleSide responder = ModuleSide::Responder(v, false);
  if (!sim.Ready() || !responder.Ready()) {
    state.SkipWithError("modsim or the responder did not start");
    return;
  }
  const std::string simNode = sim.Root() + "dev/ttyUSB2";
  const std::vector<bench::Contender> contenders = {
      {ContenderName("modsim", v), [&] { return RunMinimalHost(simNode, v, false); }},
      {ContenderName("responder", v), [&] { return RunMinimalHost(responder.AtNode(), v, false); }},
  };
  int round = 0;
  for (auto _ : state) RunRound(round++, contenders, state);
}

void Report() {
  std::printf("\nMinimal host sending 16 MiB (time slept in the pauses excluded):\n");
  for (Variant v : {Variant::Default, Variant::V575}) {
    const std::string sim = ContenderName("modsim", v), responder = ContenderName("responder", v);
    PrintFigure(std::string("to modsim, ") + VariantName(v) + " variant", sim);
    PrintFigure(std::string("to the minimal responder, ") + VariantName(v) + " variant", responder);
    std::printf("  %s variant: modsim / minimal responder = %.3f, median of the rounds' ratios (of the fastest rounds: %.3f)\n",
                VariantName(v), RatioOf(sim, responder, Ratio::MedianByRound), RatioOf(sim, responder, Ratio::OfFastest));
  }
  PrintGoal(2, "minimal host's transfer time, to modsim / to the minimal responder (worse variant)",
            WorstRatio({{"modsim/default", "responder/default"}, {"modsim/575", "responder/575"}}, Ratio::MedianByRound),
            kTarget);
}

}  // namespace

BENCHMARK_CAPTURE(BM_ModuleSides, default_variant, Variant::Default)->Iterations(kRounds)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ModuleSides, variant_575, Variant::V575)->Iterations(kRounds)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  FindProgramsBesideThisOne();
  if (!RunBenchmarks(argc, argv, kGoalFlags)) return 1;
  Report();
  return 0;
}
