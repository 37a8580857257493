#include "engine/ManualNv.h"

#include "device/ComThreadProcess.h"
#include "device/PortDiscovery.h"
#include "device/SharedTypes.h"
#include "engine/LoaderCommands.h"
#include "engine/LoaderRunner.h"
#include "engine/UpdateEngine.h"
#include "platform/core/Clock.h"
#include "platform/core/Paths.h"
#include "platform/core/Text.h"
#include "platform/core/Threads.h"
#include "platform/core/Window.h"
#include "platform/diag/DiagFrames.h"

#include <memory>
#include <string>

namespace {

constexpr int QDLOADER_WAIT_TRIES = 150;
constexpr DWORD QDLOADER_RETRY_PAUSE_MS = 200;
constexpr int COUNTDOWN_SECONDS = 5;
constexpr DWORD EDL_SEND_LIMIT_MS = 15000;
const std::string kStars(48, '*');

// The texts of the way into download mode: modes 3 and 4 share them, mode 5 has its
// prefix.
struct PortTexts {
  const char* retrieving;
  const char* comNumberFailed;  // logged
  const char* openFailed;       // logged
  const char* switchToQdloader;
  const char* switching;
  const char* switchFailed;
};

constexpr PortTexts kNvPortTexts = {
    "Retrieving port...",
    "Retrieve port failed！",
    "Connect_Po Failed！",
    "Prepare to switch to QDLoader port...",
    "Switching, please wait a moment...",
    "Switch fail! Please check the port...",
};

constexpr PortTexts kSaharaPortTexts = {
    "[SAHARA RESET]: Retrieving port...",
    "[SAHARA RESET]: Retrieve port failed！",
    "[SAHARA RESET]: Connect_Po Failed！",
    "[SAHARA RESET]: Prepare to switch to QDLoader port...",
    "[SAHARA RESET]: Switching, please wait a moment...",
    "[SAHARA RESET]: Switch fail! Please check the port...",
};

// The texts of each mode.
struct ModeTexts {
  const char* startBanner;
  const PortTexts& port;
  const char* switchSuccess;
  const char* countdown;  // with the number of seconds
  const char* start;
  const char* successBanner;
  const char* success;
  const char* failureBanner;
  const char* failure;
};

constexpr ModeTexts kBackupTexts = {
    "************* WholePackageUpdate 3 *************",
    kNvPortTexts,
    "Switch success! Prepare to backup NV files...",
    "[Countdown] : %d (s) to backup NV files, please wait...",
    "Start to backup NV files, please wait...",
    "************ WholePackageUpdate 3 SUCCEED ************",
    "Manual backup NV success!!!",
    "************ WholePackageUpdate 3 FAILED ************",
    "Manual backup NV fail!!!",
};

constexpr ModeTexts kRestoreTexts = {
    "************* WholePackageUpdate 4 *************",
    kNvPortTexts,
    "Switch success! Prepare to restore NV files...",
    "[Countdown] : %d (s) to restore NV files, please wait...",
    "Start to restore NV files, please wait...",
    "************ WholePackageUpdate 4 SUCCEED ************",
    "Manual restore NV success!!!",
    "************ WholePackageUpdate 4 FAILED ************",
    MANUAL_RESTORE_FAILED_TEXT,
};

constexpr ModeTexts kSaharaTexts = {
    "************* WholePackageUpdate 5 *************",
    kSaharaPortTexts,
    "[SAHARA RESET]: Switch success! Prepare to execute SAHARA reset operation...",
    "[Countdown] : %d (s) to execute SAHARA reset operation, please wait...",
    "Start to execute SAHARA reset operation, please wait...",
    "************ WholePackageUpdate5 SUCCEED  ************",
    "[SAHARA RESET]: Reset success!!!",
    "************ WholePackageUpdate5 FAILED  ************",
    "[SAHARA RESET]: Reset fail!!! Please check module or restart module!",
};

const ModeTexts& TextsOf(int mode) {
  if (mode == MODE_NV_BACKUP) return kBackupTexts;
  if (mode == MODE_NV_RESTORE) return kRestoreTexts;
  return kSaharaTexts;
}

// One run of a manual mode, on the copies of its inputs.
class ManualRun {
public:
  ManualRun(ComThread_Process* link, int mode)
      : m_link(link), m_mode(mode), m_texts(TextsOf(mode)), m_slot(link->Slot(mode)),
        m_portName(link->InputsOf(mode).portName), m_fwFile(link->InputsOf(mode).fwFile),
        m_nvFile(link->InputsOf(mode).nvFile) {}

