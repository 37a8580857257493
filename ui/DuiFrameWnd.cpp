// Main window: start-up, the workflows' messages, locking around a task, shutdown.
#include "ui/DuiFrameWnd.h"

#include "app/ProductVersion.h"
#include "controls/ControlFactory.h"
#include "device/AnsiText.h"
#include "device/LogFile.h"
#include "device/Messages.h"
#include "device/PortDiscovery.h"
#include "device/ProcessFinder.h"
#include "device/SharedTypes.h"
#include "platform/core/Dialogs.h"
#include "platform/dui/UIControls.h"
#include "platform/dui/UIEdit.h"
#include "settings/ConfigUpdater.h"
#include "ui/DuiFrameWndComSelect.h"
#include "ui/DuiFrameWndNotify.h"
#include "ui/SkinCheck.h"

#include <cwchar>
#include <utility>

using namespace DuiLib;

namespace {

// Status-line text colours: the task colour is set in LockUiForTask, the other two by OnResult for
// its reboot messages.
const wchar_t* const kStatusColorTask = L"#FFEEEE00";
const wchar_t* const kStatusColorSucceeded = L"#FF66FF55";
const wchar_t* const kStatusColorFailed = L"#FFEE2200";

// What FindControls takes from the skin, with the kinds it casts them to.
const std::vector<RequiredControl> kMainWindowControls = {
    {L"Plat_Qualcomm", L"Option", IsControlOf<COptionUI>},
    {L"Plat_MTK", L"Option", IsControlOf<COptionUI>},
    {L"Tips_LB", L"Label", IsControlOf<CLabelUI>},
    {L"SelectPoName", L"Label", IsControlOf<CLabelUI>},
    {L"SelectFwFilesEd", L"Edit", IsControlOf<CEditUI>},
    {L"radio1", L"Option", IsControlOf<COptionUI>},
    {L"Erase_All_CB", L"Option", IsControlOf<COptionUI>},
    {L"Backup_CHB", L"Option", IsControlOf<COptionUI>},
    {L"radio2", L"Option", IsControlOf<COptionUI>},
    {L"SelectPo", L"Button", IsControlOf<CButtonUI>},
    {L"BrowseFileBT", L"Button", IsControlOf<CButtonUI>},
    {L"DownLoadBt", L"Button", IsControlOf<CButtonUI>},
    {L"configbtn", L"Button", IsControlOf<CButtonUI>},
    {L"DownLoadStatus_ED", L"RichEdit", IsControlOf<CRichEditUI>},
    {L"Update_progress", L"Progress", IsControlOf<CProgressUI>},
    {L"NVBkFwFilesEd", L"Edit", IsControlOf<CEditUI>},
    {L"BrowseNVBTN", L"Button", IsControlOf<CButtonUI>},
    {L"BackupBTN", L"Button", IsControlOf<CButtonUI>},
    {L"RestoreBTN", L"Button", IsControlOf<CButtonUI>},
    {L"SaharaBTN", L"Button", IsControlOf<CButtonUI>},
    {L"Manual_CKB", L"Option", IsControlOf<COptionUI>},
    {L"Opt_X_co", L"any control", IsControlOf<CControlUI>},
    {L"Opt_Y_co", L"any control", IsControlOf<CControlUI>},
};

// Only after the skin passed the check above.
template <class T>
T* Find(CPaintManagerUI& pm, const wchar_t* name) {
  // static_cast does no check, so the name and type here must match a row of kMainWindowControls.
  return static_cast<T*>(pm.FindControl(name));
}

// Takes over a text buffer of a workflow message and widens it.
std::wstring TakeMessageText(WPARAM text) {
  // The buffer must come from new char[]; it is copied and then freed here, so the sender must not
  // use it again and each message may be handled only once.
  auto* buffer = reinterpret_cast<char*>(text);
  std::string copy(buffer);
  delete[] buffer;
  return AnsiToWide(copy);
}

}  // namespace

// As a global it starts zero-initialised, which gives the all-zero rectangle before the first
// maximise.
RECT g_rcHostRestore;

CDuiFrameWnd::CDuiFrameWnd(std::wstring skinFile) : m_skinFile(std::move(skinFile)) {}

