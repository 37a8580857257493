// Main window: the commands of its buttons and options, and the checks of the inputs.
#include "ui/DuiFrameWnd.h"

#include "app/StartChecks.h"
#include "device/AnsiText.h"
#include "device/ComThreadProcess.h"
#include "device/PortDiscovery.h"
#include "device/SharedTypes.h"
#include "device/WorkflowRun.h"
#include "engine/InputFiles.h"
#include "platform/core/Dialogs.h"
#include "platform/core/Text.h"
#include "platform/dui/UIControls.h"
#include "platform/dui/UIEdit.h"
#include "ui/DuiFrameWndComSelect.h"


using namespace DuiLib;

namespace {

constexpr int TYPE_WHOLE_PACKAGE = 1;
constexpr int TYPE_DIFF_PACKAGE = 2;

const wchar_t* const kInvalidInputs = L"Invalid File or Port, Please Check Them!!!";
const wchar_t* const kMtkUnsupported = L"MTK Platform Temporary Do Not Support!!!";
const wchar_t* const kModuleBusy = L"Another task is still using the module, please wait until it ends!!!";

bool Contains(const std::wstring& text, const wchar_t* part) { return text.find(part) != std::wstring::npos; }

void Box(const wchar_t* text) { MessageBox(nullptr, text, L"", MB_OK); }

// One file dialog: the filter in the Windows form and the default extension ("*.mbn"),
// the chosen path into `target`.
void BrowseInto(CControlUI* target, const wchar_t* filter, const wchar_t* defaultExtension) {
  std::wstring path;
  if (qm::ShowOpenFileDialog(filter, defaultExtension, &path)) target->SetText(path.c_str());
}

// Every run drives the module through the one serial port object, so a start while any
// run holds the module is refused; the window then stays as it is.
bool RefusedWhileAModeRuns() {
  if (!ComThread_Process::GetInstance()->AnyRunBusy()) return false;
  Box(kModuleBusy);
  return true;
}

// Starts `mode` on `inputs`, reporting to `window`; when it cannot start, says why. True
// when the run started.
bool StartOrSay(HWND window, RunInputs inputs, int mode) {
  ComThread_Process* link = ComThread_Process::GetInstance();
  WorkflowRun run;
  run.inputs = std::move(inputs);
  run.report =
      std::make_shared<WindowReporter>(window, mode == MODE_FOAT ? LogTarget::Fota : LogTarget::WholePackage);
  if (link->StartWorkflow(std::move(run), mode)) return true;
  Box(link->AnyRunBusy() ? kModuleBusy : L"The task could not be started!!!");
  return false;
}

// The warnings of a run's inputs, said before its question so that the answer knows
// them: they open the output view, which is cleared for them, and the log. True when
// there were any (the view then is not cleared again when the run starts).
bool SayWarningsBeforeTheQuestion(HWND window, CRichEditUI* outputView, const qm::RunInputs& checked) {
  if (qm::InputWarnings(checked).empty()) return false;
  outputView->SetText(L"");
  qm::SayInputWarnings(WindowReporter(window, LogTarget::WholePackage, WindowReporter::Delivery::Sent), checked);
  return true;
}

// A fault found before the module is touched, in a box; true when there is one.
bool RefusedFor(const std::string& fault) {
  if (fault.empty()) return false;
  Box(qm::Utf8ToWide(fault).c_str());
  return true;
}

// The files the run will read, checked before the module is touched; a box names the
// file and what is wrong with it. True when refused.
bool RefusedForInputFiles(const qm::RunInputs& inputs) { return RefusedFor(qm::FirstInputFault(inputs)); }

// The same for a manual NV command on the programmer `file`.
bool RefusedForManualNvFiles(int mode, const std::wstring& port, const std::wstring& file) {
  const qm::ManualNvCommand command = mode == MODE_NV_BACKUP    ? qm::ManualNvCommand::Backup
                                      : mode == MODE_NV_RESTORE ? qm::ManualNvCommand::Restore
                                                                : qm::ManualNvCommand::SaharaReset;
  const qm::RunInputs inputs =
      qm::GatherRunInputs(PLAT_QUALCOMM, /*fota=*/false, port, file, /*eraseAll=*/false, /*backupNv=*/false);
  return RefusedFor(qm::FirstManualNvFault(command, inputs));
}

}  // namespace

void CDuiFrameWnd::Notify(TNotifyUI& msg) {
  const CDuiString name = msg.pSender ? msg.pSender->GetName() : CDuiString();
  bool ownOnly = false;
  if (msg.sType == L"click") {
    ownOnly = OnClickNotify(msg, name);
  } else if (msg.sType == L"timer") {
    OnTimerNotify(msg);
  }
  if (!ownOnly) WindowImplBase::Notify(msg);
}

