// The simulator's core: options, the module, its ports on pseudo-terminals and the
// device tree under the root.
#pragma once
#include "tools/modsim/SimApi.h"

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace modsim {

// Reboot times without --reboot-ms (on the program's clock).
constexpr unsigned MODE_SWITCH_REBOOT_MS = 3000;
// Applying a delta package takes a module tens of seconds, longer than the host's
// restart countdown, so the host sees the ports vanish.
constexpr unsigned DELTA_APPLY_REBOOT_MS = 30000;

struct Options {
  std::string root;  // ends in '/'
  std::string family = "qualcomm";
  std::string settingsPath;
  std::string model = "QM100";
  std::string version = "QM100_FW_V01.00.00";
  std::string newVersion;
  std::string sn = "QM0123456789";
  std::string imei = "861234567890123";
  // How long the ports stay away in a reboot; --reboot-ms sets it for every reboot.
  std::optional<unsigned> rebootMs;
  bool renumber = false;
  std::vector<std::pair<std::string, std::string>> faults;  // name, argument
  std::string layoutPath;  // --layout: a partition list, read into `layout` by LoadLayout
  flash::Layout layout = flash::FactoryLayout();
  bool help = false;  // --help: print HelpText() and do nothing else
};

// A fault modsim can play (--fault NAME or NAME:ARG).
struct FaultInfo {
  const char* name;
  const char* argument;  // what ARG stands for; "" when the fault takes none
  bool argumentRequired;
  const char* effect;
};
const std::vector<FaultInfo>& Faults();
const FaultInfo* FindFault(const std::string& name);  // null for a name not in the table

// Parses the command line; false (with a message in *error) on bad usage. Unknown
// faults are bad usage.
bool ParseOptions(int argc, char** argv, Options* options, std::string* error);
// The options and every fault, for --help.
std::string HelpText();

// Values of an INI file: section and key names without regard to case, blanks trimmed,
// matching quotes removed.
class IniValues {
public:
  bool Load(const std::string& path);
  void Set(const std::string& section, const std::string& key, const std::string& value);
  std::string Get(const std::string& section, const std::string& key) const;

private:
  std::map<std::string, std::string> m_values;  // "SECTION\nKEY" -> value
};

class PtyPort;

// One port as it is presented: its kind, USB interface and tty.
struct PortLayout {
  std::string kind;
  int interfaceNumber;
  std::string ttyName;
};

class Module : public SimModule {
public:
  explicit Module(Options options);
  ~Module() override;

  // SimModule
  std::string Family() const override { return m_options.family; }
  std::string Model() const override { return m_options.model; }
  std::string Version() const override;
  void SetVersion(const std::string& version) override;
  std::string NewVersion() const override { return m_options.newVersion; }
  std::string Sn() const override { return m_options.sn; }
  std::string Imei() const override { return m_options.imei; }
  std::string Setting(const std::string& section, const std::string& key) const override;
  bool HasFault(const std::string& name, std::string* arg = nullptr) const override;
  const flash::Layout& PartitionLayout() const override { return m_options.layout; }
  std::string StateDir() const override { return m_options.root + "state/"; }
  void Journal(const std::string& line) override;
  void Reboot(Mode next) override;
  void RebootApplyingDelta() override;
  Mode CurrentMode() const override;
  void SleepMs(unsigned clockMs) override;

  // Core side.
  bool Start(std::string* error);      // presents the ports of normal mode
  void RequestPortVanish(const std::string& kind);
  // True once the module has presented its download-mode port.
  bool BeenInDownloadMode() const;
  // Runs the requests (reboots, vanishing ports) until RequestStop.
  void Run();
  // Ends Run at once, even in the middle of its waits (any thread).
  void RequestStop();
  void RemoveAll();                    // every port and the device tree
  const Options& Opts() const { return m_options; }

private:
  bool PresentPorts(Mode mode, std::string* error);
  void RemovePorts();
  void RemovePort(const std::string& kind);
  void RequestReboot(Mode next, unsigned usualMs);
  std::vector<PortLayout> LayoutFor(Mode mode) const;
  std::string UsbDeviceDir() const;

  Options m_options;
  IniValues m_settings;
  mutable std::mutex m_lock;
  std::condition_variable m_wake;
  std::string m_version;
  Mode m_mode = Mode::Normal;
  bool m_beenInDownloadMode = false;
  int m_offset = 0;  // tty number shift (renumbering)
  bool m_rebootRequested = false;
  bool m_stopRequested = false;
  Mode m_rebootTo = Mode::Normal;
  unsigned m_rebootMs = MODE_SWITCH_REBOOT_MS;
  std::vector<std::string> m_vanishRequests;
  std::vector<std::unique_ptr<PtyPort>> m_ports;
  std::mutex m_journalLock;
  std::FILE* m_journal = nullptr;  // kept open: a line costs one write
  std::mutex m_portsLock;
};

}  // namespace modsim
