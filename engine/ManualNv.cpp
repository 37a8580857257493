/*
 * Runs the window's three manual modes, NV backup, NV restore and Sahara reset, as one ManualRun
 * each. A run announces its mode and checks a restore's dump or a backup's NV settings before the
 * module is touched. It then brings the module into download mode through the chosen port and
 * counts down. Next it runs the engine sequence for the mode, says success or failure, and ends
 * the workflow run. Each mode's texts are one ModeTexts table chosen by mode. SaharaReset runs
 * three loader steps in order: reset, long handshake and restart.
 */
#include "engine/ManualNv.h"

#include "device/ComThreadProcess.h"
#include "device/PortDiscovery.h"
#include "device/Reporter.h"
#include "device/SharedTypes.h"
#include "device/WorkflowRun.h"
#include "engine/DownloadMode.h"
#include "engine/EngineWorkflows.h"
#include "engine/LoaderCommands.h"
#include "engine/NvFirehose.h"
#include "engine/NvXml.h"
#include "engine/PackageNvRows.h"
#include "engine/UpdateEngine.h"
#include "platform/core/Clock.h"
#include "platform/core/Dialogs.h"
#include "platform/core/Paths.h"
#include "platform/core/Text.h"
#include "platform/core/Threads.h"
#include "platform/core/Window.h"

#include <algorithm>
#include <memory>
#include <string>

