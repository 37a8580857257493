// External programs: started from an argument vector (never through a shell), their
// standard output and error in one pipe, no standard input.
#pragma once
#include "platform/core/Types.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace qm {

// Why a program was not started: its output pipe could not be made, or the program
// could not be started (missing, not executable, no command).
enum class StartFailure { None, Pipe, Spawn };

class Process {
public:
  ~Process();  // terminates and reaps a program still running, unless released
  // Starts argv[0] (a path) with the arguments; null when it cannot be started, and then
  // *failure (when given) tells why, and *reason (when given) the system's words for it
  // ("No such file or directory").
  static std::unique_ptr<Process> Start(const std::vector<std::string>& argv,
                                        const std::string& workDir = "", StartFailure* failure = nullptr,
                                        std::string* reason = nullptr);
  // Reads what the program wrote, up to `max` bytes; blocks until data or end of output.
  // Returns the number of bytes read, 0 at the end of output (the pipe is closed).
  std::size_t Read(char* buffer, std::size_t max);
  // Kills and reaps the program; harmless when it has ended.
  void Terminate();
  // Gives the program up without ending it: it runs on and is reaped in the background
  // when it ends. The object then neither kills nor waits for it (Running is false).
  void Release();
  // Waits for the end and returns the exit code (-1 when killed by a signal).
  int Wait();
  // Waits at most `limitMs` on the program's clock for the end, without ending the
  // program. True when it has ended (ExitCode and KillSignal then tell how).
  bool WaitFor(DWORD limitMs);
  bool Running();
  int Pid() const { return m_pid; }
  // How the program ended: its exit code (-1 when killed, still running or not known),
  // and the signal that killed it (0 when none).
  int ExitCode();
  int KillSignal();

private:
  Process() = default;
  int m_pid = -1;
  int m_outFd = -1;
  bool m_reaped = false;
  int m_exitCode = -1;
  int m_killSignal = 0;
  std::mutex m_reapMutex;  // Terminate may come from another thread than Read/Wait
  void ReapLocked(bool block);
};

// Short name of a signal ("SIGKILL"); its number when it has none.
std::string SignalName(int signal);

// Process id of the first running program (in /proc order, the caller itself
// excluded) whose executable file name contains `namePart` without regard to case; 0 if none.
// The table is read under QUENMARK_DEVICE_ROOT like the devices (<root>/proc): a simulated
// machine without a proc folder runs no programs.
int FindProcessIdByName(const std::string& namePart);

}  // namespace qm
