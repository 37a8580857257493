/*
 * Finds a supported module's ports among the present devices by reading the COM number out of each
 * device's friendly name, and waits for those ports to vanish or come back. SupportedNamedDevices
 * filters the device list through the settings; ModulePortEntries, FindModulePort and
 * FindPortNumberOfKind each scan that list with their own name tests and read numbers through
 * ComNumberIn. The two waits poll FindModulePort once a second under a deadline and report each
 * pass through a Reporter. The reboot wait can also require the found port to be among those the
 * ComThread_Process recorded as arrived since the wait began.
 */
#include "device/PortDiscovery.h"

#include "device/AnsiText.h"
#include "device/LogFile.h"
#include "device/Reporter.h"
#include "device/SharedTypes.h"
#include "platform/core/Clock.h"
#include "platform/core/Text.h"
#include "platform/devices/Devices.h"
#include "settings/ConfigUpdater.h"

#include <algorithm>
#include <cstdlib>
#include <cwctype>
#include <filesystem>
#include <iterator>
#include <string_view>

namespace {

constexpr DWORD WAIT_PASS_MS = 1000;
constexpr int REBOOT_CONFIRM_PASSES = 4;  // found in more passes than this after an arrival

// Case-sensitive substring test, so every name test below needs the marks in the exact case
// written, such as "AT" and not "at".
bool Has(const std::wstring& text, const wchar_t* part) { return text.find(part) != std::wstring::npos; }

// The present devices that belong to a supported module and carry a friendly name.
// `failure` as ListPresentDevices gives it.
std::vector<qm::DeviceInfo> SupportedNamedDevices(std::string* failure = nullptr) {
  std::vector<qm::DeviceInfo> found;
  CConfigUpdater* settings = CConfigUpdater::GetInstance();
  for (qm::DeviceInfo& device : qm::ListPresentDevices(failure)) {
    // The settings are asked with the instance id upper-cased (ASCII letters only).
    if (!settings->IsSupportedDevice(qm::ToUpperAscii(device.instanceId))) continue;
    // The name tests below need a friendly name, so a device without one is left out here.
    if (device.friendlyName.empty()) continue;
    found.push_back(std::move(device));
  }
  return found;
}

// Where the ")" that ends the COM number is looked for.
enum class ComClose { AfterOpening, FirstInText };

// The number between "(COM" and the closing ")"; false when the text lacks either.
// A closing bracket before "(COM" leaves no digits between: the number is 0.
bool ComNumberIn(const std::wstring& text, int* number, ComClose where = ComClose::AfterOpening) {
  const std::size_t open = text.find(L"(COM");
  if (open == std::wstring::npos) return false;
  // AfterOpening looks for the ")" from "(COM" on; FirstInText takes the first ")" anywhere, so in
  // "Port (x) (COM7)" it lies before the digits and the number is 0.
  const std::size_t close = text.find(L')', where == ComClose::AfterOpening ? open : 0);
  if (close == std::wstring::npos) return false;
  const std::size_t digits = open + 4;
  *number = close > digits ? std::atoi(WideToAnsi(text.substr(digits, close - digits)).c_str()) : 0;
  return true;
}

// Friendly-name texts that mark a module port in the port lists, tested in order.
const wchar_t* const kModulePortMarks[] = {L"QDLoader", L"AT", L"USB Diagnostics", L"USB Modem"};

bool NamesModulePort(const std::wstring& name) {
  return std::any_of(std::begin(kModulePortMarks), std::end(kModulePortMarks),
                     [&](const wchar_t* mark) { return Has(name, mark); });
}

// What the waits say: the window's status line, and in the console the restart's passes.
namespace text {
constexpr TextRow<> PortsDisappearing = {{{"Waiting Device's Ports Disappear And Update...", TO_STATUS, 0}}};
constexpr TextRow<std::string_view, int> PortsStillThere = {
    {{"%s Waiting device's ports disappear. Now is %d s", TO_STATUS, 0}}};
constexpr TextRow<> PortsStayed = {{{"Overtime! Please Retry!", TO_STATUS, 0}}};
constexpr TextRow<int> RebootPass = {{{"[Foat Info]---> Step 8: Waiting module restart times(%d)... \n", 0, TO_PRINT}}};
constexpr TextRow<int> RebootWaiting = {{{"Waiting device reboot. Maybe need 2-5 minutes. Now is %d s", TO_STATUS, 0}}};
constexpr TextRow<> RebootOvertime = {{{"Device reboot overtime! Update failed !", TO_STATUS, 0}}};
constexpr TextRow<> RebootDone = {{{"Device reboot succeeded !", TO_STATUS, 0}}};
}  // namespace text

// Returns 1 on the first pass that finds no port of the type, and -1 once PORTS_DISAPPEAR_LIMIT_MS
// has passed; the deadline is checked before each search, so a port that vanishes just after the
// limit still counts as overtime.
int PortsDisappear(const Reporter& report, int portType, const std::string& prefix) {
  report.Say(text::PortsDisappearing);
  qm::WaitDeadline wait(PORTS_DISAPPEAR_LIMIT_MS);
  int seconds = 0;
  for (;;) {
    if (wait.Expired()) {
      report.Say(text::PortsStayed);
      return -1;
    }
    // A throwaway number, so the search leaves the caller's values untouched.
    int com = 0;
    if (FindModulePort(portType, &com) == -1) return 1;
    ++seconds;
    report.Say(text::PortsStillThere, prefix, seconds);
    Sleep(WAIT_PASS_MS);
  }
}

// Returns 1 once a port of the type is found and, with arrivalCheck, confirmed; returns -1 after
// REBOOT_LIMIT_MS. *comNumber holds the last number found, if any.
int Reboot(ComThread_Process& link, const Reporter& report, int portType, int* comNumber, bool arrivalCheck) {
  // Without the clear, an arrival recorded before the restart could confirm the old port.
  link.m_arrivedPorts.Clear();  // only ports announced from now on count
  qm::WaitDeadline wait(REBOOT_LIMIT_MS);
  int confirmations = 0;
  int passes = 0;
  report.Say(text::RebootPass, 1);
  for (;;) {
    if (FindModulePort(portType, comNumber) == 1) {
      if (!arrivalCheck) break;
      std::list<PortArrival> arrivals;
      // Works on a copy because ComparePortLists empties the list it gets; the shared record keeps
      // its entries for later passes.
      link.m_arrivedPorts.CopyTo(arrivals);
      if (ComparePortLists(*comNumber, arrivals) == 1) break;
      // Counting starts on the first found pass that sees any recorded arrival (1), and each later
      // found pass adds one. So the fifth found pass, counting that first one, reaches 5 > 4 and
      // ends the wait; passes that find nothing add nothing.
      if (confirmations == 0) {
        if (!link.m_arrivedPorts.IsEmpty()) confirmations = 1;
      } else if (++confirmations > REBOOT_CONFIRM_PASSES) {
        break;
      }
    }
    ++passes;
    report.Say(text::RebootWaiting, passes);
    Sleep(WAIT_PASS_MS);
    report.Say(text::RebootPass, passes + 1);
    // The deadline is checked only after a pass's sleep, so the wait can run past REBOOT_LIMIT_MS
    // by one search and one sleep.
    if (wait.Expired()) {
      report.Say(text::RebootOvertime);
      return -1;
    }
  }
  report.Say(text::RebootDone);
  return 1;
}

}  // namespace

