// The figures of one benchmark program: every contender runs in several rounds,
// interleaved with the others, and each figure is taken from its rounds. The goal
// lines that ./bench.sh collects are printed last.
#pragma once
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace benchmark {
class State;
}

namespace bench {

// One round of a contender, in seconds.
void Record(const std::string& contender, double seconds);
bool Has(const std::string& contender);
// The fastest round: the machine's other work only ever adds time, so the fastest round
// is the one nearest to what the code itself costs.
double Fastest(const std::string& contender);
double Median(const std::string& contender);

// Runs the program's benchmarks; `defaults` are flags used unless the command line
// gives them. Returns false when none ran.
bool RunBenchmarks(int argc, char** argv, const std::vector<std::string>& defaults);
// The defaults of a program whose benchmarks run rounds of contenders (RunRound): a
// repeated benchmark is reported by its aggregates only.
extern const std::vector<std::string> kGoalFlags;

// The contenders of a goal that runs on the machine's load of the moment: each round of
// the benchmark runs each contender once, one after the other (the order reversed every
// other round), and records its seconds. A contender returns its seconds, or a negative
// number when it failed (the benchmark then stops with an error).
struct Contender {
  std::string name;
  std::function<double()> run;
};
void RunRound(int round, const std::vector<Contender>& contenders, benchmark::State& state);
constexpr int kRounds = 21;

// How two contenders compare: the ratio of their fastest rounds (for work that only
// computes), or the median of the ratios of their rounds taken pairwise, round by round
// (for work that waits on other processes: the two rounds of a pair ran side by side
// under the same load, while the fastest rounds of two contenders may have met very
// different loads).
enum class Ratio { OfFastest, MedianByRound };
double RatioOf(const std::string& first, const std::string& second, Ratio ratio);
// The largest of the ratios of the pairs; NaN when a figure is missing.
double WorstRatio(const std::vector<std::pair<std::string, std::string>>& pairs, Ratio ratio = Ratio::OfFastest);

// A line of the figure table: contender, fastest and median round in milliseconds.
void PrintFigure(const std::string& label, const std::string& contender);
// "goal N: <what> = <ratio> (target <= <target>)"; "n/a" when a figure is missing.
void PrintGoal(int goal, const std::string& what, double ratio, double target);

}  // namespace bench