CDuiFrameWnd::~CDuiFrameWnd() {
  // Loaders still running for a workflow must not outlive the window; their owner
  // (the loader runner) keeps and frees the process objects.
  for (qm::Process*& process : m_childProcs) {
    if (process) {
      // Only terminated and unlinked here; the objects themselves are not deleted.
      process->Terminate();
      process = nullptr;
    }
  }
}

// Called while the skin is parsed, for each class name; the factory handles the custom classes.
CControlUI* CDuiFrameWnd::CreateControl(LPCTSTR pstrClass) { return CreateCustomControl(pstrClass); }

// Must run only after CheckSkins passed, since Find casts without checking; InitWindow keeps that
// order.
void CDuiFrameWnd::FindControls() {
  m_pPlatQualcomm = Find<COptionUI>(m_pm, L"Plat_Qualcomm");
  m_pPlatMtk = Find<COptionUI>(m_pm, L"Plat_MTK");
  m_pTips = Find<CLabelUI>(m_pm, L"Tips_LB");
  m_pPortName = Find<CLabelUI>(m_pm, L"SelectPoName");
  m_pFwFile = Find<CEditUI>(m_pm, L"SelectFwFilesEd");
  m_pRadio1 = Find<COptionUI>(m_pm, L"radio1");
  m_pEraseAll = Find<COptionUI>(m_pm, L"Erase_All_CB");
  m_pBackupNv = Find<COptionUI>(m_pm, L"Backup_CHB");
  m_pRadio2 = Find<COptionUI>(m_pm, L"radio2");
  m_pSelectPort = Find<CButtonUI>(m_pm, L"SelectPo");
  m_pBrowseFile = Find<CButtonUI>(m_pm, L"BrowseFileBT");
  m_pDownload = Find<CButtonUI>(m_pm, L"DownLoadBt");
  m_pConfig = Find<CButtonUI>(m_pm, L"configbtn");
  m_pLog = Find<CRichEditUI>(m_pm, L"DownLoadStatus_ED");
  m_pProgress = Find<CProgressUI>(m_pm, L"Update_progress");
  m_pNvFile = Find<CEditUI>(m_pm, L"NVBkFwFilesEd");
  m_pBrowseNv = Find<CButtonUI>(m_pm, L"BrowseNVBTN");
  m_pBackup = Find<CButtonUI>(m_pm, L"BackupBTN");
  m_pRestore = Find<CButtonUI>(m_pm, L"RestoreBTN");
  m_pSahara = Find<CButtonUI>(m_pm, L"SaharaBTN");
  m_pManual = Find<COptionUI>(m_pm, L"Manual_CKB");
  // Only visibility is used on these two, so they stay plain controls and the skin may give them
  // any kind.
  m_pOptX = m_pm.FindControl(L"Opt_X_co");
  m_pOptY = m_pm.FindControl(L"Opt_Y_co");
}

// Checks the main skin, then the chooser's, then the popup's, and stops at the first refusal; ""
// means all three passed.
std::wstring CDuiFrameWnd::CheckSkins() {
  std::wstring refusal = CheckRequiredControls(GetSkinPath(), kMainWindowControls,
                                               [this](const wchar_t* name) { return m_pm.FindControl(name); });
  // The chooser and the popup read theirs when they open, mid-run: checked now.
  CDuiFrameWndComSelect chooser;
  // Runs only if the earlier check passed, so the first refusal is the one reported.
  if (refusal.empty()) refusal = CheckSkinOf(chooser, CDuiFrameWndComSelect::RequiredControls());
  CDuiFrameWndNotify popup;
  if (refusal.empty()) refusal = CheckSkinOf(popup, CDuiFrameWndNotify::RequiredControls());
  return refusal;
}

