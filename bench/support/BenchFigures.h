// The figures of one benchmark program: every contender runs in several rounds,
// interleaved with the others, and each figure is taken from its rounds. The goal
// lines that ./bench.sh collects are printed last.
#pragma once
#include <string>
#include <utility>
#include <vector>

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
// The defaults of a program that measures a goal: its contenders in fifteen rounds each,
// interleaved in a random order, each reported by its aggregates only.
extern const std::vector<std::string> kGoalFlags;

// The largest of the ratios fastest(first) / fastest(second); NaN when a figure is missing.
double WorstRatio(const std::vector<std::pair<std::string, std::string>>& pairs);

// A line of the figure table: contender, fastest and median round in milliseconds.
void PrintFigure(const std::string& label, const std::string& contender);
// "goal N: <what> = <ratio> (target <= <target>)"; "n/a" when a figure is missing.
void PrintGoal(int goal, const std::string& what, double ratio, double target);

}  // namespace bench