namespace {

// What a manual mode says. Each row: a status line, a log line, or both.
constexpr TextRow<> Shown(qm::TextForm<> status) { return {{{status, TO_STATUS, 0}}}; }
// These helpers send one text to the status line, the log, or both, with nothing for the console.
constexpr TextRow<> Logged(qm::TextForm<> line) { return {{{line, TO_LOG, 0}}}; }
constexpr TextRow<> ShownAndLogged(qm::TextForm<> status, qm::TextForm<> line) {
  return {{{status, TO_STATUS, 0}, {line, TO_LOG, 0}}};
}

#define MANUAL_STARS "************************************************"
// The title sits between two star lines, all three in the log.
constexpr TextRow<> Banner(qm::TextForm<> title) { return {{{MANUAL_STARS, TO_LOG, 0}, {title, TO_LOG, 0}, {MANUAL_STARS, TO_LOG, 0}}}; }
#undef MANUAL_STARS
// The end of a run: a banner in the log, the result on the status line.
constexpr TextRow<> Ending(qm::TextForm<> banner, qm::TextForm<> status) {
  return {{{banner, TO_LOG, 0}, {status, TO_STATUS, 0}}};
}

// start opens the run; road holds the download-mode switch texts; succeeded or failed closes the
// run.
struct ModeTexts {
  TextRow<> start;
  DownloadModeTexts road;
  TextRow<> succeeded;
  TextRow<> failed;
};

// Modes 3 and 4 come in from the Diagnostics or QDLoader port.
constexpr DownloadModeTexts NvRoad(qm::TextForm<> switched, qm::TextForm<int> countdown, qm::TextForm<> starts) {
  // Only the Diagnostics and QDLoader texts are filled, because backup and restore never switch
  // from an AT port (InDownloadMode refuses AT for them).
  return {
      .diagFindingPort = Shown("Retrieving port..."),
      .diagPortNumberMissing = Logged("Retrieve port failed！"),
      .diagOpenFailed = Logged("Connect_Po Failed！"),
      .diagSwitching = Shown("Prepare to switch to QDLoader port..."),
      .qdloaderWaiting = Shown("Switching, please wait a moment..."),
      .qdloaderMissing = Shown("Switch fail! Please check the port..."),
      .qdloaderFound = Shown(switched),
      .countdown = {{{countdown, TO_STATUS, 0}}},
      .countdownDone = Shown(starts),
  };
}

constexpr ModeTexts kBackupTexts = {
    Banner("************* WholePackageUpdate 3 *************"),
    NvRoad("Switch success! Prepare to backup NV files...", "[Countdown] : %d (s) to backup NV files, please wait...",
           "Start to backup NV files, please wait..."),
    Ending("************ WholePackageUpdate 3 SUCCEED ************", "Manual backup NV success!!!"),
    Ending("************ WholePackageUpdate 3 FAILED ************", "Manual backup NV fail!!!"),
};

constexpr ModeTexts kRestoreTexts = {
    Banner("************* WholePackageUpdate 4 *************"),
    NvRoad("Switch success! Prepare to restore NV files...", "[Countdown] : %d (s) to restore NV files, please wait...",
           "Start to restore NV files, please wait..."),
    Ending("************ WholePackageUpdate 4 SUCCEED ************", "Manual restore NV success!!!"),
    Ending("************ WholePackageUpdate 4 FAILED ************", MANUAL_RESTORE_FAILED_TEXT),
};

// This is the only table with AT texts, because the Sahara reset is the only mode that may switch
// from an AT port.
constexpr ModeTexts kSaharaTexts = {
    Banner("************* WholePackageUpdate 5 *************"),
    {
        .atFindingPort = Shown("[SAHARA RESET]: Waiting, check and get AT port informations..."),
        .atPortNumberMissing = Shown("[SAHARA RESET]: Get COM port fail..."),
        .atConnecting = Shown("[SAHARA RESET]: Waiting, connecting the AT port..."),
        .atOpenFailed = Shown("[SAHARA RESET]: Connect AT port fail..."),
        .atConnected = Shown("[SAHARA RESET]: Waiting, connect AT port success..."),
        .atSwitching =
            ShownAndLogged("[SAHARA RESET]: Waiting, preparing to switch port(AT port -> QDLoad port)...",
                           "[SAHARA RESET]: +++++Waiting, preparing to switch port(AT port -> QDLoad port)...+++++"),
        .edlCommandRefused = {{{"[SAHARA RESET]: %s", TO_STATUS | TO_LOG, 0}}},
        .atSwitched = ShownAndLogged("[SAHARA RESET]: Switch normal port to flash port success!",
                                     "[SAHARA RESET]: +++++Switch normal port to flash port: SUCCESS!!!+++++"),
        .diagFindingPort = Shown("[SAHARA RESET]: Retrieving port..."),
        .diagPortNumberMissing = Logged("[SAHARA RESET]: Retrieve port failed！"),
        .diagOpenFailed = Logged("[SAHARA RESET]: Connect_Po Failed！"),
        .diagSwitching = Shown("[SAHARA RESET]: Prepare to switch to QDLoader port..."),
        .qdloaderWaiting = Shown("[SAHARA RESET]: Switching, please wait a moment..."),
        .qdloaderMissing = Shown("[SAHARA RESET]: Switch fail! Please check the port..."),
        .qdloaderFound = Shown("[SAHARA RESET]: Switch success! Prepare to execute SAHARA reset operation..."),
        .countdown = {{{"[Countdown] : %d (s) to execute SAHARA reset operation, please wait...", TO_STATUS, 0}}},
        .countdownDone = Shown("Start to execute SAHARA reset operation, please wait..."),
    },
    Ending("************ WholePackageUpdate5 SUCCEED  ************", "[SAHARA RESET]: Reset success!!!"),
    Ending("************ WholePackageUpdate5 FAILED  ************",
           "[SAHARA RESET]: Reset fail!!! Please check module or restart module!"),
};

// Said before the failure texts of a backup or restore that failed while the module may
// still be in download mode.
constexpr TextRow<> kMayBeInDownloadMode = {
    {{"The module may be in download mode: the Sahara reset, or an update through its QDLoader port, brings it back",
      TO_OUTPUT | TO_LOG, 0}}};
// The NV settings of a backup that name no row of the package's list; the output view
// keeps it once the status line moves on.
constexpr TextRow<std::string_view, std::string_view> kSettingsWithoutRow = {
    {{"[NV BACKUP]: Not backed up, no row of %s matches: %s", TO_STATUS | TO_LOG | TO_OUTPUT, 0}}};

// Any mode other than backup or restore gets the Sahara texts.
const ModeTexts& TextsOf(int mode) {
  if (mode == MODE_NV_BACKUP) return kBackupTexts;
  if (mode == MODE_NV_RESTORE) return kRestoreTexts;
  return kSaharaTexts;
}

// Modes 3 and 4 give the module a moment on its QDLoader port; the reset waits on the
// Diagnostics port instead.
constexpr DownloadModePauses kNvPauses = {.beforeAtSwitchMs = 0, .beforeDiagOpenMs = 0, .qdloaderSettleMs = 1000};
// Backup and restore wait 1000 ms after the QDLoader port appears; the reset waits 1000 ms before
// opening the Diagnostics port instead.
constexpr DownloadModePauses kSaharaPauses = {.beforeAtSwitchMs = 0, .beforeDiagOpenMs = 1000, .qdloaderSettleMs = 0};

// One run of a manual mode, on the copies of its inputs.
class ManualRun {
public:
  // m_road takes m_report and m_texts.road, which are declared and therefore initialized before
  // it; reordering the fields would hand it unbound references.
  ManualRun(ComThread_Process* link, int mode, const WorkflowRun& run)
      : m_link(link), m_mode(mode), m_texts(TextsOf(mode)), m_portName(run.inputs.portName),
        m_fwFile(run.inputs.fwFile), m_nvFile(run.inputs.nvFile), m_report(*run.report),
        m_road(link, run.ownerThreadId, m_report, m_texts.road, Sahara() ? kSaharaPauses : kNvPauses) {}

