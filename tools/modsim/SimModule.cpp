// The simulated module: its identity, settings, faults, journal, and the ports it
// presents in each mode (created, removed and renumbered here).
#include "tools/modsim/PtyPort.h"

#include "platform/core/Clock.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <dirent.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace modsim {
namespace {

// Pause before ports are taken away, for a vanish request or a reboot, so bytes a service has just
// written can still leave.
constexpr DWORD REBOOT_GRACE_MS = 300;

// IniValues builds its keys with this, so "nv_type"/"NvMode" and "NV_TYPE"/"NVMODE" reach the same
// entry.
std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// A line of blanks only returns "", so the substr below never sees e before b.
std::string Trim(const std::string& text) {
  std::size_t b = text.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return "";
  std::size_t e = text.find_last_not_of(" \t\r\n");
  return text.substr(b, e - b + 1);
}

// Creates the directories along the path one '/' at a time, then the full path, so "a/b/c" yields
// "a", "a/b" and "a/b/c". Every mkdir error, an existing directory included, is ignored.
void MakeDirs(const std::string& path) {
  for (std::size_t pos = 1; pos != std::string::npos; pos = path.find('/', pos + 1))
    ::mkdir(path.substr(0, pos).c_str(), 0755);
  ::mkdir(path.c_str(), 0755);
}

// Truncates and writes the text plus a newline, as sysfs attribute files read; a file that cannot
// be opened is skipped without a report.
void WriteText(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::trunc);
  out << text << "\n";
}

// Works depth first and uses lstat, so a symlink is unlinked rather than followed. A missing path
// returns quietly.
void RemoveTree(const std::string& path) {
  struct stat st{};
  if (::lstat(path.c_str(), &st) != 0) return;
  if (S_ISDIR(st.st_mode)) {
    // The names are gathered and the stream closed before recursing, so no directory stream stays
    // open while the children are removed.
    if (DIR* d = ::opendir(path.c_str())) {
      std::vector<std::string> names;
      while (dirent* e = ::readdir(d)) {
        std::string name = e->d_name;
        if (name != "." && name != "..") names.push_back(name);
      }
      ::closedir(d);
      for (const std::string& name : names) RemoveTree(path + "/" + name);
    }
    ::rmdir(path.c_str());
  } else {
    ::unlink(path.c_str());
  }
}

}  // namespace

// ---- settings ----

bool IniValues::Load(const std::string& path) {
  // False only when the file cannot be opened; a file that opens always loads, and malformed lines
  // are skipped.
  std::ifstream in(path);
  if (!in) return false;
  std::string line, section;
  while (std::getline(in, line)) {
    line = Trim(line);
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    if (line.front() == '[') {
      std::size_t close = line.find(']');
      // The section is the trimmed text between '[' and the first ']', or the rest of the line
      // without one; keys before any header land in section "".
      section = Trim(line.substr(1, close == std::string::npos ? std::string::npos : close - 1));
      continue;
    }
    // Only the first '=' splits, so a value may itself contain '='.
    std::size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string value = Trim(line.substr(eq + 1));
    // Only a matching pair is removed: "\"abc\"" gives abc, "\"abc'" stays as written, and a lone
    // quote stays.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
      value = value.substr(1, value.size() - 2);
    // A key repeated later in the file overwrites the earlier value.
    Set(section, Trim(line.substr(0, eq)), value);
  }
  return true;
}

void IniValues::Set(const std::string& section, const std::string& key, const std::string& value) {
  // getline never leaves a newline inside a name, so "SECTION\nKEY" cannot mistake one section/key
  // pair for another.
  m_values[Upper(section) + "\n" + Upper(key)] = value;
}

std::string IniValues::Get(const std::string& section, const std::string& key) const {
  auto it = m_values.find(Upper(section) + "\n" + Upper(key));
  // A missing key and an empty value both read as "".
  return it == m_values.end() ? "" : it->second;
}

// ---- module ----

Module::Module(Options options) : m_options(std::move(options)), m_version(m_options.version) {
  // The example settings file's values, for runs without --settings.
  const char* defaults[][3] = {
      {"PROJECT_TYPE", "PLATTYPE", "Both"}, {"PROJECT_TYPE", "CURPLAT", "0"},
      {"PROJECT_TYPE", "MODULE", "Common"}, {"PROJECT_TYPE", "PROJNFO", "Common-NA"},
      {"PROJECT_TYPE", "PROJVER", "V01_00_00"}, {"MARK_TYPE", "CGMM", "AT+CGMM"},
      {"MARK_TYPE", "CGMR", "AT+CGMR"}, {"MARK_TYPE", "QXUD", "AT+QXUD"},
      {"MARK_TYPE", "QXUDSET", "AT+QXUDSET"}, {"MARK_TYPE", "QXUDCHECK", "AT+QXUDCHECK"},
      {"MARK_TYPE", "QXDELTA", "AT+QXDELTA"}, {"SYS_TYPE", "SYSEN", "AT+QSYSEN"},
      {"SYS_TYPE", "SYSCMD", "AT+QSYSCMD"}, {"SYS_TYPE", "RESET", "AT+CFUN"},
      {"NV_TYPE", "NVMODE", "1"}, {"NV_TYPE", "QXSN", "AT+QXSN"},
      {"NV_INFO", "NVMETHOD", "3"}, {"NV_INFO", "NVFASTFLASH", "1"},
      {"NV_INFO", "NVRESERVE1", "efs2"}, {"NV_INFO", "NVRESERVE2", "fsg"}};
  // Defaults apply only without --settings or when that file cannot be opened. A loaded file gets
  // none merged in, so keys it lacks read "".
  if (m_options.settingsPath.empty() || !m_settings.Load(m_options.settingsPath))
    for (auto& d : defaults) m_settings.Set(d[0], d[1], d[2]);
  // Created up front so services can write to the state directory from their first byte.
  MakeDirs(StateDir());
}

