#include "device/PortDiscovery.h"

#include "device/AnsiText.h"
#include "device/LogFile.h"
#include "device/SharedTypes.h"
#include "platform/core/Clock.h"
#include "platform/core/Text.h"
#include "platform/devices/Devices.h"
#include "settings/ConfigUpdater.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cwctype>

namespace {

constexpr DWORD WAIT_PASS_MS = 1000;
constexpr int REBOOT_CONFIRM_PASSES = 4;  // found in more passes than this after an arrival

bool Has(const std::wstring& text, const wchar_t* part) { return text.find(part) != std::wstring::npos; }

// The present devices that belong to a supported module and carry a friendly name.
std::vector<qm::DeviceInfo> SupportedNamedDevices() {
  std::vector<qm::DeviceInfo> found;
  CConfigUpdater* settings = CConfigUpdater::GetInstance();
  for (qm::DeviceInfo& device : qm::ListPresentDevices()) {
    if (!settings->IsSupportedDevice(qm::ToUpperAscii(device.instanceId))) continue;
    if (device.friendlyName.empty()) continue;
    found.push_back(std::move(device));
  }
  return found;
}

// The number between "(COM" and the next ")"; false when the text has none.
bool ComNumberIn(const std::wstring& text, int* number) {
  const std::size_t open = text.find(L"(COM");
  if (open == std::wstring::npos) return false;
  const std::size_t close = text.find(L')', open);
  if (close == std::wstring::npos) return false;
  *number = std::atoi(WideToAnsi(text.substr(open + 4, close - open - 4)).c_str());
  return true;
}

// Who hears of a wait's progress: the FOTA slot's window (GUI) or the console.
struct WaitReporter {
  bool console;
  void Post(const std::string& text) const {
    if (!console) PostText(ComThread_Process::GetInstance()->m_threadSlots[ComThread_Process::MODE_FOAT_SLOT].hwnd, text);
  }
};

int PortsDisappear(const WaitReporter& reporter, const std::string& prefix) {
  reporter.Post("Waiting Device's Ports Disappear And Update...");
  DWORD start = GetTickCount();
  int seconds = 0;
  for (;;) {
    const DWORD now = GetTickCount();
    if (now < start) {
      start = now;
    } else if (now - start > PORTS_DISAPPEAR_LIMIT_MS) {
      reporter.Post("Overtime! Please Retry!");
      return -1;
    }
    int com = 0;
    if (FindModulePort(&com) == -1) return 1;
    ++seconds;
    reporter.Post(prefix + " Waiting device's ports disappear. Now is " + std::to_string(seconds) + " s");
    Sleep(WAIT_PASS_MS);
  }
}

int Reboot(ComThread_Process& link, const WaitReporter& reporter, int* comNumber, bool arrivalCheck) {
  link.m_arrivedPorts.Clear();  // only ports announced from now on count
  DWORD start = GetTickCount();
  int confirmations = 0;
  int passes = 0;
  if (reporter.console) std::printf("[Foat Info]---> Step 8: Waiting module restart times(%d)... \n", 1);
  for (;;) {
    if (FindModulePort(comNumber) == 1) {
      if (!arrivalCheck) break;
      std::list<PortArrival> arrivals;
      link.m_arrivedPorts.CopyTo(arrivals);
      if (ComparePortLists(*comNumber, arrivals) == 1) break;
      if (confirmations == 0) {
        if (!link.m_arrivedPorts.IsEmpty()) confirmations = 1;
      } else if (++confirmations > REBOOT_CONFIRM_PASSES) {
        break;
      }
    }
    ++passes;
    reporter.Post("Waiting device reboot. Maybe need 2-5 minutes. Now is " + std::to_string(passes) + " s");
    Sleep(WAIT_PASS_MS);
    if (reporter.console) {
      std::printf("[Foat Info]---> Step 8: Waiting module restart times(%d)... \n", passes + 1);
      std::fflush(stdout);
    }
    if (IsTimeout(REBOOT_LIMIT_MS, &start)) {
      reporter.Post("Device reboot overtime! Update failed !");
      return -1;
    }
  }
  reporter.Post("Device reboot succeeded !");
  return 1;
}

}  // namespace

int ComNumberFromName(const std::wstring& portText) {
  int number = 0;
  return ComNumberIn(portText, &number) ? number : 0;
}

std::vector<std::wstring> SearchModulePorts() {
  CLogFile::LogF(3, L"[info] SearchCommPort");
  std::vector<std::wstring> ports;
  for (const qm::DeviceInfo& device : SupportedNamedDevices()) {
    const std::wstring& name = device.friendlyName;
    if (!Has(name, L"QDLoader") && !Has(name, L"AT") && !Has(name, L"USB Diagnostics") && !Has(name, L"USB Modem"))
      continue;
    if (Has(name, L"(COM")) {
      if (std::find(ports.begin(), ports.end(), name) == ports.end()) ports.push_back(name);
    } else if (Has(name, L"USB Modem")) {
      if (device.portName.empty()) continue;  // no "PortName" value
      ports.push_back(name + L"(" + device.portName + L")");
    }
  }
  return ports;
}

int FindModulePort(int* comNumber) {
  int result = -1;
  for (const qm::DeviceInfo& device : SupportedNamedDevices()) {
    const std::wstring& name = device.friendlyName;
    std::wstring text = name;  // where the number is read from
    bool match;
    switch (g_portType) {
      case PORT_TYPE_AT: match = Has(name, L"AT") && Has(name, L"(COM"); break;
      case PORT_TYPE_MODEM:
        match = Has(name, L"Modem");
        if (match) {
          if (device.portName.empty()) continue;  // the value cannot be read
          text = L"(" + device.portName + L")";
        }
        break;
      case PORT_TYPE_DIAGNOSTICS:
        match = (Has(name, L"USB Diagnostics") || Has(name, L"Diagnostics")) && Has(name, L"(COM");
        break;
      case PORT_TYPE_QDLOADER: match = Has(name, L"QDLoader") && Has(name, L"(COM"); break;
      default:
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

int ComparePortLists(int comNumber, std::list<PortArrival>& arrivals) {
  while (!arrivals.empty()) {
    std::wstring name = qm::ToUpperAscii(arrivals.front().name);
    arrivals.pop_front();
    if (name.find(L"COM") == std::wstring::npos) continue;
    name.erase(std::remove_if(name.begin(), name.end(), [](wchar_t c) { return c == L'C' || c == L'O' || c == L'M'; }),
               name.end());
    const std::size_t b = name.find_first_not_of(L" \t\r\n");
    const std::size_t e = name.find_last_not_of(L" \t\r\n");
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
  for (const qm::DeviceInfo& device : qm::ListPresentDevices())
    if (settings->DetectPlatform(qm::ToUpperAscii(device.instanceId), platform)) return;
}

void DetectPlatformOfDevicesCmdLine(int* platform) { DetectPlatformOfDevices(platform); }

int ComThread_Process::WaitPortsDisappear(const std::string& prefix) { return PortsDisappear({false}, prefix); }
int ComThread_Process::WaitPortsDisappearCmdLine(const std::string& prefix) { return PortsDisappear({true}, prefix); }
int ComThread_Process::WaitReboot(int* comNumber, bool arrivalCheck) {
  return Reboot(*this, {false}, comNumber, arrivalCheck);
}
int ComThread_Process::WaitRebootCmdLine(int* comNumber, bool arrivalCheck) {
  return Reboot(*this, {true}, comNumber, arrivalCheck);
}
