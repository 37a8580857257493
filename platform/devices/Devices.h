// Present USB serial devices read from sysfs under a root folder, COM numbering, and a
// watcher for arriving ports.
//
// The root is QUENMARK_DEVICE_ROOT (default "/"): devices are read from
// <root>/sys/bus/usb/devices and device nodes live in <root>/dev. Numbering:
// ttyUSB<k> is COM<k+1>, ttyACM<k> is COM<k+101>.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qm {

// One present device, as the device manager would list it. USB devices come with their
// serial interfaces after them; only the interfaces that carry a tty have a port.
struct DeviceInfo {
  std::wstring instanceId;    // "USB\VID_05C6&PID_908B&MI_02\..." in capitals
  std::wstring friendlyName;  // "USB AT Port [ttyUSB2] (COM3)"; empty for a USB device itself
  std::wstring portName;      // "COM3"; empty when the device is no serial port
  std::string ttyName;        // "ttyUSB2"; empty when none
  int comNumber = 0;          // 0 when none
};

// The root in force ("/" or QUENMARK_DEVICE_ROOT), ending in '/'.
std::string DeviceRoot();

// Present devices in a stable order (sysfs names in natural order). A missing or
// unreadable tree gives an empty list, and `failure` (when given) "<folder>: <reason>".
std::vector<DeviceInfo> ListPresentDevices(std::string* failure = nullptr);

// COM number of a tty name: ttyUSB2 -> 3, ttyACM0 -> 101; 0 for other names.
int ComNumberForTty(const std::string& ttyName);
// Tty name of a COM number: 3 -> "ttyUSB2", 101 -> "ttyACM0"; "" for numbers below 1.
std::string TtyNameForCom(int comNumber);
// Device node of a COM port under the root: COM3 -> "<root>dev/ttyUSB2".
std::string ComDevicePath(int comNumber);

// Watches <root>/dev for tty nodes (ttyUSB*, ttyACM*) that appear after it started
// (or reappear after vanishing) and hands each arrival as "COM<n>" to the callback,
// on the watcher's own thread. The thread is woken by the kernel's reports of changes
// in the folder (or of the folder's creation), not by a timer: a run that waits costs
// no CPU for it.
class PortArrivalWatcher {
public:
  using Callback = std::function<void(const std::wstring& comName)>;
  explicit PortArrivalWatcher(Callback callback);
  ~PortArrivalWatcher();  // stops it
  PortArrivalWatcher(const PortArrivalWatcher&) = delete;
  PortArrivalWatcher& operator=(const PortArrivalWatcher&) = delete;
  void Stop();

  struct State;

private:
  std::shared_ptr<State> m_state;
};

}  // namespace qm