  int Run();

private:
  bool Sahara() const { return m_mode == MODE_SAHARA_RESET; }
  bool DumpFits() const;
  bool BackupGoesOn(int* result) const;
  bool InDownloadMode();
  int EngineSequence();
  void Finish();

  // This link is passed to EndWorkflowRun when the run finishes.
  ComThread_Process* m_link;
  const int m_mode;
  const ModeTexts& m_texts;
  const std::wstring m_portName;
  const std::wstring m_fwFile;
  const std::wstring m_nvFile;
  const Reporter& m_report;
  DownloadModeRoad m_road;
  // The engine is made at the start of Run and destroyed in Finish.
  std::unique_ptr<CUpdateEngine> m_engine;
  // This is the QDLoader COM number found by InDownloadMode; it stays 0 until then.
  int m_qdlComNumber = 0;
};

int ManualRun::Run() {
  m_report.Say(m_texts.start);
  // -1 remains the result when a check or the switch fails; only a backup declined at its question
  // turns it into DL_OK.
  int result = -1;
  // The engine must exist before the checks, since both read NvReserve from it.
  m_engine = std::make_unique<CUpdateEngine>();
  // Short-circuit order: the dump check and the backup question come first, so neither touches the
  // module; only InDownloadMode switches it.
  if (DumpFits() && BackupGoesOn(&result) && InDownloadMode()) {
    m_road.Countdown();
    result = EngineSequence();
    // Only a reset that succeeded brings the module back.
    if (result != DL_OK && !Sahara()) m_report.Say(kMayBeInDownloadMode);
  }
  m_report.Say(result == DL_OK ? m_texts.succeeded : m_texts.failed);
  Finish();
  return result;
}

// A restore checks its dump before the module is touched.
bool ManualRun::DumpFits() const {
  if (m_mode != MODE_NV_RESTORE) return true;
  // The restore goes on only when CheckRestoreDump returns 1.
  return CheckRestoreDump(m_report, MakeNvFirehosePaths(m_report, m_fwFile, 0).rawprogramPath, m_nvFile,
                          m_engine->NvReserve()) == 1;
}

// A backup without any NV setting asks before the module is touched whether to go on;
// No ends the run as a success (*result). One whose settings find only some rows names
// the others.
bool ManualRun::BackupGoesOn(int* result) const {
  if (m_mode != MODE_NV_BACKUP) return true;
  const std::vector<std::wstring> settings = m_engine->NvReserve();
  // All settings empty, including no settings at all (all_of on an empty range is true), leads to
  // the question.
  if (std::all_of(settings.begin(), settings.end(), [](const std::wstring& s) { return s.empty(); })) {
    // Any answer other than No goes on with the backup.
    if (m_report.Ask(NV_NO_SECTIONS_QUESTION, NV_NO_SECTIONS_CAPTION, MB_YESNO) != IDNO) return true;
    *result = DL_OK;
    return false;
  }
  // The package's NV row list is read from the firmware file's folder.
  const PackageNvRows package = MatchPackageNvRows(qm::DirName(qm::WideToUtf8(m_fwFile)), settings);
  // Unmatched settings are only named; the backup still goes on.
  if (package.loaded && !package.unmatched.empty()) {
    m_report.Say(kSettingsWithoutRow, package.list, NamedSettings(package.unmatched, settings));
  }
  return true;
}

bool ManualRun::InDownloadMode() {
  switch (ClassifyPortName(m_portName)) {
    case PORT_KIND_DIAG:
      if (!m_road.ThroughDiag(m_portName)) {
        // Modes 3 and 4 ask the window to let the user choose again: the port is unusable.
        if (!Sahara()) m_report.Result(UM_UPDATE_FAILED_RETRY);
        return false;
      }
      break;
    case PORT_KIND_AT:
      // An AT port serves only the Sahara reset; backup and restore fail on it without a retry
      // request.
      if (!Sahara() || !m_road.ThroughAt(m_portName)) return false;
      break;
    // A module already in download mode still waits for its QDLoader port to learn the COM number.
    case PORT_KIND_QDLOADER: break;
    default: return false;
  }
  // A COM number above 0 means the port was found.
  m_qdlComNumber = m_road.WaitForQdloader();
  return m_qdlComNumber > 0;
}

int ManualRun::EngineSequence() {
  if (m_mode == MODE_NV_BACKUP) return m_engine->NvBackupFirehose(m_report, m_fwFile, m_qdlComNumber);
  if (m_mode == MODE_NV_RESTORE) return m_engine->NvRestoreFirehose(m_report, m_fwFile, m_nvFile, m_qdlComNumber);
  return m_engine->SaharaReset(m_report, m_qdlComNumber, m_fwFile);
}

void ManualRun::Finish() {
  // The engine is destroyed before the workflow run is ended.
  m_engine.reset();
  EndWorkflowRun(m_link, m_mode);
}

// SaharaReset checks for its loaders through this reference to qm::FileExists.
bool (&Exists)(const std::wstring&) = qm::FileExists;

// A Sahara step's failure: logged with its line end, posted without it.
int SaharaFailure(const Reporter& report, const std::string& text, int code) {
  // The text goes to both the log and the status line, and the caller's code is returned
  // unchanged.
  report.Send(text, TO_LOG | TO_STATUS);
  return code;
}

}  // namespace

