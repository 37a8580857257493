/*
 * Drives a module into download mode over the link object's serial port, then waits for it to come
 * back as a QDLoader port. On the AT road the port is opened, the caller's checks run, a built
 * switch command is sent and the port is closed. On the Diagnostics road an encoded DIAG switch
 * frame is written, with a settle time before closing. Both roads mark the download-mode risk on
 * the reporter before anything is sent, so a stop after that point is reported as possibly leaving
 * the module there. Every text comes from the workflow's own set, and an empty text is not said.
 */
#include "engine/DownloadMode.h"

#include "device/ComThreadProcess.h"
#include "device/PortDiscovery.h"
#include "engine/Countdown.h"
#include "engine/FirehoseSteps.h"
#include "engine/UpdateEngine.h"
#include "platform/core/Clock.h"
#include "platform/diag/DiagFrames.h"

namespace {

constexpr DWORD PORT_PAUSE_MS = 1000;
constexpr DWORD EDL_SEND_LIMIT_MS = 15000;
constexpr DWORD DIAG_SWITCH_SETTLE_MS = 2000;  // the module's time to take the frame before the port closes
// 150 tries with a 200 ms pause each give about 30 seconds of waiting, plus the time each search
// takes.
constexpr int QDLOADER_WAIT_TRIES = 150;
constexpr DWORD QDLOADER_RETRY_PAUSE_MS = 200;
constexpr int COUNTDOWN_SECONDS = 5;

// A zero pause from a workflow's settings is skipped instead of being passed on.
void PauseFor(DWORD ms) {
  if (ms > 0) qm::Pause(ms);
}

}  // namespace

bool DownloadModeRoad::ThroughAt(const std::wstring& portName, const std::function<bool()>& checks) {
  CSerialPort* port = &m_link->m_Port;
  m_report.Say(m_texts.atFindingPort);
  // A name whose COM number cannot be read (0 or below) ends the road before the port is touched.
  const int comNumber = ComNumberFromName(portName);
  if (comNumber <= 0) {
    m_report.Say(m_texts.atPortNumberMissing);
    return false;
  }
  qm::Pause(PORT_PAUSE_MS);
  m_report.Say(m_texts.atConnecting);
  // OpenPort gets a pointer to a local copy, so whatever it writes there leaves m_owner unchanged.
  DWORD owner = m_owner;
  if (OpenPort(comNumber, &owner, port) != 1) {
    m_report.Say(m_texts.atOpenFailed);
    return false;
  }
  qm::Pause(PORT_PAUSE_MS);
  m_report.Say(m_texts.atConnected);
  // The port is open at this point, so a failed check must close it. The checks say their own
  // reason.
  if (checks && !checks()) {
    port->ClosePort();
    return false;
  }
  PauseFor(m_pauses.beforeAtSwitchMs);
  m_report.Say(m_texts.atSwitching);
  char* command = nullptr;
  int length = 0;
  std::string reason;
  if (BuildEdlSwitchCommand(portName, &command, &length, &reason) != 1) {
    m_report.Say(m_texts.edlCommandRefused, reason);
    port->ClosePort();
    return false;
  }
  // From the command on, a stop may leave the module in download mode.
  m_report.AtStake(InDownloadModeNote(""));
  // The reply is not examined. The road counts as switched once the command has been sent.
  m_link->SendExpect(m_report, port, EDL_SEND_LIMIT_MS, command, length, nullptr);
  m_report.Say(m_texts.atSwitched);
  port->ClosePort();
  return true;
}

bool DownloadModeRoad::ThroughDiag(const std::wstring& portName, const std::function<bool(int)>& beforeOpen) {
  CSerialPort* port = &m_link->m_Port;
  m_report.Say(m_texts.diagFindingPort);
  const int comNumber = ComNumberFromName(portName);
  if (comNumber <= 0) {
    m_report.Say(m_texts.diagPortNumberMissing);
    return false;
  }
  // A false result from beforeOpen ends the road without a text of its own, and no port has been
  // opened yet.
  if (beforeOpen && !beforeOpen(comNumber)) return false;
  PauseFor(m_pauses.beforeDiagOpenMs);
  DWORD owner = m_owner;
  if (OpenPort(comNumber, &owner, port) != 1) {
    m_report.Say(m_texts.diagOpenFailed);
    return false;
  }
  m_report.Say(m_texts.diagSwitching);
  m_report.AtStake(InDownloadModeNote(""));
  const qm::diag::Bytes frame = qm::diag::EncodeFrame(qm::diag::DownloadSwitchPacket());
  port->WriteToPort(reinterpret_cast<const char*>(frame.data()), static_cast<int>(frame.size()));
  Sleep(DIAG_SWITCH_SETTLE_MS);
  port->ClosePort();
  qm::Pause(PORT_PAUSE_MS);
  return true;
}

int DownloadModeRoad::WaitForQdloader() {
  m_report.Say(m_texts.qdloaderWaiting);
  int comNumber = 0;
  for (int i = 0; i < QDLOADER_WAIT_TRIES; ++i) {
    // The search stops at its first nonzero result. After the loop, comNumber alone decides, so a
    // search that never yields a positive number counts as missing.
    if (FindQDLoaderPortNumber(&comNumber) != 0) break;
    m_report.Say(m_texts.qdloaderRetry);
    Sleep(QDLOADER_RETRY_PAUSE_MS);
  }
  if (comNumber <= 0) {
    m_report.Say(m_texts.qdloaderMissing);
    return 0;
  }
  m_report.Say(m_texts.qdloaderFound);
  // The download port's time to settle before a loader opens it.
  if (m_pauses.qdloaderSettleMs > 0) Sleep(m_pauses.qdloaderSettleMs);
  return comNumber;
}

// The count is always COUNTDOWN_SECONDS, here five, whatever the workflow.
void DownloadModeRoad::Countdown() {
  CountDownSeconds(m_report, m_texts.countdown, COUNTDOWN_SECONDS);
  m_report.Say(m_texts.countdownDone);
}
