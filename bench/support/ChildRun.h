// A program started by a benchmark as a technician's script would start it: from an
// argument vector, its output read through a pipe to the end, then reaped with the CPU
// time it used (all its threads, user and system).
#pragma once
#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace bench {

struct ChildRun {
  int status = -1;          // exit status; -1 when it could not start or did not exit
  double wallSeconds = 0;   // from the start to the reaping
  double cpuSeconds = 0;    // user + system time of the whole process
  std::string output;       // standard output and error together
};

// Starts argv (argv[0] a path) with this process's environment and working folder.
// `started`, when given, is told the child's id as soon as it runs.
ChildRun RunChild(const std::vector<std::string>& argv, const std::function<void(pid_t)>& started = {});

// CPU time (ns) the threads of process `pid` have run so far, from the scheduler's
// accounts; -1 when the process is gone.
long long ThreadsRunNs(pid_t pid);

double Median(std::vector<double> values);
double Fastest(const std::vector<double>& values);

// Load average of the machine over the last minute, 5 and 15 minutes ("19.0 17.9 16.7").
std::string LoadAverage();

}  // namespace bench
