// What the whole-package update tells, in its windowed and its console form.
#pragma once
#include "platform/core/Types.h"

#include <string>

// Places where the workflow reports a step; each has a status line (windowed), an
// optional log line (windowed) and a console line. Texts may carry printf fields.
enum class WpStep {
  AtGetPort, AtConnecting, AtConnected, AtPrepareVersion, AtVersionDone, AtSnImei, AtPrepareSwitch,
  AtSwitched, DiagRetrieving, DiagNvList, DiagNoNvItem, DiagNoNvItemToKeep, DiagNvBackup, DiagNvListDone,
  DiagPrepareSwitch, QdlSwitching,
  QdlSwitched, Countdown, UpdateStart, ReturnPrepare, ReturnFound, ReturnConnecting, ReturnReady, DiagFindPort,
};

// The failures of the road, F1 to F13, and the refused download-mode command.
enum class WpFailure { F1 = 1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12, F13, EdlCommand };

class WholePackageReporter {
public:
  WholePackageReporter(HWND hwnd, bool console) : m_hwnd(hwnd), m_console(console) {}
  bool Console() const { return m_console; }

  void Start() const;
  void Step(WpStep step, ...) const;
  // A failure's status, log line and message box (windowed) or its error line (console).
  // `detail` replaces the text of a failure that has none of its own.
  void Failure(WpFailure failure, const std::string& detail = "") const;
  void QdlRetry() const;
  void WaitingForReturn(const std::string& sn, const std::string& imei, int seconds, int backupNv) const;
  void KindUnknown() const;
  void RestoreFailed() const;
  void Succeeded(int rebootKind) const;
  void Failed(int code) const;

private:
  HWND m_hwnd;
  bool m_console;
};