bool CDuiFrameWnd::OnClickNotify(TNotifyUI& msg, const CDuiString& name) {
  if (name == L"minbtn") {
    DuiLib::ShowWindow(m_hHostWnd, SW_MINIMIZE);
    return true;
  }
  if (name == L"maxbtn") {
    OnMaximize(msg.pSender);
    return true;
  }
  if (name == L"restorebtn") {
    OnRestore(msg.pSender);
    return true;
  }
  if (name == L"closebtn") {
    ::SendMessage(m_hHostWnd, WM_CLOSE, 0, 0);
    return true;
  }
  if (name == L"radio1") {
    OnWholePackageType();
  } else if (name == L"radio2") {
    OnDiffPackageType();
  } else if (name == L"BrowseFileBT") {
    OnBrowseFirmware();
  } else if (name == L"BrowseNVBTN") {
    OnBrowseNvFile();
  } else if (name == L"BackupBTN") {
    OnManualNvCommand(MODE_NV_BACKUP);
  } else if (name == L"RestoreBTN") {
    OnManualNvCommand(MODE_NV_RESTORE);
  } else if (name == L"SaharaBTN") {
    OnManualNvCommand(MODE_SAHARA_RESET);
  } else if (name == L"DownLoadBt") {
    OnDownload();
  } else if (name == L"SelectPo") {
    OnSelectPort();
  } else if (name == L"Plat_Qualcomm") {
    SelectPlatform(PLAT_QUALCOMM);
  } else if (name == L"Plat_MTK") {
    SelectPlatform(PLAT_MTK);
  } else if (name == L"Manual_CKB") {
    m_bManualNv = m_bManualNv ? 0 : 1;
    ShowManualNvControls(m_bManualNv);
  }
  // "configbtn" does nothing.
  return false;
}

void CDuiFrameWnd::OnMaximize(CControlUI* sender) {
  if (CControlUI* restore = m_pm.FindControl(L"restorebtn")) restore->SetVisible(true);
  sender->SetVisible(false);
  DuiLib::GetWindowRect(m_hHostWnd, &g_rcHostRestore);
  RECT work;
  SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
  DuiLib::MoveWindow(m_hHostWnd, 0, 0, work.right, work.bottom, TRUE);
}

void CDuiFrameWnd::OnRestore(CControlUI* sender) {
  if (CControlUI* max = m_pm.FindControl(L"maxbtn")) max->SetVisible(true);
  sender->SetVisible(false);
  const RECT& rc = g_rcHostRestore;
  DuiLib::MoveWindow(m_hHostWnd, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, TRUE);
}

void CDuiFrameWnd::OnWholePackageType() {
  if (m_nDownloadType == TYPE_DIFF_PACKAGE) m_pFwFile->SetText(L"");
  m_nDownloadType = TYPE_WHOLE_PACKAGE;
  // The option is not selected yet while its click is handled the first time.
  if (!m_pRadio1->IsSelected()) {
    m_pEraseAll->Selected(true);
    m_pBackupNv->Selected(false);
  }
  m_pBackupNv->SetMouseEnabled(false);
  m_pBackupNv->SetVisible(false);
  HighlightOption(1, m_pm.FindControl(L"Opt_1_co"));
  HighlightOption(0, m_pm.FindControl(L"Opt_2_co"));
}

void CDuiFrameWnd::OnDiffPackageType() {
  if (m_nDownloadType == TYPE_WHOLE_PACKAGE) m_pFwFile->SetText(L"");
  m_nDownloadType = TYPE_DIFF_PACKAGE;
  m_pEraseAll->Selected(false);
  m_pEraseAll->SetMouseEnabled(true);
  m_pBackupNv->Selected(true);
  m_pBackupNv->SetMouseEnabled(false);
  m_pBackupNv->SetVisible(false);
  HighlightOption(0, m_pm.FindControl(L"Opt_1_co"));
  HighlightOption(1, m_pm.FindControl(L"Opt_2_co"));
}

void CDuiFrameWnd::HighlightOption(int chosen, CControlUI* panel) {
  if (!panel) return;
  if (chosen == 1) {
    panel->SetAttribute(L"bkcolor", L"#0FF222222");
    panel->SetAttribute(L"bordersize", L"1,1,1,1");
  } else {
    panel->SetAttribute(L"bkcolor", L"#00222222");
    panel->SetAttribute(L"bordersize", L"0,0,0,0");
  }
  m_pm.Invalidate();
}

