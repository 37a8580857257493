#include "engine/WholePackage.h"

#include "device/AnsiText.h"
#include "device/ComThreadProcess.h"
#include "device/PortDiscovery.h"
#include "device/Messages.h"
#include "device/SharedTypes.h"
#include "device/WorkflowRun.h"
#include "engine/DownloadMode.h"
#include "engine/EngineWorkflows.h"
#include "engine/FirehoseSteps.h"
#include "engine/FirehoseTexts.h"
#include "engine/UpdateEngine.h"
#include "engine/WholePackageTexts.h"
#include "platform/core/Clock.h"
#include "platform/core/Text.h"
#include "platform/core/Threads.h"

#include <memory>

using qm::LeadingNumber;

namespace {

constexpr int READY_LIMIT_S = 60;
constexpr int DIAG_WAIT_TRIES = 900;
constexpr DWORD PORT_RETRY_PAUSE_MS = 200;
constexpr DWORD RETURN_LIMIT_MS = 240000;
constexpr DWORD STEP_PAUSE_MS = 1000;
constexpr DWORD MS_PER_SECOND = 1000;
// How long the window keeps a failure's text up before the run ends.
constexpr DWORD MODEL_FAILURE_SHOWN_MS = 2000;
constexpr DWORD MODEM_VER_FAILURE_SHOWN_MS = 1000;
// A breather between the download and the wait for the module's return.
constexpr DWORD AFTER_DOWNLOAD_PAUSE_MS = 2000;
constexpr DWORD RETURN_POLL_PAUSE_MS = 1000;
// The returned module's time to settle before its port is opened and asked.
constexpr DWORD RETURN_SETTLE_MS = 3000;
constexpr DWORD BEFORE_READY_CHECK_MS = 1000;
// The returned module answers: a breather before the port closes and the run succeeds.
constexpr DWORD BEFORE_SUCCESS_PAUSE_MS = 5000;

constexpr DownloadModePauses kRoadPauses = {
    .beforeAtSwitchMs = STEP_PAUSE_MS, .beforeDiagOpenMs = 2000, .qdloaderSettleMs = 0};

enum class Ending { Success, Failure, Quiet };

// One run of the road; the reporter holds what differs between the two front ends.
class WholePackageRun {
public:
  WholePackageRun(ComThread_Process* link, const WorkflowRun& run)
      : m_link(link), m_report(*run.report), m_ownerThreadId(run.ownerThreadId), m_platform(run.inputs.platform),
        m_portType(run.inputs.portType), m_portName(run.inputs.portName), m_fwFile(run.inputs.fwFile),
        m_choices{.eraseAll = run.inputs.eraseAll, .backupNv = run.inputs.backupNv},
        m_road(link, m_ownerThreadId, m_report, wp_text::Road, kRoadPauses) {}

  // The run's result (the console twin returns it).
  int Run();

private:
  CSerialPort* Port() { return &m_link->m_Port; }
  int Platform(int platform);
  Ending AtRoad();
  Ending DiagRoad();
  // What the roads do on the open AT port and before opening the Diagnostics port.
  bool ModuleMatchesPackage();
  bool BackUpNv(int comNumber);
  // A failure on the way into download mode: told by the road; the console form ends
  // without a banner.
  Ending RoadFailed() const { return m_report.Console() ? Ending::Quiet : Ending::Failure; }
  Ending AfterSwitch(int kind);
  Ending AtReturn();
  Ending DiagReturn();
  // A failure of the road: reported; in the windowed form it ends through the failure
  // ending, in the console form (`quietInConsole`) it ends the run without a banner.
  template <class... Args>
  Ending Fail(bool quietInConsole, const TextRow<Args...>& row, const std::type_identity_t<Args>&... args) {
    m_report.Say(row, args...);
    return quietInConsole && m_report.Console() ? Ending::Quiet : Ending::Failure;
  }
  void ClosePort() { Port()->ClosePort(); }
  void Finish();