  int Run();

private:
  bool Sahara() const { return m_mode == MODE_SAHARA_RESET; }
  void Status(const std::string& text) const { PostText(m_slot.hwnd, text); }
  CSerialPort* Port() { return &m_link->m_Port; }
  bool DiagRoad();
  bool AtRoad();
  bool WaitForQdloader();
  void Countdown();
  int EngineSequence();
  void Finish();

  ComThread_Process* m_link;
  const int m_mode;
  const ModeTexts& m_texts;
  const ThreadSlot m_slot;
  const std::wstring m_portName;
  const std::wstring m_fwFile;
  const std::wstring m_nvFile;
  std::unique_ptr<CUpdateEngine> m_engine;
  int m_qdlComNumber = 0;
};

int ManualRun::Run() {
  LogWholePk(kStars);
  LogWholePk(m_texts.startBanner);
  LogWholePk(kStars);
  int result = -1;
  m_engine = std::make_unique<CUpdateEngine>();

  bool inDownloadMode = false;
  switch (ClassifyPortName(m_portName)) {
    case PORT_KIND_DIAG: inDownloadMode = DiagRoad() && WaitForQdloader(); break;
    case PORT_KIND_AT: inDownloadMode = Sahara() && AtRoad() && WaitForQdloader(); break;
    case PORT_KIND_QDLOADER: inDownloadMode = WaitForQdloader(); break;
    default: break;
  }
  if (inDownloadMode) {
    Countdown();
    result = EngineSequence();
  }
  if (result == DL_OK) {
    LogWholePk(m_texts.successBanner);
    Status(m_texts.success);
  } else {
    LogWholePk(m_texts.failureBanner);
    Status(m_texts.failure);
  }
  Finish();
  return result;
}

bool ManualRun::DiagRoad() {
  Status(m_texts.port.retrieving);
  const int comNumber = ComNumberFromName(m_portName);
  // Modes 3 and 4 ask the window to let the user choose again when the port is unusable.
  auto unusable = [this](const char* line) {
    LogWholePk(line);
    if (!Sahara()) PostMessage(m_slot.hwnd, UM_UPDATE_FAILED_RETRY, 0, 0);
    return false;
  };
  if (comNumber <= 0) return unusable(m_texts.port.comNumberFailed);
  if (Sahara()) qm::Pause(1000);
  DWORD owner = m_slot.threadId;
  if (OpenPort(comNumber, &owner, Port()) != 1) return unusable(m_texts.port.openFailed);
  Status(m_texts.port.switchToQdloader);
  const qm::diag::Bytes frame = qm::diag::EncodeFrame(qm::diag::DownloadSwitchPacket());
  Port()->WriteToPort(reinterpret_cast<const char*>(frame.data()), static_cast<int>(frame.size()));
  Sleep(2000);  // the module's time to take the frame before the port closes
  Port()->ClosePort();
  qm::Pause(1000);
  return true;
}

bool ManualRun::AtRoad() {
  Status("[SAHARA RESET]: Waiting, check and get AT port informations...");
  const int comNumber = ComNumberFromName(m_portName);
  if (comNumber <= 0) {
    Status("[SAHARA RESET]: Get COM port fail...");
    return false;
  }
  qm::Pause(1000);
  Status("[SAHARA RESET]: Waiting, connecting the AT port...");
  DWORD owner = m_slot.threadId;
  if (OpenPort(comNumber, &owner, Port()) != 1) {
    Status("[SAHARA RESET]: Connect AT port fail...");
    return false;
  }
  qm::Pause(1000);
  Status("[SAHARA RESET]: Waiting, connect AT port success...");
  Status("[SAHARA RESET]: Waiting, preparing to switch port(AT port -> QDLoad port)...");
  LogWholePk("[SAHARA RESET]: +++++Waiting, preparing to switch port(AT port -> QDLoad port)...+++++");
  char* command = nullptr;
  int length = 0;
  std::string reason;
  if (BuildEdlSwitchCommand(m_portName, &command, &length, &reason) != 1) {
    LogWholePk("[SAHARA RESET]: " + reason);
    Status("[SAHARA RESET]: " + reason);
    Port()->ClosePort();
    return false;
  }
  m_link->SendExpect(Port(), EDL_SEND_LIMIT_MS, command, length, nullptr);
  Status("[SAHARA RESET]: Switch normal port to flash port success!");
  LogWholePk("[SAHARA RESET]: +++++Switch normal port to flash port: SUCCESS!!!+++++");
  Port()->ClosePort();
  return true;
}

bool ManualRun::WaitForQdloader() {
  Status(m_texts.port.switching);
  m_qdlComNumber = 0;
  for (int i = 0; i < QDLOADER_WAIT_TRIES; ++i) {
    if (FindQDLoaderPortNumber(&m_qdlComNumber) != 0) break;
    Sleep(QDLOADER_RETRY_PAUSE_MS);
  }
  if (m_qdlComNumber <= 0) {
    Status(m_texts.port.switchFailed);
    return false;
  }
  Status(m_texts.switchSuccess);
  if (!Sahara()) Sleep(1000);  // the download port's time to settle before a loader opens it
  return true;
}

void ManualRun::Countdown() {
  for (int second = COUNTDOWN_SECONDS; second >= 1; --second) {
    Status(qm::FormatCut(256, m_texts.countdown, second));
    qm::Pause(1000);
  }
  Status(m_texts.start);
}

int ManualRun::EngineSequence() {
  if (m_mode == MODE_NV_BACKUP) return m_engine->NvBackupFirehose(m_slot.hwnd, m_fwFile, m_qdlComNumber);
  if (m_mode == MODE_NV_RESTORE) return m_engine->NvRestoreFirehose(m_slot.hwnd, m_fwFile, m_nvFile, m_qdlComNumber);
  return m_engine->SaharaReset(m_qdlComNumber, m_fwFile, m_slot.hwnd);
}

void ManualRun::Finish() {
  // What the module answered on the switched port would be lost with the thread's queue.
  MSG msg;
  while (PeekMessage(&msg, nullptr, WM_COMM_ERR_DETECTED, WM_COMM_RXTEXT, PM_REMOVE)) {
    FreeCommMessage(msg.message, msg.wParam, msg.lParam);
  }
  m_engine.reset();
  // Last: a free slot lets the next run start. The window's inputs stay as it wrote them:
  // this run worked on its own copies, and the window writes them anew for every start.
  m_link->ClearSlot(m_mode);
}

bool (&Exists)(const std::wstring&) = qm::FileExists;

// A Sahara step's failure: logged with its line end, posted without it.
int SaharaFailure(HWND hwnd, const std::string& text, int code) {
  LogWholePk(text + "\n");
  PostText(hwnd, text);
  return code;
}

}  // namespace

