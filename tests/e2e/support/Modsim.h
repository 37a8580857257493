// Runs the module simulator for an end-to-end test: a fresh temporary device root,
// the given extra arguments and clock speed, and this test process pointed at it
// (QUENMARK_DEVICE_ROOT, and the clock running at the same speed).
#pragma once
#include <string>
#include <sys/types.h>
#include <vector>

class Modsim {
public:
  // Starts $QM_BIN_DIR/modsim --root <fresh dir> [--settings $QM_BIN_DIR/ATSettings.ini]
  // <extraArgs> with QUENMARK_CLOCK_SPEED=clockSpeed, and waits for "modsim ready".
  // The settings argument is added only when extraArgs holds none and the file exists.
  explicit Modsim(std::vector<std::string> extraArgs = {}, double clockSpeed = 20);
  // Stops it (Stop) and removes the root.
  ~Modsim();
  Modsim(const Modsim&) = delete;
  Modsim& operator=(const Modsim&) = delete;

  bool Ready() const { return m_ready; }       // "modsim ready" was seen
  const std::string& Root() const { return m_root; }  // ends in '/'
  std::string StateDir() const { return m_root + "state/"; }
  std::string JournalPath() const { return m_root + "modsim.log"; }
  std::string Journal() const;                 // what modsim wrote to its journal so far
  // Waits (real milliseconds) until the journal holds `text`.
  bool WaitForJournal(const std::string& text, int realMs = 20000) const;
  // Waits (real milliseconds) until the device node of COM<n> exists (or, with
  // present false, until it is gone).
  bool WaitForPort(int comNumber, bool present = true, int realMs = 20000) const;
  // Everything modsim printed on its standard output and error so far.
  std::string Output() const;
  pid_t Pid() const { return m_pid; }
  // Sends SIGTERM and waits (real milliseconds) for the end: the exit status, or -1.
  // When it has not ended within the bound it is killed (SIGKILL), as the test's
  // output then says.
  int Stop(int boundMs = 20000);

  static std::string BinDir();  // $QM_BIN_DIR with a trailing '/'

private:
  std::string m_root;
  std::string m_outputPath;
  pid_t m_pid = -1;
  bool m_ready = false;
};