  ComThread_Process* m_link;
  const Reporter& m_report;
  const DWORD m_ownerThreadId;
  const int m_platform;
  const int m_portType;
  const std::wstring m_portName;
  const std::wstring m_fwFile;
  const DownloadChoices m_choices;
  DownloadModeRoad m_road;
  std::unique_ptr<CUpdateEngine> m_engine;
  int m_qdlComNumber = 0;
  int m_nvCount = 0;
  int m_nvMethod = 0;
  int m_failureCode = -1;
  int m_result = -1;
};

int WholePackageRun::Run() {
  m_report.Say(wp_text::Start);
  m_failureCode = -1;
  Ending ending = Ending::Failure;
  int rebootKind = 2;
  if (m_platform == PLAT_MTK) {
    m_engine = std::make_unique<CUpdateEngine>();
    m_result = m_engine->RunMtkDownload(m_report, m_fwFile, m_choices.eraseAll);
    ending = m_result == 0 ? Ending::Success : Ending::Failure;
  } else if (m_platform == PLAT_QUALCOMM) {
    m_engine = std::make_unique<CUpdateEngine>();
    m_nvMethod = LeadingNumber(m_engine->m_csNvMethod);
    int kind = ClassifyPortName(m_portName);
    if (kind == PORT_KIND_AT) ending = AtRoad();
    else if (kind == PORT_KIND_DIAG) ending = DiagRoad();
    else if (kind == PORT_KIND_QDLOADER) ending = AfterSwitch(kind);
    else m_report.Say(wp_text::PortKindUnknown);
    // Only the AT road checks that the module came back and answers.
    if (kind == PORT_KIND_AT) rebootKind = 1;
  }
  if (ending == Ending::Success) {
    m_report.Say(wp_text::Succeeded);
    m_report.Progress(100);
    m_report.Result(UM_UPDATE_SUCCEEDED_REBOOT, static_cast<WPARAM>(rebootKind));
  } else if (ending == Ending::Failure) {
    m_report.Say(wp_text::Failed);
    m_report.Result(UM_UPDATE_FAILED_RETRY, 0, static_cast<LPARAM>(m_failureCode));
    if (m_failureCode == WHOLE_PACKAGE_NO_RETURN) m_result = WHOLE_PACKAGE_NO_RETURN;
    else if (m_result == 0) m_result = -1;  // failed after a good download: no success either
  } else if (m_result == 0) {
    m_result = -1;  // a quiet console failure after a good download (module silent) is no success
  }
  Finish();
  return m_result;
}

Ending WholePackageRun::AtRoad() {
  if (!m_road.ThroughAt(m_portName, [this] { return ModuleMatchesPackage(); })) return RoadFailed();
  return AfterSwitch(PORT_KIND_AT);
}

bool WholePackageRun::ModuleMatchesPackage() {
  if (LeadingNumber(m_engine->m_csNvFastFlash) == 0) return true;
  // The window keeps a failure's text up a moment before the run ends.
  auto fail = [this](const TextRow<>& row, DWORD windowPauseMs) {
    m_report.Say(row);
    if (windowPauseMs > 0 && !m_report.Console()) qm::Pause(windowPauseMs);
    return false;
  };
  m_report.Say(wp_text::AtAskingVersion);
  if (m_link->IsModuleReady(m_report, Port(), READY_LIMIT_S) == -1) {
    return fail(wp_text::ModuleSilent, 0);
  }
  qm::Pause(STEP_PAUSE_MS);
  m_report.Say(wp_text::AtModuleAnswered);
  std::string reply;
  if (m_link->Get_Modual_Name(Port(), &reply) == -1) return fail(wp_text::ModelUnknown, MODEL_FAILURE_SHOWN_MS);
  std::string model = ModelTextFromReply(reply);
  std::wstring line;
  if (ReadModemVer(m_fwFile, &line) == 0) return fail(wp_text::ModemVerMissing, MODEM_VER_FAILURE_SHOWN_MS);
  if (qm::ToUpperAscii(WideToAnsi(line)).find(model) == std::string::npos) return fail(wp_text::ModelMismatch, MODEL_FAILURE_SHOWN_MS);
  m_link->Set_SYS_EN(Port());
  m_link->Get_SN_IMEI(Port(), &m_engine->m_csSN, &m_engine->m_csIMEI);
  m_report.Say(wp_text::SnImeiRead, m_engine->m_csSN, m_engine->m_csIMEI);
  return true;
}

Ending WholePackageRun::DiagRoad() {
  if (!m_road.ThroughDiag(m_portName, [this](int comNumber) { return BackUpNv(comNumber); })) return RoadFailed();
  return AfterSwitch(PORT_KIND_DIAG);
}

bool WholePackageRun::BackUpNv(int comNumber) {
  if (m_nvMethod == 1) return true;
  m_report.Say(wp_text::NvListReading);
  std::wstring folder = m_fwFile.substr(0, m_fwFile.find_last_of(L'/') + 1);
  m_engine->LoadNvItemList(folder + L"NVbackup_modem.txt", &m_nvCount);
  if (m_nvCount == 0) {
    // Erasing everything with nothing saved would lose the module's NV for good.
    if (m_choices.eraseAll) {
      m_report.Say(wp_text::NoNvItemToKeep);
      m_report.Say(wp_text::NvBackupFailed);
      return false;
    }
    m_report.Say(wp_text::NoNvItem);
    return true;
  }
  m_report.Say(wp_text::NvBackingUp);
  std::wstring backupPath;
  if (m_engine->QmslBackupNv(m_report, L".", &backupPath, m_nvCount, comNumber, m_choices.eraseAll) == 0) {
    m_report.Say(wp_text::NvBackupFailed);
    return false;
  }
  m_report.Say(wp_text::NvBackedUp);
  // Written back after the download only when the download erases them.
  if (m_choices.eraseAll) m_engine->m_nvItemBackup = backupPath;
  return true;
}

Ending WholePackageRun::AfterSwitch(int kind) {
  m_qdlComNumber = m_road.WaitForQdloader();
  if (m_qdlComNumber <= 0) return Ending::Failure;
  m_road.Countdown();
  m_result = m_engine->WholePackageDownload(m_report, m_fwFile, m_qdlComNumber, m_choices);
  if (m_result != 0) return Ending::Failure;
  qm::Pause(AFTER_DOWNLOAD_PAUSE_MS);
  if (kind == PORT_KIND_AT) {
    // Modules without a write-back still have their NV only in the dumps.
    const Ending ending = AtReturn();
    if (ending != Ending::Success && !m_engine->m_nvErasedNote.empty()) {
      m_report.Say(fh_text::NvErased, m_engine->m_nvErasedNote);
    }
    return ending;
  }
  if (kind == PORT_KIND_DIAG) return DiagReturn();
  return Ending::Success;
}

Ending WholePackageRun::AtReturn() {
  m_report.Say(wp_text::ReturnWaiting);
  qm::WaitDeadline wait(RETURN_LIMIT_MS);
  int found = 0;
  while (FindModulePort(m_portType, &found) != 1) {
    DWORD elapsedMs = 0;
    if (wait.Expired(&elapsedMs)) {
      m_failureCode = WHOLE_PACKAGE_NO_RETURN;
      return Fail(false, wp_text::NoReturn);
    }
    const int seconds = static_cast<int>(elapsedMs / MS_PER_SECOND);
    m_report.Say(wp_text::ReturnWaitingStatus, m_engine->m_csSN, m_engine->m_csIMEI, seconds);
    if (m_choices.backupNv) m_report.Say(wp_text::ReturnWaitingForNvLine, seconds);
    else m_report.Say(wp_text::ReturnWaitingLine, m_engine->m_csSN, m_engine->m_csIMEI, seconds);
    Sleep(RETURN_POLL_PAUSE_MS);
  }
  m_report.Say(wp_text::ReturnFound);
  m_report.Say(wp_text::ReturnConnecting);
  Sleep(RETURN_SETTLE_MS);
  DWORD owner = m_ownerThreadId;
  if (OpenPort(found, &owner, Port()) != 1) return Fail(false, wp_text::ReturnOpenFailed);
  m_report.Say(wp_text::ReturnChecking);
  Sleep(BEFORE_READY_CHECK_MS);
  if (m_link->IsModuleReady(m_report, Port(), READY_LIMIT_S) == -1) {
    Ending e = Fail(true, wp_text::ReturnSilent);
    ClosePort();
    return e;
  }
  qm::Pause(BEFORE_SUCCESS_PAUSE_MS);
  ClosePort();
  return Ending::Success;
}

Ending WholePackageRun::DiagReturn() {
  m_report.Say(wp_text::DiagReturnFinding);
  if (!m_choices.eraseAll || m_nvMethod == 1) return Ending::Success;
  int diagCom = 0;
  for (int i = 0; i < DIAG_WAIT_TRIES; ++i) {
    if (FindDiagnosticsPortNumber(&diagCom) != 0) break;
    Sleep(PORT_RETRY_PAUSE_MS);
  }
  // The erase took the module's NV with it: a run that could not put it back failed. The
  // partitions are at stake too when no write-back ran.
  const std::string& partitionsNote = m_engine->m_nvErasedNote;
  const std::string kept = partitionsNote.empty() ? NvKeptNote(*m_engine, false, false) : partitionsNote;
  m_report.AtStake(kept);
  if (diagCom <= 0 || m_engine->QmslRestoreNv(m_report, m_nvCount, diagCom) == 0) {
    m_report.Say(wp_text::RestoreFailed);
    if (!kept.empty()) m_report.Say(fh_text::NvErased, kept);
    m_result = -1;
    return Ending::Failure;
  }
  return Ending::Success;
}

void WholePackageRun::Finish() {
  m_report.AtStake("");
  m_engine.reset();
  EndWorkflowRun(m_link, MODE_WHOLE_PACKAGE);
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

void WholePackageUpdate(ComThread_Process* link, const WorkflowRun& run) { WholePackageRun(link, run).Run(); }

int WholePackageUpdateForCmdLine(ComThread_Process* link, const WorkflowRun& run) {
  return WholePackageRun(link, run).Run();
}
