#include "platform/devices/Devices.h"
#include "platform/devices/SysFolder.h"

#include <algorithm>
#include <cctype>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <set>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <thread>
#include <unistd.h>

namespace qm {
namespace {

// "1-10" after "1-9": runs of digits compare by value.
bool NaturalLess(const std::string& a, const std::string& b) {
  std::size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (std::isdigit(static_cast<unsigned char>(a[i])) && std::isdigit(static_cast<unsigned char>(b[j]))) {
      std::size_t i2 = i, j2 = j;
      while (i2 < a.size() && std::isdigit(static_cast<unsigned char>(a[i2]))) ++i2;
      while (j2 < b.size() && std::isdigit(static_cast<unsigned char>(b[j2]))) ++j2;
      std::string na = a.substr(i, i2 - i), nb = b.substr(j, j2 - j);
      na.erase(0, std::min(na.find_first_not_of('0'), na.size()));
      nb.erase(0, std::min(nb.find_first_not_of('0'), nb.size()));
      if (na.size() != nb.size()) return na.size() < nb.size();
      if (na != nb) return na < nb;
      i = i2;
      j = j2;
    } else {
      if (a[i] != b[j]) return a[i] < b[j];
      ++i;
      ++j;
    }
  }
  return a.size() - i < b.size() - j;
}

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// A sysfs id attribute ("05c6") as four capital hex digits, or "" when it is not one.
std::string HexId(const std::string& text) {
  if (text.empty() || text.size() > 4) return "";
  for (char c : text)
    if (!std::isxdigit(static_cast<unsigned char>(c))) return "";
  return Upper(std::string(4 - text.size(), '0') + text);
}

std::wstring Wide(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

bool IsPortTtyName(const std::string& name) {
  return ComNumberForTty(name) > 0;
}

// The tty of a serial interface: <intf>/ttyUSB<k> (usb-serial) or <intf>/tty/ttyACM<k> (cdc-acm).
std::string FindTty(const SysFolder& interface) {
  std::string tty;
  bool hasTtyFolder = false;
  interface.FindEntry([&](const char* name) {
    hasTtyFolder = hasTtyFolder || std::strcmp(name, "tty") == 0;
    if (std::strncmp(name, "ttyUSB", 6) == 0 && IsPortTtyName(name)) tty = name;
    return !tty.empty();
  });
  if (tty.empty() && hasTtyFolder) {
    SysFolder(interface, "tty").FindEntry([&](const char* name) {
      if (IsPortTtyName(name)) tty = name;
      return !tty.empty();
    });
  }
  return tty;
}

// The kernel names an interface "<device>:<configuration>.<interface>" with the interface
// number in decimal; the attribute (hex) is read only for a name that does not say it.
int InterfaceNumber(const std::string& intfName, const SysFolder& interface) {
  const std::size_t dot = intfName.rfind('.');
  if (dot != std::string::npos && dot + 1 < intfName.size() && dot + 4 > intfName.size() &&
      std::all_of(intfName.begin() + static_cast<std::ptrdiff_t>(dot) + 1, intfName.end(),
                  [](unsigned char c) { return std::isdigit(c) != 0; }))
    return std::atoi(intfName.c_str() + dot + 1);
  const std::string numberText = interface.ReadAttribute("bInterfaceNumber");
  return numberText.empty() ? -1 : static_cast<int>(std::strtol(numberText.c_str(), nullptr, 16));
}

enum class PortKind { Diagnostics, Nmea, At, Modem, QdLoader, Other };

bool HasWord(const std::string& upperText, const std::string& word) {
  std::size_t pos = 0;
  while ((pos = upperText.find(word, pos)) != std::string::npos) {
    bool startOk = pos == 0 || !std::isalnum(static_cast<unsigned char>(upperText[pos - 1]));
    std::size_t end = pos + word.size();
    bool endOk = end >= upperText.size() || !std::isalnum(static_cast<unsigned char>(upperText[end]));
    if (startOk && endOk) return true;
    ++pos;
  }
  return false;
}

PortKind KindOf(const std::string& productId, const std::string& interfaceText, int interfaceNumber) {
  if (productId == "9008") return PortKind::QdLoader;
  const std::string text = Upper(interfaceText);
  if (text.find("QDLOADER") != std::string::npos) return PortKind::QdLoader;
  if (text.find("DIAG") != std::string::npos) return PortKind::Diagnostics;
  if (text.find("NMEA") != std::string::npos || HasWord(text, "GPS")) return PortKind::Nmea;
  if (text.find("MODEM") != std::string::npos) return PortKind::Modem;
  if (HasWord(text, "AT")) return PortKind::At;
  switch (interfaceNumber) {  // the usual layout of these modules
    case 0: return PortKind::Diagnostics;
    case 1: return PortKind::Nmea;
    case 2: return PortKind::At;
    case 3: return PortKind::Modem;
    default: return PortKind::Other;
  }
}

std::wstring FriendlyName(PortKind kind, const std::string& tty, int com) {
  const std::string com_part = " [" + tty + "] (COM" + std::to_string(com) + ")";
  switch (kind) {
    case PortKind::Diagnostics: return Wide("USB Diagnostics Port" + com_part);
    case PortKind::Nmea: return Wide("USB NMEA Port" + com_part);
    case PortKind::At: return Wide("USB AT Port" + com_part);
    case PortKind::Modem: return Wide("USB Modem [" + tty + "]");  // no "(COM" in a modem's name
    case PortKind::QdLoader: return Wide("QDLoader 9008" + com_part);
    case PortKind::Other: break;
  }
  return Wide("USB Serial Port" + com_part);
}

// The serial part of an instance id: the device's serial number, else its sysfs name.
std::string InstanceSerial(const SysFolder& devices, const std::string& sysName) {
  std::string serial = devices.ReadAttribute(sysName + "/serial");
  std::string source = serial.empty() ? sysName : serial;
  std::string out;
  for (char c : source) out += std::isalnum(static_cast<unsigned char>(c)) ? c : '&';
  return Upper(out);
}

}  // namespace

std::string DeviceRoot() {
  const char* env = std::getenv("QUENMARK_DEVICE_ROOT");
  std::string root = (env && *env) ? env : "/";
  if (root.back() != '/') root += '/';
  return root;
}

int ComNumberForTty(const std::string& ttyName) {
  auto number = [&](std::size_t prefix) -> int {
    if (ttyName.size() <= prefix || ttyName.size() > prefix + 6) return -1;
    for (std::size_t i = prefix; i < ttyName.size(); ++i)
      if (!std::isdigit(static_cast<unsigned char>(ttyName[i]))) return -1;
    return std::atoi(ttyName.c_str() + prefix);
  };
  if (ttyName.rfind("ttyUSB", 0) == 0) {
    int k = number(6);
    return k < 0 ? 0 : k + 1;
  }
  if (ttyName.rfind("ttyACM", 0) == 0) {
    int k = number(6);
    return k < 0 ? 0 : k + 101;
  }
  return 0;
}

std::string TtyNameForCom(int comNumber) {
  if (comNumber < 1) return "";
  if (comNumber <= 100) return "ttyUSB" + std::to_string(comNumber - 1);
  return "ttyACM" + std::to_string(comNumber - 101);
}

std::string ComDevicePath(int comNumber) {
  std::string tty = TtyNameForCom(comNumber);
  return tty.empty() ? "" : DeviceRoot() + "dev/" + tty;
}

std::vector<DeviceInfo> ListPresentDevices(std::string* failure) {
  std::vector<DeviceInfo> devices;
  const std::string folder = DeviceRoot() + "sys/bus/usb/devices";
  const SysFolder base(folder);
  if (!base.IsOpen() && failure) *failure = folder + ": " + std::strerror(base.OpenError());
  std::vector<std::string> names = base.Names();
  std::sort(names.begin(), names.end(), NaturalLess);
  for (const std::string& sysName : names) {
    if (sysName.find(':') != std::string::npos) continue;  // interfaces follow their device
    const std::string vid = HexId(base.ReadAttribute(sysName + "/idVendor"));
    const std::string pid = HexId(base.ReadAttribute(sysName + "/idProduct"));
    if (vid.empty() || pid.empty()) continue;
    const std::string ids = "VID_" + vid + "&PID_" + pid;
    const std::string serial = InstanceSerial(base, sysName);
    DeviceInfo device;
    device.instanceId = Wide("USB\\" + ids + "\\" + serial);
    devices.push_back(device);

    for (const std::string& intfName : names) {
      if (intfName.rfind(sysName + ":", 0) != 0) continue;
      const SysFolder interface(base, intfName);  // not open when it is no folder
      const std::string tty = FindTty(interface);
      if (tty.empty()) continue;
      const int number = InterfaceNumber(intfName, interface);
      char mi[8];
      std::snprintf(mi, sizeof mi, "%02X", number < 0 ? 0 : number & 0xFF);
      DeviceInfo port;
      port.ttyName = tty;
      port.comNumber = ComNumberForTty(tty);
      port.portName = Wide("COM" + std::to_string(port.comNumber));
      port.instanceId = Wide("USB\\" + ids + "&MI_" + mi + "\\" + serial + "&" + mi);
      port.friendlyName = FriendlyName(KindOf(pid, interface.ReadAttribute("interface"), number), tty, port.comNumber);
      devices.push_back(port);
    }
  }
  return devices;
}

// ---- port arrivals ----

namespace {

std::set<std::string> PresentTtyNodes() {
  std::set<std::string> nodes;
  for (const std::string& name : SysFolder(DeviceRoot() + "dev").Names())
    if (IsPortTtyName(name)) nodes.insert(name);
  return nodes;
}

// Without an inotify instance (the kernel limits them per user) the folder is looked at
// this often instead.
constexpr int FALLBACK_POLL_REAL_MS = 50;

constexpr uint32_t DEV_EVENTS = IN_CREATE | IN_MOVED_TO | IN_DELETE | IN_MOVED_FROM | IN_ONLYDIR;
constexpr uint32_t ROOT_EVENTS = IN_CREATE | IN_MOVED_TO | IN_ONLYDIR;

}  // namespace

// The thread sleeps in poll() until the kernel reports a change in <root>/dev (or, while
// that folder is missing, a new entry in the root), or until Stop; then it looks at the
// folder again and announces the port nodes it had not seen.
struct PortArrivalWatcher::State {
  int inotifyFd = -1;
  int stopFd = -1;
  int devWatch = -1;
  int rootWatch = -1;
  std::string root = DeviceRoot();
  std::set<std::string> known;
  std::atomic<bool> stop{false};
  std::thread thread;