void CDuiFrameWnd::OnBrowseFirmware() {
  if (m_pPlatQualcomm->IsSelected() && m_nDownloadType == TYPE_WHOLE_PACKAGE) {
    BrowseInto(m_pFwFile, L"Programmer Files (*.mbn;*.elf)|*firehose*.mbn;*firehose*.elf||", L"*.mbn");
  } else if (m_pPlatQualcomm->IsSelected() && m_nDownloadType == TYPE_DIFF_PACKAGE) {
    BrowseInto(m_pFwFile, L"Programmer Files (*.zip)|*diff.zip||", L"*.zip");
  } else if (m_pPlatMtk->IsSelected() && m_nDownloadType == TYPE_WHOLE_PACKAGE) {
    BrowseInto(m_pFwFile, L"Programmer Files (*.xml)|*flash*.xml||", L"*.xml");
  }
}

void CDuiFrameWnd::OnBrowseNvFile() {
  if (m_pPlatQualcomm->IsSelected()) {
    if (m_nDownloadType == TYPE_WHOLE_PACKAGE) {
      // The second filter shows every dump, also those named after the serial number.
      BrowseInto(m_pNvFile, L"NV Backup Files (*.zvak)|*Time*.zvak|All NV Backup Files (*.zvak)|*.zvak||", L"*.zvak");
    }
  } else if (m_pPlatMtk->IsSelected()) {
    Box(kMtkUnsupported);
  }
}

void CDuiFrameWnd::OnManualNvCommand(int mode) {
  if (!m_pPlatQualcomm->IsSelected()) {
    if (m_pPlatMtk->IsSelected()) Box(kMtkUnsupported);
    return;
  }
  if (RefusedWhileAModeRuns()) return;
  WarnIfProcessRunning(PROCESS_SSCOM);

  std::wstring port;
  int comNumber = 0;
  int type = 0;
  std::wstring file;
  std::wstring nvFile;
  if (mode == MODE_NV_RESTORE) {
    GatherNvInputs(&port, &comNumber, &type, &nvFile, &file);
  } else {
    GatherInputs(&port, &comNumber, &type, &file);
  }

  bool portFits = Contains(port, L"Diagnostics") || Contains(port, L"Diag") || Contains(port, L"QDLoader");
  if (mode == MODE_SAHARA_RESET) portFits = portFits || Contains(port, L"AT Port") || Contains(port, L"USB Modem");
  if (!portFits) {
    Box(mode == MODE_SAHARA_RESET
            ? L"SAHARA State Reset Need Diagnostics Port or QDLoader Port or AT Port or Modem Port!!!"
            : L"Manual NV files Backup or Restore Need Diagnostics Port or QDLoader Port!!!");
    return;
  }
  if (ValidateInputs(port, comNumber, type, mode == MODE_NV_RESTORE ? nvFile : file) == -1) {
    Box(kInvalidInputs);
    return;
  }
  if (RefusedForManualNvFiles(mode, port, m_pFwFile->GetText())) return;
  RunInputs inputs;
  if (mode != MODE_SAHARA_RESET) {
    inputs.eraseAll = m_pEraseAll->IsSelected();
    inputs.backupNv = m_pBackupNv->IsSelected();
  }
  inputs.portName = port;
  inputs.fwFile = m_pFwFile->GetText();
  if (mode == MODE_NV_RESTORE) inputs.nvFile = nvFile;
  inputs.portType = m_nPortType;
  inputs.platform = PLAT_QUALCOMM;
  WarnIfProcessRunning(PROCESS_QPSTSERVER);
  StartOrSay(GetHWND(), std::move(inputs), mode);
}