int ComNumberFromName(const std::wstring& portText) {
  int number = 0;
  return ComNumberIn(portText, &number) ? number : 0;
}

// A name with "(COM" is kept as it is, and the chooser style drops repeats. A "USB Modem" name
// without it gets its PortName appended, so PortName "COM9" gives "USB Modem(COM9)" in the chooser
// style and "USB Modem (COM9)" in the console style.
std::vector<std::wstring> ModulePortEntries(const PortListStyle& style, std::string* failure) {
  std::vector<std::wstring> entries;
  for (const qm::DeviceInfo& device : SupportedNamedDevices(failure)) {
    const std::wstring& name = device.friendlyName;
    if (!NamesModulePort(name)) continue;
    // A modem name that already carries "(COM" takes this branch. Other marked names without
    // "(COM" are left out.
    if (Has(name, L"(COM")) {
      if (!style.dropRepeatedNames || std::find(entries.begin(), entries.end(), name) == entries.end())
        entries.push_back(name);
    } else if (Has(name, L"USB Modem")) {
      if (device.portName.empty()) continue;  // no "PortName" value
      entries.push_back(name + style.modemPortOpening + device.portName + L")");
    }
  }
  return entries;
}

std::vector<std::wstring> SearchModulePorts() {
  CLogFile::LogF(3, L"[info] SearchCommPort");
  std::string failure;
  std::vector<std::wstring> entries = ModulePortEntries(kChooserPortList, &failure);
  // A failed read is only logged: the chooser still gets whatever list came back.
  if (!failure.empty()) CLogFile::Log(1, "[error] cannot read the device list " + failure);
  return entries;
}

