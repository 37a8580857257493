// The way from a module's normal (AT) or Diagnostics port into download mode, the wait
// for its QDLoader port and the countdown before the work: one road for every workflow
// that flashes or reads the module, each with its own texts and pauses.
#pragma once
#include "device/Reporter.h"
#include "platform/core/Types.h"

#include <functional>
#include <string>
#include <string_view>

class ComThread_Process;

// Each text a workflow leaves out is not said.
struct DownloadModeTexts {
  // The AT road: the module reboots into download mode on an AT command.
  TextRow<> atFindingPort{}, atPortNumberMissing{}, atConnecting{}, atOpenFailed{}, atConnected{}, atSwitching{};
  TextRow<std::string_view> edlCommandRefused{};  // why the command could not be built
  TextRow<> atSwitched{};
  // The Diagnostics road: the module switches on a DIAG frame.
  TextRow<> diagFindingPort{}, diagPortNumberMissing{}, diagOpenFailed{}, diagSwitching{};
  // The wait for the QDLoader port, and the countdown before the work.
  TextRow<> qdloaderWaiting{}, qdloaderRetry{}, qdloaderMissing{}, qdloaderFound{};
  TextRow<int> countdown{};  // the seconds left
  TextRow<> countdownDone{};
};

// The pauses in which the workflows differ.
struct DownloadModePauses {
  DWORD beforeAtSwitchMs;  // pure pauses
  DWORD beforeDiagOpenMs;
  DWORD qdloaderSettleMs;  // the QDLoader port's time to settle once it is there
};

class DownloadModeRoad {
public:
  DownloadModeRoad(ComThread_Process* link, DWORD ownerThreadId, const Reporter& report,
                   const DownloadModeTexts& texts, DownloadModePauses pauses)
      : m_link(link), m_owner(ownerThreadId), m_report(report), m_texts(texts), m_pauses(pauses) {}

  // The AT road. `checks` run on the connected port before the command; false ends the
  // road there (they tell why). The port is closed at the end. True: the command went out.
  bool ThroughAt(const std::wstring& portName, const std::function<bool()>& checks = {});
  // The Diagnostics road. `beforeOpen` runs with the port's COM number before the port
  // is opened; false ends the road there. True: the switch frame went out.
  bool ThroughDiag(const std::wstring& portName, const std::function<bool(int comNumber)>& beforeOpen = {});
  // The COM number of the QDLoader port once it is there, 0 when it did not come.
  int WaitForQdloader();
  // Five seconds, told each second, then the countdown's end.
  void Countdown();

private:
  ComThread_Process* m_link;
  DWORD m_owner;
  const Reporter& m_report;
  const DownloadModeTexts& m_texts;
  const DownloadModePauses m_pauses;
};