void CDuiFrameWnd::OnDownload() {
  if (RefusedWhileAModeRuns()) return;
  WarnIfProcessRunning(PROCESS_SSCOM);
  std::wstring port;
  int comNumber = 0;
  int type = 0;
  std::wstring file;
  GatherInputs(&port, &comNumber, &type, &file);
  if (ValidateInputs(port, comNumber, type, file) == -1) {
    Box(kInvalidInputs);
    return;
  }
  RunInputs inputs;
  inputs.portType = m_nPortType;

  if (type == TYPE_WHOLE_PACKAGE) {
    const int chosenPlatform = m_pPlatQualcomm->IsSelected() ? PLAT_QUALCOMM
                               : m_pPlatMtk->IsSelected()    ? PLAT_MTK
                                                             : PLAT_NONE;
    // An erase-all keeps the NV partitions, as the console's erase-all does: the firmware
    // package does not hold them.
    const bool backupNv = m_pEraseAll->IsSelected() || m_pBackupNv->IsSelected();
    const qm::RunInputs checked =
        qm::GatherRunInputs(chosenPlatform, /*fota=*/false, port, file, m_pEraseAll->IsSelected(), backupNv);
    if (RefusedForInputFiles(checked)) return;
    inputs.eraseAll = m_pEraseAll->IsSelected();
    const bool warned = SayWarningsBeforeTheQuestion(GetHWND(), m_pLog, checked);
    if (inputs.eraseAll && MessageBox(GetHWND(), L"Are you sure to erase all partition before update \uFF1F",
                                      L"Query", MB_OKCANCEL | MB_ICONWARNING) != IDOK) {
      return;
    }
    inputs.backupNv = backupNv;
    LockUiForTask(/*keepOutput=*/warned);
    inputs.portName = port;
    inputs.fwFile = file;
    if (m_pPlatQualcomm->IsSelected()) {
      inputs.platform = PLAT_QUALCOMM;
      WarnIfProcessRunning(PROCESS_QPSTSERVER);
    } else if (m_pPlatMtk->IsSelected()) {
      inputs.platform = PLAT_MTK;
    }
    if (!StartOrSay(GetHWND(), std::move(inputs), MODE_WHOLE_PACKAGE)) UnlockUi();
    return;
  }

  if (type == TYPE_DIFF_PACKAGE) {
    // The platform is checked first: without Qualcomm no port text is gathered, and
    // the user is told the real reason.
    if (!m_pPlatQualcomm->IsSelected()) {
      Box(L"Foat update only use in Qualcomm platform!!!");
      return;
    }
    if (!Contains(port, L"AT") && !Contains(port, L"USB Modem")) {
      Box(L"Diff package need AT port!");
      m_pPortName->SetText(L"");
      return;
    }
    if (qm::SetFotaFilePath(&inputs, WideToAnsi(file)) == -1) {  // too long: refused, not cut
      Box(L"File Path Is Invalid!");
      return;
    }
    const qm::RunInputs checked =
        qm::GatherRunInputs(PLAT_QUALCOMM, /*fota=*/true, port, file, /*eraseAll=*/false, /*backupNv=*/false);
    if (RefusedForInputFiles(checked)) return;
    LockUiForTask();
    inputs.fotaComNumber = comNumber;
    inputs.platform = PLAT_QUALCOMM;
    if (!StartOrSay(GetHWND(), std::move(inputs), MODE_FOAT)) UnlockUi();
  }
}

void CDuiFrameWnd::OnSelectPort() {
  CDuiFrameWndComSelect chooser;
  chooser.Create(GetHWND(), L"pownd", UI_WNDSTYLE_DIALOG, 0, 0, 0, 200, 600);
  chooser.CenterWindow();
  chooser.ShowModal();
  DuiLib::SetWindowPos(m_hHostWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE);
  m_pPortName->SetText(chooser.m_strPort.c_str());
  m_nPortType = PortTypeFromText(chooser.m_strPort);
  chooser.DestroyWindow();
}

void CDuiFrameWnd::GatherInputs(std::wstring* portText, int* comNumber, int* downloadType, std::wstring* filePath) {
  if (m_pPlatQualcomm->IsSelected()) {
    *portText = m_pPortName->GetText();
    *comNumber = ComNumberFromName(*portText);
  }
  *downloadType = m_nDownloadType;
  *filePath = m_pFwFile->GetText();
}

void CDuiFrameWnd::GatherNvInputs(std::wstring* portText, int* comNumber, int* downloadType,
                                  std::wstring* nvFilePath, std::wstring* fwFilePath) {
  GatherInputs(portText, comNumber, downloadType, fwFilePath);
  *nvFilePath = m_pNvFile->GetText();
}

int CDuiFrameWnd::ValidateInputs(const std::wstring& portText, int comNumber, int downloadType,
                                 const std::wstring& filePath) {
  qm::UpdateInputs inputs;
  inputs.platform = m_pPlatQualcomm->IsSelected() ? PLAT_QUALCOMM : PLAT_NONE;
  inputs.portText = portText;
  inputs.comNumber = comNumber;
  inputs.kind = downloadType == TYPE_WHOLE_PACKAGE ? qm::UpdateKind::WholePackage
                : downloadType == TYPE_DIFF_PACKAGE ? qm::UpdateKind::Fota
                                                    : qm::UpdateKind::Unknown;
  inputs.filePath = filePath;
  const qm::InputCheck* failed = qm::FirstFailedInputCheck(inputs, qm::FrontEnd::Window);
  if (!failed) return 1;
  Box(failed->windowBox);
  return -1;
}