  ~State() {
    if (inotifyFd >= 0) ::close(inotifyFd);
    if (stopFd >= 0) ::close(stopFd);
  }

  // Watches the device folder, or the root for the folder to come. True when the folder
  // is watched from now on: what it holds must then be looked at, as nothing reported
  // what came into it before.
  bool WatchDevFolder() {
    if (inotifyFd < 0 || devWatch >= 0) return false;
    if (rootWatch < 0) rootWatch = ::inotify_add_watch(inotifyFd, root.c_str(), ROOT_EVENTS);
    devWatch = ::inotify_add_watch(inotifyFd, (root + "dev").c_str(), DEV_EVENTS);
    if (devWatch < 0) return false;
    if (rootWatch >= 0) {
      ::inotify_rm_watch(inotifyFd, rootWatch);
      rootWatch = -1;
    }
    return true;
  }

  // Takes the kernel's reports. Nodes that went (with their folder or alone) are
  // forgotten, so that one that comes back is an arrival even when it is back before the
  // folder is looked at again.
  void DrainEvents() {
    alignas(inotify_event) char buffer[4096];
    for (;;) {
      const ssize_t n = ::read(inotifyFd, buffer, sizeof buffer);
      if (n <= 0) return;
      for (ssize_t at = 0; at < n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        if (event->wd == devWatch && (event->mask & IN_IGNORED)) {
          devWatch = -1;
          known.clear();
        } else if (event->wd == devWatch && (event->mask & (IN_DELETE | IN_MOVED_FROM)) && event->len > 0) {
          known.erase(event->name);
        }
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
  }

  // True when Stop was called. Without the kernel's reports (or a way to be woken for
  // the stop) the folder is looked at every FALLBACK_POLL_REAL_MS instead.
  bool WaitForChange() {
    if (WatchDevFolder()) return stop.load();
    const bool woken = inotifyFd >= 0 && stopFd >= 0;
    pollfd fds[2] = {{stopFd, POLLIN, 0}, {inotifyFd, POLLIN, 0}};
    if (::poll(fds, woken ? 2 : 0, woken ? -1 : FALLBACK_POLL_REAL_MS) < 0 && errno != EINTR) return true;
    if (stop.load()) return true;
    if (woken && fds[1].revents) DrainEvents();
    return false;
  }

  void Run(const Callback& callback) {
    while (!WaitForChange()) {
      std::set<std::string> now = PresentTtyNodes();
      for (const std::string& name : now)
        if (!known.count(name) && callback) callback(Wide("COM" + std::to_string(ComNumberForTty(name))));
      known = std::move(now);
    }
  }
};

PortArrivalWatcher::PortArrivalWatcher(Callback callback) : m_state(std::make_shared<State>()) {
  State& state = *m_state;
  state.stopFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  state.inotifyFd = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
  // Watched before the first look, so that nothing arriving in between is missed.
  state.WatchDevFolder();
  state.known = PresentTtyNodes();
  state.thread = std::thread([shared = m_state, callback = std::move(callback)] { shared->Run(callback); });
}

PortArrivalWatcher::~PortArrivalWatcher() { Stop(); }

void PortArrivalWatcher::Stop() {
  if (!m_state->thread.joinable()) return;
  m_state->stop = true;
  if (m_state->stopFd >= 0) {
    const uint64_t one = 1;
    while (::write(m_state->stopFd, &one, sizeof one) < 0 && errno == EINTR) {
    }
  }
  m_state->thread.join();
}

}  // namespace qm