Module::~Module() {
  // RemoveAll takes m_portsLock and deletes the ports and the sys and dev trees before the journal
  // closes.
  RemoveAll();
  if (m_journal) std::fclose(m_journal);
}

std::string Module::Version() const {
  // m_lock guards m_version, since services may set it while other threads report it.
  std::lock_guard<std::mutex> lock(m_lock);
  return m_version;
}

void Module::SetVersion(const std::string& version) {
  std::lock_guard<std::mutex> lock(m_lock);
  m_version = version;
}

std::string Module::Setting(const std::string& section, const std::string& key) const {
  return m_settings.Get(section, key);
}

// With a fault given twice, the first occurrence supplies the argument; on no match *arg is left
// untouched.
bool Module::HasFault(const std::string& name, std::string* arg) const {
  for (const auto& fault : m_options.faults) {
    if (fault.first == name) {
      if (arg) *arg = fault.second;
      return true;
    }
  }
  return false;
}

void Module::Journal(const std::string& line) {
  std::lock_guard<std::mutex> lock(m_journalLock);
  // Opened on the first line and kept open. While opening fails, every call retries it and drops
  // its line.
  if (!m_journal) m_journal = std::fopen((m_options.root + "modsim.log").c_str(), "a");
  if (!m_journal) return;
  std::fprintf(m_journal, "%lu ", static_cast<unsigned long>(GetTickCount()));
  std::fwrite(line.data(), 1, line.size(), m_journal);
  std::fputc('\n', m_journal);
  std::fflush(m_journal);  // readers follow it while the module runs
}

void Module::Reboot(Mode next) { RequestReboot(next, MODE_SWITCH_REBOOT_MS); }

void Module::RebootApplyingDelta() { RequestReboot(Mode::Normal, DELTA_APPLY_REBOOT_MS); }

void Module::RequestReboot(Mode next, unsigned usualMs) {
  {
    std::lock_guard<std::mutex> lock(m_lock);
    m_rebootRequested = true;
    m_rebootTo = next;
    // --reboot-ms overrides both usual times. A second request before Run wakes replaces the
    // first's mode and time, so only the latest reboot takes place.
    m_rebootMs = m_options.rebootMs.value_or(usualMs);
  }
  m_wake.notify_all();
}

Mode Module::CurrentMode() const {
  std::lock_guard<std::mutex> lock(m_lock);
  return m_mode;
}

bool Module::BeenInDownloadMode() const {
  std::lock_guard<std::mutex> lock(m_lock);
  return m_beenInDownloadMode;
}

void Module::SleepMs(unsigned clockMs) { ::Sleep(clockMs); }

void Module::RequestPortVanish(const std::string& kind) {
  {
    std::lock_guard<std::mutex> lock(m_lock);
    m_vanishRequests.push_back(kind);
  }
  m_wake.notify_all();
}

std::vector<PortLayout> Module::LayoutFor(Mode mode) const {
  // m_offset shifts every tty number: with offset 10, normal mode's ttyUSB0..3 become
  // ttyUSB10..13.
  auto tty = [&](int k) { return "ttyUSB" + std::to_string(k + m_offset); };
  if (mode == Mode::Download) return {{"QDLoader", 0, tty(0)}};
  return {{"Diagnostics", 0, tty(0)}, {"NMEA", 1, tty(1)}, {"AT", 2, tty(2)}, {"Modem", 3, tty(3)}};
}

std::string Module::UsbDeviceDir() const { return m_options.root + "sys/bus/usb/devices/1-1"; }

// Start, Run and RemoveAll all hold m_portsLock, so the port list and device tree are never
// rebuilt by two threads at once.
bool Module::Start(std::string* error) {
  std::lock_guard<std::mutex> ports(m_portsLock);
  return PresentPorts(Mode::Normal, error);
}