int RunManualWorkflow(ComThread_Process* link, int mode) { return ManualRun(link, mode).Run(); }

void WholePackageUpdate3(ComThread_Process* link) { RunManualWorkflow(link, MODE_NV_BACKUP); }
void WholePackageUpdate4(ComThread_Process* link) { RunManualWorkflow(link, MODE_NV_RESTORE); }
void WholePackageUpdate5(ComThread_Process* link) { RunManualWorkflow(link, MODE_SAHARA_RESET); }

int CUpdateEngine::SaharaReset(int comNumber, std::wstring programmerPath, HWND hwnd) {
  const std::wstring port = LoaderPortPath(comNumber);
  PostText(hwnd, "[SAHARA]: Check the associated file. Please waiting!!!");
  const std::wstring protocolServer = QualcommLoaderPath(PROTOCOL_SERVER_EXE);
  const std::wstring binLoader = QualcommLoaderPath(BIN_LOADER_EXE);
  if (!Exists(protocolServer)) {
    LogWholePk("[info] Sahara->ProtocolServer.exe file not exist!\n");
    PostText(hwnd, "[SAHARA]: Error->ProtocolServer.exe file not exist!");
  }
  if (!Exists(binLoader)) {
    LogWholePk("[info] Sahara->BinLoader.exe file not exist!\n");
    PostText(hwnd, "[SAHARA]: Error->BinLoader.exe file not exist!");
  }
  PostText(hwnd, "[SAHARA]: Execute SAHARA resetting... Please waiting!!!");
  if (!RunToolAndWatch(hwnd, SaharaResetCommand(protocolServer, port), TOOL_STEP_SAHARA)) {
    return SaharaFailure(hwnd, "[SAHARA]: Error->SAHARA reset fail! Please check module or retry!", DL_ERR_SAHARA);
  }
  Countdown2s(hwnd);
  PostText(hwnd, "[SAHARA]: SAHARA reset success!!! Prepare to execute SAHARA handshake!!!");
  // The handshake after a reset always takes the long form, whatever MODULE says.
  if (!RunToolAndWatch(hwnd, LongHandshakeCommand(protocolServer, port, programmerPath), TOOL_STEP_SAHARA)) {
    return SaharaFailure(hwnd, "[SAHARA]: Error->SAHARA handshake fail! Please check module or retry!", DL_ERR_SAHARA);
  }
  PostText(hwnd, "[SAHARA]: SAHARA handshake success!!! Prepare to restart module!!!");
  Countdown2s(hwnd);
  if (!RunToolAndWatch(hwnd, ShortResetCommand(binLoader, port), TOOL_STEP_RESET)) {
    return SaharaFailure(hwnd, "[SAHARA]: Error->Restart module fail! Please manual restart the module!", DL_ERR_RESET);
  }
  PostText(hwnd, "[SAHARA]: Module restarting, please waiting!!!");
  return DL_OK;
}