void CDuiFrameWnd::InitWindow() {
  m_skinRefusal = CheckSkins();
  // On refusal nothing else is set up and every control pointer stays null; the caller must read
  // SkinRefusal before using the window.
  if (!m_skinRefusal.empty()) return;
  // The log is shared globally: created only if absent, and given level 4 and opened only on its
  // first initialisation.
  if (!g_pLogFile) g_pLogFile = new CLogFile();
  g_pCurLog = g_pLogFile;
  g_pLogFile->m_bEnabled = true;
  if (!g_pLogFile->m_bInitialised) {
    g_pLogFile->m_nLevel = 4;
    g_pLogFile->Open();
    g_pLogFile->m_bInitialised = true;
  }

  CConfigUpdater* settings = CConfigUpdater::GetInstance();
  settings->LoadSettings();

  FindControls();

  // Starts with the manual NV panel off, the same state ShowManualNvControls(0) gives.
  m_bManualNv = 0;
  m_pOptX->SetVisible(false);
  m_pOptY->SetVisible(false);
  for (CControlUI* control : ManualNvControls()) control->SetEnabled(false);

  m_pTips->SetText(L"");
  SetProgress(m_pProgress, 0);
  m_nDownloadType = 1;

  // The build's product version wins; an empty one falls back to the version from the settings.
  std::wstring version = AnsiToWide(qm::ProductVersion());
  if (version.empty()) version = settings->m_PROJVER;
  // The title label is not a required control, so it may be missing.
  if (CControlUI* title = m_pm.FindControl(L"Instance_Name_LB")) {
    title->SetText((L"Quenmark: " + settings->m_PROJNFO + L" V" + version).c_str());
  }

  // Leaves every slot empty, so RecordChild fills them from the first one.
  for (qm::Process*& process : m_childProcs) process = nullptr;

  DetectPlatformOfDevices(&m_nPlatform);

  m_pEraseAll->Selected(false);
  m_pBackupNv->Selected(false);

  // Only Qualcomm also warns about the QPST server; the SSCOM warning below applies to every
  // platform.
  if (m_nPlatform == PLAT_QUALCOMM) {
    SelectPlatform(PLAT_QUALCOMM);
    WarnIfProcessRunning(PROCESS_QPSTSERVER);
  } else if (m_nPlatform == PLAT_MTK) {
    SelectPlatform(PLAT_MTK);
  } else {
    SelectPlatform(PLAT_NONE);
  }

  WarnIfProcessRunning(PROCESS_SSCOM);

  // As if the user had clicked both types: leaves the whole package chosen, with the
  // check boxes and the panel highlight its handler sets.
  m_pm.SendNotify(m_pRadio2, L"click", 0, 0);
  // radio1 is clicked last, so the state its handler sets is the one that remains.
  m_pm.SendNotify(m_pRadio1, L"click", 0, 0);

  // The sizing is deferred to the first timer tick; OnTimerNotify kills the timer at once, making
  // it one-shot.
  m_pm.SetTimer(m_pm.GetRoot(), TIMER_STARTUP, TIMER_STARTUP_MS);
}

void CDuiFrameWnd::OnTimerNotify(TNotifyUI& msg) {
  // Other timers are not handled here.
  if (msg.wParam != TIMER_STARTUP) return;
  m_pm.KillTimer(m_pm.GetRoot(), TIMER_STARTUP);
  // The root control's size as the skin gives it (the host may have stretched the
  // root already while it had its start size).
  SIZE size = m_pm.GetDPIObj()->Scale(m_pm.GetInitSize());
  // A skin without a start size gives 0 by 0, so the root's current rectangle is used instead.
  if (size.cx <= 0 || size.cy <= 0) {
    const RECT& root = m_pm.GetRoot()->GetPos();
    size = SIZE{RectWidth(root), RectHeight(root)};
  }
  // Resizes the host but keeps its position and z-order; centring follows.
  DuiLib::SetWindowPos(m_hHostWnd, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER);
  if (CWindowWnd* host = AsWindow(m_hHostWnd)) host->CenterWindow();
}

LRESULT CDuiFrameWnd::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  // Each case below runs before the base class also handles the same message.
  switch (uMsg) {
    case WM_NCHITTEST:
    case WM_NCMOUSEMOVE:
    case WM_NCLBUTTONDOWN:
      // The host is dragged by the skin's caption area.
      if (m_hHostWnd) ::SendMessage(m_hHostWnd, uMsg, wParam, lParam);
      break;
    case UM_LOG_TEXT:
    case UM_TOOL_OUTPUT:
      // Log lines and tool output both go into the log box.
      AppendLog(wParam, lParam);
      break;
    case UM_STATUS_TEXT:
      SetStatus(wParam);
      break;
    case UM_PROGRESS:
      SetProgress(m_pProgress, static_cast<int>(wParam));
      break;
    case UM_UPDATE_SUCCEEDED:
    case UM_UPDATE_FAILED:
    case UM_UPDATE_SUCCEEDED_REBOOT:
    case UM_UPDATE_FAILED_RETRY:
      // All four result messages end the task; OnResult unlocks the controls.
      OnResult(uMsg, wParam);
      break;
    case UM_CHILD_STARTED:
      // wParam carries a Process pointer for these two messages.
      RecordChild(reinterpret_cast<qm::Process*>(wParam));
      break;
    case UM_CHILD_ENDED:
      ForgetChild(reinterpret_cast<qm::Process*>(wParam));
      break;
    default:
      break;
  }
  return WindowImplBase::HandleMessage(uMsg, wParam, lParam);
}

