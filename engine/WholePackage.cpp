#include "engine/WholePackage.h"

#include "device/AnsiText.h"
#include "device/ComThreadProcess.h"
#include "device/PortDiscovery.h"
#include "device/SharedTypes.h"
#include "engine/UpdateEngine.h"
#include "engine/WholePackageReporter.h"
#include "platform/core/Clock.h"
#include "platform/core/Text.h"
#include "platform/core/Threads.h"

#include <memory>

using qm::LeadingNumber;

namespace {

constexpr int READY_LIMIT = 60;
constexpr DWORD EDL_SEND_LIMIT_MS = 15000;
constexpr int QDLOADER_WAIT_TRIES = 150;
constexpr int DIAG_WAIT_TRIES = 900;
constexpr DWORD PORT_RETRY_PAUSE_MS = 200;
constexpr int COUNTDOWN_SECONDS = 5;
constexpr DWORD RETURN_LIMIT_MS = 240000;
constexpr DWORD STEP_PAUSE_MS = 1000;

// DIAG subsystem dispatch 0x4B, subsystem 0x65, command 1, CRC-16/X.25 0x0F54, flag.
constexpr unsigned char kDiagDownloadSwitchFrame[7] = {0x4B, 0x65, 0x01, 0x00, 0x54, 0x0F, 0x7E};

enum class Ending { Success, Failure, Quiet };

// One run of the road; the reporter holds what differs between the two front ends.
class WholePackageRun {
public:
  WholePackageRun(ComThread_Process* link, const WholePackageReporter& report)
      : m_link(link), m_report(report), m_slot(link->Slot(MODE_WHOLE_PACKAGE)),
        m_portName(link->InputsOf(MODE_WHOLE_PACKAGE).portName),
        m_fwFile(link->InputsOf(MODE_WHOLE_PACKAGE).fwFile) {}

  // The run's result (the console twin returns it).
  int Run();

private:
  CSerialPort* Port() { return &m_link->m_Port; }
  int Platform(int platform);
  Ending AtRoad();
  Ending DiagRoad();
  Ending AfterSwitch(int kind);
  Ending AtReturn();
  Ending DiagReturn();
  // A failure of the road: reported; in the windowed form it ends through the failure
  // ending, in the console form (`quietInConsole`) it ends the run without a banner.
  Ending Fail(WpFailure failure, bool quietInConsole, const std::string& detail = "");
  void ClosePort() { Port()->ClosePort(); }
  void Finish();

