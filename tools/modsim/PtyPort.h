// A port of the simulated module: a pseudo-terminal whose device node (a symlink under
// <root>/dev) the host opens, with the reply faults applied to what the module writes.
#pragma once
#include "tools/modsim/SimCore.h"

namespace modsim {

class PtyPort : public SimPort {
public:
  PtyPort(Module& module, PortLayout layout);
  ~PtyPort() override;

  // Opens the pseudo-terminal, starts the reader and links <nodePath> to it.
  bool Open(const std::string& nodePath, std::string* error);
  // Stops the reader, removes the node and closes the terminal (the host sees a hangup).
  void Close();

  const std::string& Kind() const override { return m_layout.kind; }
  void Write(const std::string& bytes) override;
  const PortLayout& Layout() const { return m_layout; }

private:
  static constexpr std::size_t READ_CHUNK_BYTES = 64 * 1024;
  static constexpr int STOP_CHECK_MS = 20;  // real time, between reads of a failing terminal

  void ReadLoop();
  void WriteRaw(const std::string& bytes);

  Module& m_module;
  PortLayout m_layout;
  std::unique_ptr<SimService> m_service;
  std::string m_nodePath;
  int m_master = -1;
  int m_slave = -1;  // kept open so the terminal never hangs up while the host is away
  int m_wake = -1;  // eventfd: Close() wakes the reader with it
  std::atomic<bool> m_stop{false};
  std::thread m_reader;
  std::mutex m_writeLock;
};

// The AT command interpreter of the AT and Modem ports.
std::unique_ptr<SimService> MakeAtService(Module& module, SimPort& port);

}  // namespace modsim
