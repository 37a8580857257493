/*
 * Keeps every contender's round times in one process-wide map, keyed by the contender's name, and
 * turns them into the program's figures. RunRound runs each contender of a benchmark iteration,
 * records its seconds with Record and reports their total as the iteration's manual time. Once
 * RunBenchmarks returns, Fastest, Median, RatioOf, PrintFigure and PrintGoal read the same map, so
 * they only have figures for contenders whose rounds already ran.
 */
#include "bench/support/BenchFigures.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

namespace bench {
namespace {

// Round times stay in the order they were recorded, which is what lets RatioOf pair the rounds of
// two contenders by their index.
std::map<std::string, std::vector<double>>& Rounds() {
  static std::map<std::string, std::vector<double>> rounds;
  return rounds;
}

// Returns a sorted copy, so the recorded order used for pairing is left intact; an unknown name
// gives an empty vector.
std::vector<double> Sorted(const std::string& contender) {
  auto it = Rounds().find(contender);
  std::vector<double> v = it == Rounds().end() ? std::vector<double>{} : it->second;
  std::sort(v.begin(), v.end());
  return v;
}

bool FlagGiven(int argc, char** argv, const std::string& flag) {
  // Only the part before '=' is compared, as a prefix, so any value the command line gives for the
  // flag overrides the default.
  const std::string name = flag.substr(0, flag.find('='));
  for (int i = 1; i < argc; ++i)
    if (std::string(argv[i]).rfind(name, 0) == 0) return true;
  return false;
}

}  // namespace

const std::vector<std::string> kGoalFlags = {"--benchmark_report_aggregates_only=true"};

void Record(const std::string& contender, double seconds) { Rounds()[contender].push_back(seconds); }

bool Has(const std::string& contender) { return !Sorted(contender).empty(); }

double Fastest(const std::string& contender) {
  std::vector<double> v = Sorted(contender);
  return v.empty() ? NAN : v.front();
}

double Median(const std::string& contender) {
  std::vector<double> v = Sorted(contender);
  // With an even count this takes the upper middle value: {1,2,3,4} gives 3, not the 2.5 that
  // RatioOf would give.
  return v.empty() ? NAN : v[v.size() / 2];
}

bool RunBenchmarks(int argc, char** argv, const std::vector<std::string>& defaults) {
  std::vector<std::string> args(argv, argv + argc);
  for (const std::string& flag : defaults)
    if (!FlagGiven(argc, argv, flag)) args.push_back(flag);
  std::vector<char*> pointers;
  // The pointers point into `args`, which stays alive for the whole run; Initialize may remove the
  // flags it recognises and lower `count`.
  for (std::string& arg : args) pointers.push_back(arg.data());
  int count = static_cast<int>(pointers.size());
  pointers.push_back(nullptr);
  benchmark::Initialize(&count, pointers.data());
  if (benchmark::ReportUnrecognizedArguments(count, pointers.data())) return false;
  const std::size_t ran = benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return ran > 0;
}

void RunRound(int round, const std::vector<Contender>& contenders, benchmark::State& state) {
  double total = 0;
  for (std::size_t i = 0; i < contenders.size(); ++i) {
    // Even rounds go forwards and odd rounds go backwards: with A and B, round 0 runs A then B and
    // round 1 runs B then A.
    const Contender& c = contenders[round % 2 == 0 ? i : contenders.size() - 1 - i];
    const double seconds = c.run();
    // Contenders that already ran in this round keep their recorded time, so the counts can differ
    // afterwards, and MedianByRound then gives NaN.
    if (seconds < 0) {
      state.SkipWithError((c.name + " failed").c_str());
      return;
    }
    Record(c.name, seconds);
    total += seconds;
  }
  state.SetIterationTime(total);
}

double RatioOf(const std::string& first, const std::string& second, Ratio ratio) {
  if (ratio == Ratio::OfFastest) return Fastest(first) / Fastest(second);
  const auto a = Rounds().find(first), b = Rounds().find(second);
  if (a == Rounds().end() || b == Rounds().end() || a->second.size() != b->second.size() || a->second.empty())
    return NAN;
  std::vector<double> ratios;
  // Pairs the rounds by index: a={2,3} and b={1,2} give the ratios 2 and 1.5, whose median is
  // 1.75.
  for (std::size_t i = 0; i < a->second.size(); ++i) ratios.push_back(a->second[i] / b->second[i]);
  std::sort(ratios.begin(), ratios.end());
  const std::size_t n = ratios.size();
  return n % 2 ? ratios[n / 2] : (ratios[n / 2 - 1] + ratios[n / 2]) / 2;
}

double WorstRatio(const std::vector<std::pair<std::string, std::string>>& pairs, Ratio ratio) {
  double worst = 0;
  for (const auto& [first, second] : pairs) {
    const double r = RatioOf(first, second, ratio);
    // A single missing pair makes the whole result NaN, which PrintGoal prints as n/a.
    if (std::isnan(r)) return NAN;
    worst = std::max(worst, r);
  }
  return worst;
}

void PrintFigure(const std::string& label, const std::string& contender) {
  std::vector<double> v = Sorted(contender);
  if (v.empty()) {
    std::printf("  %-44s n/a\n", label.c_str());
    return;
  }
  std::printf("  %-44s %8.1f ms fastest  %8.1f ms median  (%zu rounds)\n", label.c_str(), v.front() * 1e3,
              v[v.size() / 2] * 1e3, v.size());
}

void PrintGoal(int goal, const std::string& what, double ratio, double target) {
  if (std::isnan(ratio))
    std::printf("goal %d: %s = n/a (target <= %.2g)\n", goal, what.c_str(), target);
  else
    std::printf("goal %d: %s = %.3f (target <= %.2g)\n", goal, what.c_str(), ratio, target);
  std::fflush(stdout);
}

}  // namespace bench