  ComThread_Process* m_link;
  const WholePackageReporter& m_report;
  ThreadSlot& m_slot;
  const std::wstring m_portName;
  const std::wstring m_fwFile;
  std::unique_ptr<CUpdateEngine> m_engine;
  int m_comNumber = 0;
  int m_qdlComNumber = 0;
  int m_nvCount = 0;
  int m_nvMethod = 0;
  int m_failureCode = -1;
  int m_result = -1;
};

int WholePackageRun::Run() {
  m_report.Start();
  m_failureCode = -1;
  Ending ending = Ending::Failure;
  int rebootKind = 2;
  if (m_slot.platform == PLAT_MTK) {
    m_engine = std::make_unique<CUpdateEngine>();
    m_result = m_report.Console() ? m_engine->RunMtkDownloadCmdLine(m_slot.hwnd, m_fwFile)
                                  : m_engine->RunMtkDownload(m_slot.hwnd, m_fwFile);
    ending = m_result == 0 ? Ending::Success : Ending::Failure;
  } else if (m_slot.platform == PLAT_QUALCOMM) {
    m_engine = std::make_unique<CUpdateEngine>();
    m_nvMethod = LeadingNumber(m_engine->m_csNvMethod);
    int kind = ClassifyPortName(m_portName);
    if (kind == PORT_KIND_AT) ending = AtRoad();
    else if (kind == PORT_KIND_DIAG) ending = DiagRoad();
    else if (kind == PORT_KIND_QDLOADER) ending = AfterSwitch(kind);
    else m_report.KindUnknown();
    // Only the AT road checks that the module came back and answers.
    if (kind == PORT_KIND_AT) rebootKind = 1;
  }
  if (ending == Ending::Success) {
    m_report.Succeeded(rebootKind);
  } else if (ending == Ending::Failure) {
    m_report.Failed(m_failureCode);
    if (m_failureCode == WHOLE_PACKAGE_NO_RETURN) m_result = WHOLE_PACKAGE_NO_RETURN;
  } else if (m_result == 0) {
    m_result = -1;  // a quiet console failure after a good download (module silent) is no success
  }
  Finish();
  return m_result;
}

Ending WholePackageRun::Fail(WpFailure failure, bool quietInConsole, const std::string& detail) {
  m_report.Failure(failure, detail);
  return quietInConsole && m_report.Console() ? Ending::Quiet : Ending::Failure;
}

Ending WholePackageRun::AtRoad() {
  m_report.Step(WpStep::AtGetPort);
  m_comNumber = ComNumberFromName(m_portName);
  if (m_comNumber <= 0) return Fail(WpFailure::F1, true);
  qm::Pause(STEP_PAUSE_MS);
  m_report.Step(WpStep::AtConnecting);
  DWORD owner = m_slot.threadId;
  if (OpenPort(m_comNumber, &owner, Port()) != 1) return Fail(WpFailure::F2, true);
  qm::Pause(STEP_PAUSE_MS);
  m_report.Step(WpStep::AtConnected);

  if (LeadingNumber(m_engine->m_csNvFastFlash) != 0) {
    m_report.Step(WpStep::AtPrepareVersion);
    if (m_link->IsModuleReady(LOG_TARGET_WHOLE_PACKAGE, Port(), READY_LIMIT) == -1) {
      Ending e = Fail(WpFailure::F3, true);
      ClosePort();
      return e;
    }
    qm::Pause(STEP_PAUSE_MS);
    m_report.Step(WpStep::AtVersionDone);
    std::string reply;
    if (m_link->Get_Modual_Name(Port(), &reply) == -1) {
      Ending e = Fail(WpFailure::F4, true);
      if (!m_report.Console()) qm::Pause(2000);
      ClosePort();
      return e;
    }
    std::string model = ModelTextFromReply(reply);
    std::wstring line;
    if (ReadModemVer(m_fwFile, &line) == 0) {
      Ending e = Fail(WpFailure::F5, true);
      if (!m_report.Console()) qm::Pause(1000);
      ClosePort();
      return e;
    }
    if (qm::ToUpperAscii(WideToAnsi(line)).find(model) == std::string::npos) {
      Ending e = Fail(WpFailure::F6, true);
      if (!m_report.Console()) qm::Pause(2000);
      ClosePort();
      return e;
    }
    m_link->Set_SYS_EN(Port());
    m_link->Get_SN_IMEI(Port(), &m_engine->m_csSN, &m_engine->m_csIMEI);
    m_report.Step(WpStep::AtSnImei, m_engine->m_csSN.c_str(), m_engine->m_csIMEI.c_str());
  }
  qm::Pause(STEP_PAUSE_MS);
  m_report.Step(WpStep::AtPrepareSwitch);
  char* command = nullptr;
  int length = 0;
  std::string reason;
  if (BuildEdlSwitchCommand(m_portName, &command, &length, &reason) != 1) {
    Ending e = Fail(WpFailure::EdlCommand, true, reason);
    ClosePort();
    return e;
  }
  m_link->SendExpect(Port(), EDL_SEND_LIMIT_MS, command, length, nullptr);
  m_report.Step(WpStep::AtSwitched);
  ClosePort();
  return AfterSwitch(PORT_KIND_AT);
}

Ending WholePackageRun::DiagRoad() {
  m_report.Step(WpStep::DiagRetrieving);
  m_comNumber = ComNumberFromName(m_portName);
  if (m_comNumber <= 0) return Fail(WpFailure::F7, true);
  if (m_nvMethod != 1) {
    m_report.Step(WpStep::DiagNvList);
    std::wstring folder = m_fwFile.substr(0, m_fwFile.find_last_of(L'/') + 1);
    m_engine->LoadNvItemList(folder + L"NVbackup_modem.txt", &m_nvCount);
    if (m_nvCount == 0) {
      // Erasing everything with nothing saved would lose the module's NV for good.
      if (g_eraseAll == 1) {
        m_report.Step(WpStep::DiagNoNvItemToKeep);
        return Fail(WpFailure::F8, true);
      }
      m_report.Step(WpStep::DiagNoNvItem);
    } else {
      m_report.Step(WpStep::DiagNvBackup);
      std::wstring backupPath;
      if (m_engine->QmslBackupNv(L".", &backupPath, m_nvCount, m_comNumber) == 0) {
        return Fail(WpFailure::F8, true);
      }
      m_report.Step(WpStep::DiagNvListDone);
    }
  }
  qm::Pause(2000);
  DWORD owner = m_slot.threadId;
  if (OpenPort(m_comNumber, &owner, Port()) != 1) return Fail(WpFailure::F9, true);
  m_report.Step(WpStep::DiagPrepareSwitch);
  Port()->WriteToPort(reinterpret_cast<const char*>(kDiagDownloadSwitchFrame), sizeof kDiagDownloadSwitchFrame);
  Sleep(2000);  // the module's time to take the frame before the port closes
  ClosePort();
  qm::Pause(1000);
  return AfterSwitch(PORT_KIND_DIAG);
}

Ending WholePackageRun::AfterSwitch(int kind) {
  m_report.Step(WpStep::QdlSwitching);
  for (int i = 0; i < QDLOADER_WAIT_TRIES; ++i) {
    if (FindQDLoaderPortNumber(&m_qdlComNumber) != 0) break;
    m_report.QdlRetry();
    Sleep(PORT_RETRY_PAUSE_MS);
  }
  if (m_qdlComNumber <= 0) return Fail(WpFailure::F10, false);
  m_report.Step(WpStep::QdlSwitched);
  for (int second = COUNTDOWN_SECONDS; second >= 1; --second) {
    m_report.Step(WpStep::Countdown, second);
    qm::Pause(1000);
  }
  m_report.Step(WpStep::UpdateStart);
  m_result = m_report.Console() ? m_engine->WholePackageDownloadCmdLine(m_slot.hwnd, m_fwFile, m_qdlComNumber)
                                : m_engine->WholePackageDownloadGui(m_slot.hwnd, m_fwFile, m_qdlComNumber);
  if (m_result != 0) return Ending::Failure;
  qm::Pause(2000);
  if (kind == PORT_KIND_AT) return AtReturn();
  if (kind == PORT_KIND_DIAG) return DiagReturn();
  return Ending::Success;
}

Ending WholePackageRun::AtReturn() {
  m_report.Step(WpStep::ReturnPrepare);
  DWORD start = GetTickCount();
  int found = 0;
  while (FindModulePort(&found) != 1) {
    DWORD now = GetTickCount();
    if (now < start) {
      start = now;  // the tick count wrapped
    } else if (now - start > RETURN_LIMIT_MS) {
      m_failureCode = WHOLE_PACKAGE_NO_RETURN;
      return Fail(WpFailure::F11, false);
    }
    m_report.WaitingForReturn(m_engine->m_csSN, m_engine->m_csIMEI, static_cast<int>((now - start) / 1000), g_backupNv);
    Sleep(1000);
  }
  m_report.Step(WpStep::ReturnFound);
  m_report.Step(WpStep::ReturnConnecting);
  Sleep(3000);  // the returned module's time to settle before its port is opened and asked
  DWORD owner = m_slot.threadId;
  if (OpenPort(found, &owner, Port()) != 1) return Fail(WpFailure::F12, false);
  m_report.Step(WpStep::ReturnReady);
  Sleep(1000);
  if (m_link->IsModuleReady(LOG_TARGET_WHOLE_PACKAGE, Port(), READY_LIMIT) == -1) {
    Ending e = Fail(WpFailure::F13, true);
    ClosePort();
    return e;
  }
  qm::Pause(5000);
  ClosePort();
  return Ending::Success;
}

Ending WholePackageRun::DiagReturn() {
  m_report.Step(WpStep::DiagFindPort);
  if (g_eraseAll != 1 || m_nvMethod == 1) return Ending::Success;
  int diagCom = 0;
  for (int i = 0; i < DIAG_WAIT_TRIES; ++i) {
    if (FindDiagnosticsPortNumber(&diagCom) != 0) break;
    Sleep(PORT_RETRY_PAUSE_MS);
  }
  // The erase took the module's NV with it: a run that could not put it back failed.
  if (diagCom <= 0 || m_engine->QmslRestoreNv(m_nvCount, diagCom) == 0) {
    m_report.RestoreFailed();
    m_result = -1;
    return Ending::Failure;
  }
  return Ending::Success;
}

void WholePackageRun::Finish() {
  // Replies that arrived after the last wait would be lost with the thread's queue.
  MSG msg;
  while (PeekMessage(&msg, nullptr, WM_COMM_ERR_DETECTED, WM_COMM_RXTEXT, PM_REMOVE)) {
    FreeCommMessage(msg.message, msg.wParam, msg.lParam);
  }
  m_engine.reset();
  // Last: a free slot tells the front end that the run is over. The inputs stay as the
  // front end wrote them: the run worked on its own copies.
  m_link->ClearSlot(MODE_WHOLE_PACKAGE);
}

}  // namespace