// The ManualRun is a temporary that lives only for this call.
int RunManualWorkflow(ComThread_Process* link, int mode, const WorkflowRun& run) {
  return ManualRun(link, mode, run).Run();
}

// The three entry points discard the mode's result.
void WholePackageUpdate3(ComThread_Process* link, const WorkflowRun& run) {
  RunManualWorkflow(link, MODE_NV_BACKUP, run);
}
void WholePackageUpdate4(ComThread_Process* link, const WorkflowRun& run) {
  RunManualWorkflow(link, MODE_NV_RESTORE, run);
}
void WholePackageUpdate5(ComThread_Process* link, const WorkflowRun& run) {
  RunManualWorkflow(link, MODE_SAHARA_RESET, run);
}

int CUpdateEngine::SaharaReset(const Reporter& report, int comNumber, std::wstring programmerPath) {
  // All three steps address the module by the device node of its QDLoader COM port.
  const std::wstring port = LoaderPortPath(comNumber);
  report.Status("[SAHARA]: Check the associated file. Please waiting!!!");
  const std::wstring protocolServer = QualcommLoaderPath(PROTOCOL_SERVER_EXE);
  const std::wstring binLoader = QualcommLoaderPath(BIN_LOADER_EXE);
  // A missing loader is only reported; its step then fails to start, RunToolAndWatch returns 0,
  // and the run fails there.
  if (!Exists(protocolServer)) {
    report.Log("[info] Sahara->ProtocolServer.exe file not exist!\n");
    report.Status("[SAHARA]: Error->ProtocolServer.exe file not exist!");
  }
  if (!Exists(binLoader)) {
    report.Log("[info] Sahara->BinLoader.exe file not exist!\n");
    report.Status("[SAHARA]: Error->BinLoader.exe file not exist!");
  }
  report.Status("[SAHARA]: Execute SAHARA resetting... Please waiting!!!");
  // RunToolAndWatch returns 0 on failure, so each step stops the sequence with its own code.
  if (!RunToolAndWatch(report, SaharaResetCommand(protocolServer, port), TOOL_STEP_SAHARA)) {
    return SaharaFailure(report, "[SAHARA]: Error->SAHARA reset fail! Please check module or retry!", DL_ERR_SAHARA);
  }
  // A two-second countdown separates each pair of loader steps.
  Countdown2s(report);
  report.Status("[SAHARA]: SAHARA reset success!!! Prepare to execute SAHARA handshake!!!");
  // The handshake after a reset always takes the long form, whatever MODULE says.
  if (!RunToolAndWatch(report, LongHandshakeCommand(protocolServer, port, programmerPath), TOOL_STEP_SAHARA)) {
    return SaharaFailure(report, "[SAHARA]: Error->SAHARA handshake fail! Please check module or retry!", DL_ERR_SAHARA);
  }
  report.Status("[SAHARA]: SAHARA handshake success!!! Prepare to restart module!!!");
  Countdown2s(report);
  // Only the restart uses BinLoader, and its failure gives DL_ERR_RESET rather than DL_ERR_SAHARA.
  if (!RunToolAndWatch(report, ShortResetCommand(binLoader, port), TOOL_STEP_RESET)) {
    return SaharaFailure(report, "[SAHARA]: Error->Restart module fail! Please manual restart the module!", DL_ERR_RESET);
  }
  report.Status("[SAHARA]: Module restarting, please waiting!!!");
  return DL_OK;
}
