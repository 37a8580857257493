#include "platform/devices/Devices.h"

#include <algorithm>
#include <cctype>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <thread>

namespace qm {
namespace {

bool IsDir(const std::string& path) {
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::vector<std::string> ListNames(const std::string& dir) {
  std::vector<std::string> names;
  DIR* d = ::opendir(dir.c_str());
  if (!d) return names;
  while (dirent* e = ::readdir(d)) {
    std::string name = e->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  ::closedir(d);
  return names;
}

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

// First line of a sysfs attribute, without its line end; "" when absent.
std::string ReadAttribute(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  if (!in || !std::getline(in, line)) return "";
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n' || line.back() == ' ')) line.pop_back();
  return line;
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
std::string FindTty(const std::string& interfaceDir) {
  for (const std::string& name : ListNames(interfaceDir))
    if (name.rfind("ttyUSB", 0) == 0 && IsPortTtyName(name)) return name;
  for (const std::string& name : ListNames(interfaceDir + "/tty"))
    if (IsPortTtyName(name)) return name;
  return "";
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
std::string InstanceSerial(const std::string& deviceDir, const std::string& sysName) {
  std::string serial = ReadAttribute(deviceDir + "/serial");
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

std::vector<DeviceInfo> ListPresentDevices() {
  std::vector<DeviceInfo> devices;
  const std::string base = DeviceRoot() + "sys/bus/usb/devices/";
  std::vector<std::string> names = ListNames(base);
  std::sort(names.begin(), names.end(), NaturalLess);
  for (const std::string& sysName : names) {
    if (sysName.find(':') != std::string::npos) continue;  // interfaces follow their device
    const std::string deviceDir = base + sysName;
    const std::string vid = HexId(ReadAttribute(deviceDir + "/idVendor"));
    const std::string pid = HexId(ReadAttribute(deviceDir + "/idProduct"));
    if (vid.empty() || pid.empty()) continue;
    const std::string ids = "VID_" + vid + "&PID_" + pid;
    const std::string serial = InstanceSerial(deviceDir, sysName);
    DeviceInfo device;
    device.instanceId = Wide("USB\\" + ids + "\\" + serial);
    devices.push_back(device);

    for (const std::string& intfName : names) {
      if (intfName.rfind(sysName + ":", 0) != 0) continue;
      const std::string intfDir = base + intfName;
      if (!IsDir(intfDir)) continue;
      const std::string tty = FindTty(intfDir);
      if (tty.empty()) continue;
      const std::string numberText = ReadAttribute(intfDir + "/bInterfaceNumber");
      const int number = numberText.empty() ? -1 : static_cast<int>(std::strtol(numberText.c_str(), nullptr, 16));
      char mi[8];
      std::snprintf(mi, sizeof mi, "%02X", number < 0 ? 0 : number & 0xFF);
      DeviceInfo port;
      port.ttyName = tty;
      port.comNumber = ComNumberForTty(tty);
      port.portName = Wide("COM" + std::to_string(port.comNumber));
      port.instanceId = Wide("USB\\" + ids + "&MI_" + mi + "\\" + serial + "&" + mi);
      port.friendlyName = FriendlyName(KindOf(pid, ReadAttribute(intfDir + "/interface"), number), tty, port.comNumber);
      devices.push_back(port);
    }
  }
  return devices;
}

// ---- port arrivals ----

struct PortArrivalWatcher::State {
  std::mutex lock;
  std::condition_variable wake;
  bool stop = false;
  std::thread thread;
};

namespace {
std::set<std::string> PresentTtyNodes() {
  std::set<std::string> nodes;
  for (const std::string& name : ListNames(DeviceRoot() + "dev"))
    if (IsPortTtyName(name)) nodes.insert(name);
  return nodes;
}
}  // namespace

PortArrivalWatcher::PortArrivalWatcher(Callback callback, int pollRealMs)
    : m_state(std::make_shared<State>()) {
  std::set<std::string> known = PresentTtyNodes();
  auto state = m_state;
  const int pollMs = pollRealMs > 0 ? pollRealMs : 50;
  m_state->thread = std::thread([state, callback = std::move(callback), known, pollMs]() mutable {
    std::unique_lock<std::mutex> lock(state->lock);
    while (!state->wake.wait_for(lock, std::chrono::milliseconds(pollMs), [&] { return state->stop; })) {
      lock.unlock();
      std::set<std::string> now = PresentTtyNodes();
      for (const std::string& name : now)
        if (!known.count(name) && callback) callback(Wide("COM" + std::to_string(ComNumberForTty(name))));
      known = std::move(now);
      lock.lock();
    }
  });
}

PortArrivalWatcher::~PortArrivalWatcher() { Stop(); }

void PortArrivalWatcher::Stop() {
  {
    std::lock_guard<std::mutex> lock(m_state->lock);
    m_state->stop = true;
  }
  m_state->wake.notify_all();
  if (m_state->thread.joinable()) m_state->thread.join();
}

}  // namespace qm
