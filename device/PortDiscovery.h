// Finding a module's ports among the present devices and waiting for them to vanish
// and come back. The waits themselves are members of ComThread_Process.
#pragma once
#include "device/ComThreadProcess.h"
#include <list>
#include <string>
#include <vector>

constexpr unsigned PORTS_DISAPPEAR_LIMIT_MS = 40000;
constexpr unsigned REBOOT_LIMIT_MS = 360000;

// The COM number between "(COM" and the next ")", or 0.
int ComNumberFromName(const std::wstring& portText);

// How a port list writes its entries: a modem port's friendly name carries no "(COM",
// so its entry is the name, the opening and its "PortName" value with ")".
struct PortListStyle {
  const wchar_t* modemPortOpening;
  bool dropRepeatedNames;  // of names that carry "(COM"
};
constexpr PortListStyle kChooserPortList{L"(", true};
constexpr PortListStyle kConsolePortList{L" (", false};

// The supported devices whose friendly name names a module port ("QDLoader", "AT",
// "USB Diagnostics" or "USB Modem"), in enumeration order, each as a friendly name
// ending with its COM name in brackets; a modem port without a "PortName" is left out.
// `failure` (when given) receives "<folder>: <reason>" when the device list cannot be read.
std::vector<std::wstring> ModulePortEntries(const PortListStyle& style, std::string* failure = nullptr);

// The port chooser's list (ModulePortEntries in the chooser's style). Logs
// "[info] SearchCommPort" first, and "[error] cannot read the device list <folder>: <reason>"
// when the list cannot be read.
std::vector<std::wstring> SearchModulePorts();

// The first supported port whose friendly name holds `kind` and "(COM": 1 and its
// number (read up to the name's first ")") once its device node is there; 0 (and
// *comNumber 0) when there is none, the node is missing or the name has no ")".
int FindPortNumberOfKind(const wchar_t* kind, int* comNumber);

// 1 and *comNumber when a port of the kind `portType` (a PortType) asks for is present
// (the last one in enumeration order), -1 (and *comNumber untouched) when none.
int FindModulePort(int portType, int* comNumber);

// Consumes `arrivals`: 1 when one of them names COM<comNumber>, else 0.
int ComparePortLists(int comNumber, std::list<PortArrival>& arrivals);

// The platform of the first supported module among the present devices; every device
// that is not classified writes PLAT_NONE on its way, so without any it is PLAT_NONE;
// with no device at all *platform keeps its value. The main window passes its m_nPlatform.
void DetectPlatformOfDevices(int* platform);
void DetectPlatformOfDevicesCmdLine(int* platform);