// Every matching device overwrites *comNumber, so the last match wins. A match whose number cannot
// be read ends the scan but keeps any earlier match.
int FindModulePort(int portType, int* comNumber) {
  int result = -1;
  for (const qm::DeviceInfo& device : SupportedNamedDevices()) {
    const std::wstring& name = device.friendlyName;
    std::wstring text = name;  // where the number is read from
    bool match;
    switch (portType) {
      case PORT_TYPE_AT: match = Has(name, L"AT") && Has(name, L"(COM"); break;
      case PORT_TYPE_MODEM:
        match = Has(name, L"Modem");
        if (match) {
          if (device.portName.empty()) continue;  // the value cannot be read
          // Modem names need no "(COM": the number comes from PortName, so "COM9" becomes "(COM9)"
          // and reads as 9; a PortName without "COM" ends the scan.
          text = L"(" + device.portName + L")";
        }
        break;
      case PORT_TYPE_DIAGNOSTICS:
        match = (Has(name, L"USB Diagnostics") || Has(name, L"Diagnostics")) && Has(name, L"(COM");
        break;
      case PORT_TYPE_QDLOADER: match = Has(name, L"QDLoader") && Has(name, L"(COM"); break;
      default:
        // Unlike PORT_TYPE_MODEM, a modem port counts here only when its name carries "(COM".
        match = (Has(name, L"AT") || Has(name, L"USB Diagnostics") || Has(name, L"USB Modem")) && Has(name, L"(COM");
        break;
    }
    if (!match) continue;
    int number = 0;
    if (!ComNumberIn(text, &number)) break;  // a port text without its number ends the scan
    *comNumber = number;
    result = 1;
  }
  return result;
}

// Zeroed first, so every 0 return leaves it 0. Only the first name holding both texts is tried: if
// it fails, later ports are not looked at.
int FindPortNumberOfKind(const wchar_t* kind, int* comNumber) {
  *comNumber = 0;
  for (const qm::DeviceInfo& device : SupportedNamedDevices()) {
    const std::wstring& name = device.friendlyName;
    if (!Has(name, kind) || !Has(name, L"(COM")) continue;
    int number = 0;
    if (!ComNumberIn(name, &number, ComClose::FirstInText)) return 0;
    // The device node follows the device's entry a moment later; until it is there
    // the port cannot be opened, so it does not count as found yet.
    std::error_code error;
    // The overload with error_code does not throw; an error reads as the node being absent.
    if (number > 0 && !std::filesystem::exists(qm::ComDevicePath(number), error)) return 0;
    *comNumber = number;
    return 1;
  }
  return 0;
}

// Each name is upper-cased. If it holds "COM", every C, O and M is removed and the rest trimmed
// before atoi: "com12" becomes "COM12", then "12", then 12. The list is empty on either return.
int ComparePortLists(int comNumber, std::list<PortArrival>& arrivals) {
  while (!arrivals.empty()) {
    std::wstring name = qm::ToUpperAscii(arrivals.front().name);
    arrivals.pop_front();
    if (name.find(L"COM") == std::wstring::npos) continue;
    name.erase(std::remove_if(name.begin(), name.end(), [](wchar_t c) { return c == L'C' || c == L'O' || c == L'M'; }),
               name.end());
    const std::size_t b = name.find_first_not_of(L" \t\r\n");
    const std::size_t e = name.find_last_not_of(L" \t\r\n");
    // A remainder of only spaces becomes "", which atoi reads as 0.
    name = b == std::wstring::npos ? L"" : name.substr(b, e - b + 1);
    if (std::atoi(WideToAnsi(name).c_str()) == comNumber) {
      arrivals.clear();
      return 1;
    }
  }
  return 0;
}

void DetectPlatformOfDevices(int* platform) {
  CConfigUpdater* settings = CConfigUpdater::GetInstance();
  // Unlike the port searches, this goes over every present device, whether supported and named or
  // not.
  for (const qm::DeviceInfo& device : qm::ListPresentDevices())
    if (settings->DetectPlatform(qm::ToUpperAscii(device.instanceId), platform)) return;
}

void DetectPlatformOfDevicesCmdLine(int* platform) { DetectPlatformOfDevices(platform); }

int ComThread_Process::WaitPortsDisappear(const Reporter& report, int portType, const std::string& prefix) {
  return PortsDisappear(report, portType, prefix);
}
// WaitReboot hands over *this because the reboot wait clears and reads its m_arrivedPorts.
int ComThread_Process::WaitReboot(const Reporter& report, int portType, int* comNumber, bool arrivalCheck) {
  return Reboot(*this, report, portType, comNumber, arrivalCheck);
}