std::string ModelTextFromReply(const std::string& reply) {
  std::size_t colon = reply.find(':');
  std::string text = colon == std::string::npos ? reply : reply.substr(colon);
  std::size_t comma = text.find(',');
  text = comma == std::string::npos ? "" : text.substr(0, comma);
  std::size_t open = text.find('"');
  std::size_t close = open == std::string::npos ? std::string::npos : text.find('"', open + 1);
  if (close == std::string::npos) return "";
  return qm::ToUpperAscii(text.substr(open + 1, close - open - 1));
}

void WholePackageUpdate(ComThread_Process* link) {
  const ThreadSlot& slot = link->Slot(MODE_WHOLE_PACKAGE);
  WholePackageReporter report(slot.hwnd, false);
  WholePackageRun(link, report).Run();
}

int WholePackageUpdateForCmdLine(ComThread_Process* link, int platform, DWORD ownerThreadId,
                                 const std::wstring& portName, const std::wstring& firmwareFile, void* threadHandle,
                                 HWND hwnd) {
  ThreadSlot& slot = link->Slot(MODE_WHOLE_PACKAGE);
  slot.threadId = ownerThreadId;
  slot.hThread = reinterpret_cast<std::uintptr_t>(threadHandle);
  slot.hwnd = nullptr;
  slot.platform = platform;
  link->m_csPortName = portName;
  link->m_csFwFile = firmwareFile;
  WholePackageReporter report(hwnd, true);
  return WholePackageRun(link, report).Run();
}
