// The skinned main window: platform, port and file choice, the download types, the
// manual NV panel, a progress bar, a status line and a log box. It starts the workflows
// and shows what they report.
#pragma once
#include "app/StartChecks.h"
#include "device/SharedTypes.h"
#include "platform/core/Process.h"
#include "platform/dui/UIWindow.h"

#include <string>
#include <vector>

namespace DuiLib {
class CButtonUI;
class CContainerUI;
class CEditUI;
class CLabelUI;
class COptionUI;
class CProgressUI;
class CRichEditUI;
}  // namespace DuiLib

// One-shot timer of the root control that sizes and centres the host after start.
constexpr UINT TIMER_STARTUP = 999;
constexpr UINT TIMER_STARTUP_MS = 15;
constexpr int CHILD_PROCESS_SLOTS = 20;

class CDuiFrameWnd : public DuiLib::WindowImplBase {
public:
  // Kinds of WarnIfProcessRunning and of ShowResultPopup.
  enum { PROCESS_QPSTSERVER = qm::kToolQpstServer, PROCESS_SSCOM = qm::kToolSscom };
  enum { RESULT_SUCCESS = 1, RESULT_FAILURE = 2 };

  // The window's own skin, in the executable's folder.
  static constexpr const wchar_t* kSkinFile = L"skin/xml/duilib.xml";

  // `skinFile`: another skin, for tests (a path from the executable's folder, or an absolute one).
  explicit CDuiFrameWnd(std::wstring skinFile = kSkinFile);
  ~CDuiFrameWnd() override;

  DuiLib::LPCTSTR GetWindowClassName() const override { return L"DUIMainFrame"; }
  DuiLib::CDuiString GetSkinFile() override { return m_skinFile; }
  DuiLib::CDuiString GetSkinFolder() override { return L""; }
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
  void InitWindow() override;
  void Notify(DuiLib::TNotifyUI& msg) override;
  DuiLib::CControlUI* CreateControl(DuiLib::LPCTSTR pstrClass) override;

  // Why the window refused its skins at start-up ("" when it took them): a control it
  // needs is missing or of another kind, in its own skin, the chooser's or the popup's.
  const std::wstring& SkinRefusal() const { return m_skinRefusal; }

  // Start-up and messages.
  void SetProgress(DuiLib::CProgressUI* progress, int percent);
  int SelectPlatform(int platform);
  int WarnIfProcessRunning(int kind);
  // Locks the controls for a task and clears the status, the progress and (unless
  // `keepOutput`: it holds what was said before the start) the output view.
  void LockUiForTask(bool keepOutput = false);
  void UnlockUi();
  void ShowManualNvControls(int on);
  void ShowResultPopup(int kind);

  // Commands.
  void GatherInputs(std::wstring* portText, int* comNumber, int* downloadType, std::wstring* filePath);
  void GatherNvInputs(std::wstring* portText, int* comNumber, int* downloadType, std::wstring* nvFilePath,
                      std::wstring* fwFilePath);
  int ValidateInputs(const std::wstring& portText, int comNumber, int downloadType, const std::wstring& filePath);
  void HighlightOption(int chosen, DuiLib::CControlUI* panel);

  int m_nPlatform = 0;
  int m_nPortType = PORT_TYPE_NONE;  // kind of the port last chosen with Select...
  int m_bManualNv = 0;
  HWND m_hHostWnd = nullptr;
  HWND m_hSelfWnd = nullptr;
  qm::Process* m_childProcs[CHILD_PROCESS_SLOTS] = {};
  int m_nDownloadType = 0;

private:
  std::wstring CheckSkins();
  void FindControls();
  void OnTimerNotify(DuiLib::TNotifyUI& msg);
  // Click handlers; true when the click must not reach the library's default handling.
  bool OnClickNotify(DuiLib::TNotifyUI& msg, const DuiLib::CDuiString& name);
  void OnMaximize(DuiLib::CControlUI* sender);
  void OnRestore(DuiLib::CControlUI* sender);
  void OnWholePackageType();
  void OnDiffPackageType();
  void OnBrowseFirmware();
  void OnBrowseNvFile();
  void OnManualNvCommand(int mode);
  void OnDownload();
  void OnSelectPort();
  void AppendLog(WPARAM text, LPARAM lParam);
  void SetStatus(WPARAM text);
  void OnResult(UINT message, WPARAM wParam);
  void RecordChild(qm::Process* process);
  void ForgetChild(qm::Process* process);
  // The controls of the manual NV panel that are enabled only with it.
  std::vector<DuiLib::CControlUI*> ManualNvControls() const;
  bool IsSelected(DuiLib::COptionUI* option) const;

  std::wstring m_skinFile;
  std::wstring m_skinRefusal;
  DuiLib::COptionUI* m_pPlatQualcomm = nullptr;
  DuiLib::COptionUI* m_pPlatMtk = nullptr;
  DuiLib::CLabelUI* m_pTips = nullptr;
  DuiLib::CLabelUI* m_pPortName = nullptr;
  DuiLib::CEditUI* m_pFwFile = nullptr;
  DuiLib::COptionUI* m_pRadio1 = nullptr;
  DuiLib::COptionUI* m_pEraseAll = nullptr;
  DuiLib::COptionUI* m_pBackupNv = nullptr;
  DuiLib::COptionUI* m_pRadio2 = nullptr;
  DuiLib::CButtonUI* m_pSelectPort = nullptr;
  DuiLib::CButtonUI* m_pBrowseFile = nullptr;
  DuiLib::CButtonUI* m_pDownload = nullptr;
  DuiLib::CButtonUI* m_pConfig = nullptr;
  DuiLib::CRichEditUI* m_pLog = nullptr;
  DuiLib::CProgressUI* m_pProgress = nullptr;
  DuiLib::CEditUI* m_pNvFile = nullptr;
  DuiLib::CButtonUI* m_pBrowseNv = nullptr;
  DuiLib::CButtonUI* m_pBackup = nullptr;
  DuiLib::CButtonUI* m_pRestore = nullptr;
  DuiLib::CButtonUI* m_pSahara = nullptr;
  DuiLib::COptionUI* m_pManual = nullptr;
  DuiLib::CControlUI* m_pOptX = nullptr;
  DuiLib::CControlUI* m_pOptY = nullptr;
};

// The host's window rectangle from before the last maximise (all zero before the first).
extern DuiLib::RECT g_rcHostRestore;
