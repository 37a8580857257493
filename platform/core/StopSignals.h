// The process's answer to signals: writes that fail return an error instead of killing
// the process, and a stop request (Ctrl-C, SIGTERM, a closed terminal) ends the outside
// programs started through Process before the process ends.
#pragma once
#include <functional>
#include <string>

namespace qm {

// SIGPIPE and SIGXFSZ are ignored: a write to a closed pipe or past the file-size limit
// fails with EPIPE or EFBIG, for the writer to report.
void IgnoreWriteSignals();

// From now on SIGINT, SIGTERM and SIGHUP end the process: a watcher thread kills the
// process groups of the running outside programs (and reaps them), does the StopWork
// that is set, then `tell` says why with the signal's number and whether an outside
// program was running, holding standard output so no other thread prints after it, and
// the process ends at once with `exitStatus`.
// While stops are held (HeldStops), a first stop signal is only told with `tellHeld`
// and takes effect when the hold ends; a second one ends the process at once.
void EndOnStopSignals(std::function<void(int signalNumber, bool programsEnded)> tell,
                      std::function<void(int signalNumber)> tellHeld, int exitStatus);

// Holds stop signals for its life (a work that must not be cut: the NV write-back). When
// the hold ends with a stop waiting, the destructor does not return: the process ends.
class HeldStops {
public:
  HeldStops();
  ~HeldStops();
  HeldStops(const HeldStops&) = delete;
  HeldStops& operator=(const HeldStops&) = delete;
};

// What a stop now would leave behind, for the stop line ("" when nothing).
void SetStopNote(const std::string& note);
std::string StopNote();

// For its life, a stop does `work` once the outside programs are ended; it must not
// print: what it returns is StopWorkSaid() for the stop line. One at a time. The
// destructor waits for a work that runs; when a stop took the work, it does not return:
// the process ends.
class StopWork {
public:
  explicit StopWork(std::function<std::string()> work);
  ~StopWork();
  StopWork(const StopWork&) = delete;
  StopWork& operator=(const StopWork&) = delete;
};
// What the stop's work said ("" when none ran).
std::string StopWorkSaid();

// The name of a stop signal ("SIGINT", "SIGTERM", "SIGHUP"; "signal N" for others).
const char* StopSignalName(int signalNumber);

// Registry of the running outside programs' process groups (Process keeps it).
void RegisterProcessGroup(int processGroup);
void UnregisterProcessGroup(int processGroup);

}  // namespace qm
