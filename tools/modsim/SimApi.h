// What the simulator's protocol services see of the simulated module.
//
// The core (main, device tree, pseudo-terminals, reboot) owns one SimModule. Each
// protocol lives in files of its own and registers itself with the macros at the end,
// so adding a protocol never touches the core: every .cpp of this folder is built in.
#pragma once
#include "tools/modsim/PartitionLayout.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace modsim {

enum class Mode { Normal, Download };

// One serial port of the module as the module sees it.
class SimPort {
public:
  virtual ~SimPort() = default;
  // Kind of the port: "Diagnostics", "NMEA", "AT", "Modem" or "QDLoader".
  virtual const std::string& Kind() const = 0;
  // Sends bytes to the host; the core applies the reply faults (split, slow, silent).
  virtual void Write(const std::string& bytes) = 0;
};

class SimModule {
public:
  virtual ~SimModule() = default;
  virtual std::string Family() const = 0;   // "qualcomm" or "mediatek"
  virtual std::string Model() const = 0;
  virtual std::string Version() const = 0;  // firmware version reported now
  virtual void SetVersion(const std::string& version) = 0;
  virtual std::string NewVersion() const = 0;  // --new-version (reported after a FOTA update)
  virtual std::string Sn() const = 0;
  virtual std::string Imei() const = 0;
  // A value of the settings file given with --settings (section, key), "" when absent.
  virtual std::string Setting(const std::string& section, const std::string& key) const = 0;
  // True when --fault NAME or --fault NAME:ARG was given; `arg` receives ARG ("" without).
  virtual bool HasFault(const std::string& name, std::string* arg = nullptr) const = 0;
  // The partitions its flash holds in download mode (--layout, else the factory's).
  virtual const flash::Layout& PartitionLayout() const = 0;
  // DIR/state/: where the module keeps partitions, NV items and received packages.
  virtual std::string StateDir() const = 0;
  // Appends a line to DIR/modsim.log.
  virtual void Journal(const std::string& line) = 0;
  // Removes every port now; after --reboot-ms they come back in `next` mode
  // (renumbered when --renumber was given). Safe to call from a service.
  virtual void Reboot(Mode next) = 0;
  // The reboot into normal mode after an accepted delta start: the module applies the
  // package before its ports come back, which lasts far longer than a switch of mode.
  virtual void RebootApplyingDelta() = 0;
  virtual Mode CurrentMode() const = 0;
  // The process honours QUENMARK_CLOCK_SPEED: pauses go through this.
  virtual void SleepMs(unsigned clockMs) = 0;
};

// A protocol served on one port: bytes from the host arrive as they are read.
class SimService {
public:
  virtual ~SimService() = default;
  virtual void OnBytes(const char* data, std::size_t size) = 0;
};

// The AT command interpreter of the AT and Modem ports, as extensions see it.
class AtSession {
public:
  virtual ~AtSession() = default;
  virtual SimPort& Port() = 0;
  virtual SimModule& Module() = 0;
  // Sends text as it stands (the caller writes "\r\nOK\r\n" and the like).
  virtual void Reply(const std::string& text) = 0;
  // Hands every following byte to `sink` instead of the command parser. The sink returns
  // how many of the bytes it used; when it sets *done, command mode resumes and the unused
  // bytes are parsed as commands.
  using RawSink = std::function<std::size_t(const char* data, std::size_t size, bool* done)>;
  virtual void TakeRawBytes(RawSink sink) = 0;
};

// An addition to the AT interpreter (for example the FOTA commands).
class AtExtension {
public:
  virtual ~AtExtension() = default;
  // Called with each command line (without its line end, echo already sent).
  // True when the extension has answered it.
  virtual bool OnCommand(const std::string& line, AtSession& session) = 0;
};

using ServiceFactory = std::function<std::unique_ptr<SimService>(SimModule&, SimPort&)>;
using AtExtensionFactory = std::function<std::unique_ptr<AtExtension>(SimModule&)>;

// Registration (done by static objects; see the macros).
void RegisterService(const std::string& portKind, ServiceFactory factory);
void RegisterAtExtension(AtExtensionFactory factory);
// Looked up by the core when it creates a port.
ServiceFactory FindService(const std::string& portKind);
const std::vector<AtExtensionFactory>& AtExtensions();

struct Registrar {
  Registrar(const std::string& kind, ServiceFactory f) { RegisterService(kind, std::move(f)); }
  explicit Registrar(AtExtensionFactory f) { RegisterAtExtension(std::move(f)); }
};

}  // namespace modsim

#define MODSIM_CONCAT2(a, b) a##b
#define MODSIM_CONCAT(a, b) MODSIM_CONCAT2(a, b)
// MODSIM_SERVICE("QDLoader", [](SimModule& m, SimPort& p) { return std::make_unique<X>(m, p); });
#define MODSIM_SERVICE(kind, factory) \
  static ::modsim::Registrar MODSIM_CONCAT(modsim_reg_, __LINE__)(kind, factory)
// MODSIM_AT_EXTENSION([](SimModule& m) { return std::make_unique<Fota>(m); });
#define MODSIM_AT_EXTENSION(factory) \
  static ::modsim::Registrar MODSIM_CONCAT(modsim_reg_, __LINE__)(::modsim::AtExtensionFactory(factory))
