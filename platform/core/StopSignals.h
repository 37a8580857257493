// The process's answer to signals: writes that fail return an error instead of killing
// the process, and a stop request (Ctrl-C, SIGTERM, a closed terminal) ends the outside
// programs started through Process before the process ends.
#pragma once
#include <functional>

namespace qm {

// SIGPIPE and SIGXFSZ are ignored: a write to a closed pipe or past the file-size limit
// fails with EPIPE or EFBIG, for the writer to report.
void IgnoreWriteSignals();

// From now on SIGINT, SIGTERM and SIGHUP end the process: a watcher thread kills the
// process groups of the running outside programs (and reaps them), then `tell` says why
// with the signal's number, holding standard output so no other thread prints after it,
// and the process ends at once with `exitStatus`.
void EndOnStopSignals(std::function<void(int signalNumber)> tell, int exitStatus);

// The name of a stop signal ("SIGINT", "SIGTERM", "SIGHUP"; "signal N" for others).
const char* StopSignalName(int signalNumber);

// Registry of the running outside programs' process groups (Process keeps it).
void RegisterProcessGroup(int processGroup);
void UnregisterProcessGroup(int processGroup);

}  // namespace qm