// Builds the USB device, its interfaces and the device nodes, as the kernel lays out a
// usb-serial module: 1-1/{idVendor,idProduct,serial}, 1-1:1.N/{bInterfaceNumber,ttyUSBk/}.
bool Module::PresentPorts(Mode mode, std::string* error) {
  const bool mediatek = m_options.family == "mediatek";
  // Download mode reports the same IDs for both families; in normal mode they follow --family.
  const std::string vid = mode == Mode::Download ? "05c6" : mediatek ? "0e8d" : "05c6";
  const std::string pid = mode == Mode::Download ? "9008" : mediatek ? "2000" : "908b";
  const std::string device = UsbDeviceDir();
  MakeDirs(device);
  MakeDirs(m_options.root + "dev");
  WriteText(device + "/idVendor", vid);
  WriteText(device + "/idProduct", pid);
  WriteText(device + "/serial", "MODSIM0001");
  for (const PortLayout& layout : LayoutFor(mode)) {
    char number[8];
    // Two hex digits: interface 3 gives "03", interface 10 would give "0a".
    std::snprintf(number, sizeof number, "%02x", layout.interfaceNumber);
    const std::string intf = device + ":1." + std::to_string(layout.interfaceNumber);
    // For the AT port this builds 1-1:1.2/ttyUSB2/tty/ttyUSB2.
    MakeDirs(intf + "/" + layout.ttyName + "/tty/" + layout.ttyName);
    WriteText(intf + "/bInterfaceNumber", number);
    auto port = std::make_unique<PtyPort>(*this, layout);
    // On failure, ports already opened stay in m_ports and m_mode keeps its old value.
    if (!port->Open(m_options.root + "dev/" + layout.ttyName, error)) return false;
    m_ports.push_back(std::move(port));
  }
  {
    std::lock_guard<std::mutex> lock(m_lock);
    // The mode changes only after every port of the layout has opened.
    m_mode = mode;
    if (mode == Mode::Download) m_beenInDownloadMode = true;
  }
  Journal(std::string("ports up: ") + (mode == Mode::Download ? "download" : "normal") + " mode");
  return true;
}

void Module::RemovePorts() {
  for (auto& port : m_ports) port->Close();
  m_ports.clear();
  RemoveTree(m_options.root + "sys");
}

void Module::RemovePort(const std::string& kind) {
  for (auto it = m_ports.begin(); it != m_ports.end(); ++it) {
    if ((*it)->Kind() != kind) continue;
    // Copied first because erase destroys the port that owns the layout.
    const PortLayout layout = (*it)->Layout();
    (*it)->Close();
    m_ports.erase(it);
    RemoveTree(UsbDeviceDir() + ":1." + std::to_string(layout.interfaceNumber));
    Journal("port vanished: " + kind);
    // Only the first port of that kind goes; an unknown kind is ignored without a journal line.
    return;
  }
}

void Module::RemoveAll() {
  std::lock_guard<std::mutex> ports(m_portsLock);
  RemovePorts();
  // Unlike a reboot's RemovePorts, this also deletes the dev directory itself.
  RemoveTree(m_options.root + "dev");
}

void Module::RequestStop() {
  {
    std::lock_guard<std::mutex> lock(m_lock);
    m_stopRequested = true;
  }
  m_wake.notify_all();
}

void Module::Run() {
  for (;;) {
    bool reboot = false;
    Mode next = Mode::Normal;
    unsigned rebootMs = 0;
    std::vector<std::string> vanish;
    {
      std::unique_lock<std::mutex> lock(m_lock);
      // Stop is checked first, so it wins over a reboot or vanish request pending at the same
      // time.
      m_wake.wait(lock, [&] { return m_stopRequested || m_rebootRequested || !m_vanishRequests.empty(); });
      if (m_stopRequested) return;
      reboot = m_rebootRequested;
      next = m_rebootTo;
      rebootMs = m_rebootMs;
      m_rebootRequested = false;
      // Requests are copied and cleared under m_lock; any arriving while this round works wait for
      // the next round.
      vanish.swap(m_vanishRequests);
    }
    // Held through the grace pauses and the whole reboot pause, so RemoveAll from another thread
    // waits until the ports are back or Run returns.
    std::lock_guard<std::mutex> ports(m_portsLock);
    if (!vanish.empty()) ::Sleep(REBOOT_GRACE_MS);  // what was written still goes out
    for (const std::string& kind : vanish) RemovePort(kind);
    if (!reboot) continue;
    // The module finishes sending its answer before it drops off the bus.
    ::Sleep(REBOOT_GRACE_MS);
    RemovePorts();
    Journal("rebooting");
    // The pause runs on the program's clock; a stop request ends it at once.
    qm::Deadline pause(rebootMs);
    while (!pause.Expired()) {
      std::unique_lock<std::mutex> lock(m_lock);
      // Each wait lasts at most 50 ms of real time, so the Deadline is rechecked often and a stop
      // request ends the pause at once.
      const auto slice = std::chrono::milliseconds(std::min<std::int64_t>(qm::RealMsFor(pause.RemainingMs()), 50));
      if (m_wake.wait_for(lock, slice, [&] { return m_stopRequested; })) return;
    }
    // With --renumber, each reboot flips the offset between 0 and 10.
    if (m_options.renumber) m_offset = m_offset == 0 ? 10 : 0;
    std::string error;
    // A failure is only journaled; Run keeps serving requests with whatever ports opened.
    if (!PresentPorts(next, &error)) Journal("cannot present ports: " + error);
  }
}

}  // namespace modsim