void CDuiFrameWnd::AppendLog(WPARAM text, LPARAM lParam) {
  // A null text is ignored, so there is nothing to free.
  if (!text) return;
  std::wstring line = TakeMessageText(text);
  // LOG_TEXT_NO_NEWLINE lets a sender build one line from several messages.
  if (lParam != LOG_TEXT_NO_NEWLINE) line += L"\r\n";
  m_pLog->AppendText(line.c_str(), false);
  // Scrolls to the end so the newest line stays in view.
  m_pLog->EndDown();
  m_pLog->Invalidate();
}

void CDuiFrameWnd::SetStatus(WPARAM text) {
  // A null wParam clears the status line.
  m_pTips->SetText(text ? TakeMessageText(text).c_str() : L"");
}

void CDuiFrameWnd::OnResult(UINT message, WPARAM wParam) {
  // Unlocks before the modal popup below, so the controls are usable as soon as it closes.
  UnlockUi();
  const bool succeeded = message == UM_UPDATE_SUCCEEDED || message == UM_UPDATE_SUCCEEDED_REBOOT;
  if (message == UM_UPDATE_SUCCEEDED) {
    m_pTips->SetText(L"Update Succeed!");
  } else if (message == UM_UPDATE_FAILED) {
    m_pTips->SetText(L"Update Failed!");
  } else {
    // Only the reboot variants recolour the text; the plain ones keep the task colour set at lock.
    if (message == UM_UPDATE_SUCCEEDED_REBOOT) {
      m_pTips->SetAttribute(L"textcolor", kStatusColorSucceeded);
      // wParam 1 means the reboot succeeded; any other value asks the user to reboot.
      m_pTips->SetText(wParam == 1 ? L"Update Succeed! Reboot Succeed!" : L"Update Succeed! Please Reboot The Device!");
    } else {
      m_pTips->SetAttribute(L"textcolor", kStatusColorFailed);
      m_pTips->SetText(L"Update Failed! Reboot The Device And Retry!");
    }
    // Reapplying the selected platform clears the port label and firmware path and resets which
    // platform option is enabled.
    if (IsSelected(m_pPlatQualcomm)) {
      SelectPlatform(PLAT_QUALCOMM);
    } else if (IsSelected(m_pPlatMtk)) {
      SelectPlatform(PLAT_MTK);
    }
  }
  ShowResultPopup(succeeded ? RESULT_SUCCESS : RESULT_FAILURE);
}

void CDuiFrameWnd::RecordChild(qm::Process* process) {
  // Takes the first empty slot; a process arriving when all 20 are full is not terminated by the
  // destructor.
  for (qm::Process*& slot : m_childProcs) {
    if (!slot) {
      slot = process;
      return;
    }
  }
  // All slots in use: this one is not recorded.
}

void CDuiFrameWnd::ForgetChild(qm::Process* process) {
  // Clears only the first matching slot; a pointer that was never recorded is ignored.
  for (qm::Process*& slot : m_childProcs) {
    if (slot == process) {
      slot = nullptr;
      return;
    }
  }
}

void CDuiFrameWnd::SetProgress(CProgressUI* progress, int percent) {
  progress->SetValue(percent);
  wchar_t text[16];
  // 16 wide characters fit any int with its sign and '%'; 42 becomes "42%".
  std::swprintf(text, 16, L"%d%%", percent);
  progress->SetText(text);
  progress->Invalidate();
}

// A null option counts as not selected.
bool CDuiFrameWnd::IsSelected(COptionUI* option) const { return option && option->IsSelected(); }

std::vector<CControlUI*> CDuiFrameWnd::ManualNvControls() const {
  return {m_pNvFile, m_pBrowseNv, m_pBackup, m_pRestore, m_pSahara};
}

int CDuiFrameWnd::SelectPlatform(int platform) {
  // MTK disables the Qualcomm option and the port button and hides the progress bar; the function
  // returns 1 for every platform.
  if (platform == PLAT_MTK) {
    m_pPlatQualcomm->Selected(false);
    m_pPlatQualcomm->SetEnabled(false);
    m_pPlatMtk->Selected(true);
    m_pPortName->SetText(L"MTK Platform Mode, Auto Detected Port...");
    m_pSelectPort->SetEnabled(false);
    m_pFwFile->SetText(L"");
    m_pProgress->SetVisible(false);
    return 1;
  }
  // Qualcomm disables only the MTK option; PLAT_NONE unselects both without changing whether they
  // are enabled.
  if (platform == PLAT_QUALCOMM) {
    m_pPlatQualcomm->Selected(true);
    m_pPlatMtk->Selected(false);
    m_pPlatMtk->SetEnabled(false);
  } else {
    m_pPlatQualcomm->Selected(false);
    m_pPlatMtk->Selected(false);
  }
  m_pPortName->SetText(L"");
  m_pSelectPort->SetEnabled(true);
  m_pFwFile->SetText(L"");
  m_pProgress->SetVisible(true);
  return 1;
}

int CDuiFrameWnd::WarnIfProcessRunning(int kind) {
  // The message box appears only when RunningToolWarning returns a warning.
  if (const qm::ToolWarning* warning = qm::RunningToolWarning(kind)) MessageBox(nullptr, warning->windowBox, L"", MB_OK);
  return 1;
}

void CDuiFrameWnd::LockUiForTask(bool keepOutput) {
  // The options stop taking the mouse without being disabled, while the buttons below are
  // disabled.
  for (CControlUI* c : std::vector<CControlUI*>{m_pRadio1, m_pEraseAll, m_pBackupNv, m_pRadio2, m_pPlatQualcomm,
                                                 m_pPlatMtk}) {
    c->SetMouseEnabled(false);
  }
  for (CControlUI* c : std::vector<CControlUI*>{m_pSelectPort, m_pBrowseFile, m_pDownload, m_pManual}) {
    c->SetEnabled(false);
  }
  m_pOptX->SetVisible(false);
  m_pOptY->SetVisible(false);
  for (CControlUI* c : ManualNvControls()) c->SetEnabled(false);
  m_pTips->SetText(L"");
  if (!keepOutput) m_pLog->SetText(L"");
  SetProgress(m_pProgress, 0);
  // Sets the colour for whatever status the coming task reports.
  m_pTips->SetAttribute(L"textcolor", kStatusColorTask);
}

void CDuiFrameWnd::UnlockUi() {
  // The backup-NV option is left out: it stays without mouse input after unlock.
  for (CControlUI* c : std::vector<CControlUI*>{m_pRadio1, m_pEraseAll, m_pRadio2, m_pPlatQualcomm, m_pPlatMtk}) {
    c->SetMouseEnabled(true);
  }
  m_pBackupNv->SetMouseEnabled(false);
  m_pManual->SetEnabled(true);
  // Restores the manual NV panel to the state m_bManualNv records.
  ShowManualNvControls(m_bManualNv);
  m_pSelectPort->SetEnabled(true);
  m_pBrowseFile->SetEnabled(true);
  m_pDownload->SetEnabled(true);
  // The port must be chosen again for the next task.
  m_pPortName->SetText(L"");
}

void CDuiFrameWnd::ShowManualNvControls(int on) {
  // Any nonzero `on` shows and enables the panel.
  m_pOptX->SetVisible(on != 0);
  m_pOptY->SetVisible(on != 0);
  for (CControlUI* c : ManualNvControls()) c->SetEnabled(on != 0);
}

void CDuiFrameWnd::ShowResultPopup(int kind) {
  // The popup lives on the stack: ShowModal blocks until it closes, and it is destroyed before
  // this returns.
  CDuiFrameWndNotify popup;
  // The fields are set before the window exists, so its first notification sees them.
  popup.m_hParentWnd = GetHWND();
  popup.m_hSelfWnd = popup.GetHWND();
  popup.m_nResult = kind;
  // Created at the origin and centred on the next line.
  popup.Create(GetHWND(), L"NotifyWnd", UI_WNDSTYLE_DIALOG, 0, 0, 0, 200, 600);
  popup.CenterWindow();
  popup.ShowModal();
  popup.DestroyWindow();
}
