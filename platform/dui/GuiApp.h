// The GUI thread: the Qt application, the qm message queue pumped from Qt's event
// loop, message boxes and file dialogs as Qt dialogs, and the borderless host dialog.
#pragma once
#include "platform/dui/UIWindow.h"

#include <functional>
#include <string>

namespace DuiLib {

// Makes the calling thread the GUI thread (creates the Qt application once). Messages
// posted or sent to windows of this thread are then handled from Qt's event loop, also
// inside nested modal loops. Message boxes and file dialogs requested through
// platform/core/Dialogs.h are shown by this thread, also when another thread asks
// (that thread waits for the answer). False, with nothing set up, when there is no
// display to show windows on (no DISPLAY, WAYLAND_DISPLAY or QT_QPA_PLATFORM). Qt ends
// the process when a display is named but cannot be reached: `unreachable` (when given)
// is called instead with Qt's first complaint, and should end the process itself.
bool InitGuiThread(int argc = 0, char** argv = nullptr,
                   std::function<void(const std::string& reason)> unreachable = {});
void ShutdownGuiThread();
bool IsGuiThread();

// Runs the event loop for up to `realMs` real milliseconds, or until `until` answers true
// (checked between events). True when `until` was met (or there was none).
bool ProcessGuiEvents(int realMs, const std::function<bool()>& until = {});

// Thread messages (no window) that reach the GUI thread's queue.
void SetGuiThreadMessageHandler(std::function<void(const MSG&)> handler);

// What shows a message box or a file dialog on the GUI thread; empty restores the Qt dialogs.
using MessageBoxPresenter = std::function<int(const std::wstring& text, const std::wstring& caption, UINT type)>;
void SetMessageBoxPresenter(MessageBoxPresenter presenter);
// A file dialog's presenter gets the filter and the default suffix in Qt's forms.
using FileDialogPresenter =
    std::function<bool(const std::wstring& qtFilter, const std::wstring& defaultSuffix, std::wstring* chosenPath)>;
void SetFileDialogPresenter(FileDialogPresenter presenter);

// "Programmer Files (*.mbn;*.elf)|*firehose*.mbn;*firehose*.elf||" becomes
// "Programmer Files (*firehose*.mbn *firehose*.elf)"; several pairs are joined by ";;".
std::wstring QtFilterFromWindows(const std::wstring& filter);
// A default extension "*.mbn" becomes the suffix "mbn".
std::wstring QtSuffixFromWindows(const std::wstring& defaultExtension);

// A borderless top-level dialog that hosts a child window filling it. DoModal creates
// it, calls OnInitDialog, shows it (unless hidden meanwhile) and runs its loop until
// WM_CLOSE (IDCANCEL) or EndDialog.
class CHostDialog : public CWindowWnd {
public:
  CHostDialog(int width = 640, int height = 400);
  LPCTSTR GetWindowClassName() const override { return L"QuenmarkHostDialog"; }
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;

  int DoModal();
  void EndDialog(int nResult);
  virtual BOOL OnInitDialog() { return TRUE; }
  // The window that fills the dialog (follows its size).
  void SetClientWindow(CWindowWnd* child);
  void HideDialog();

private:
  int m_width;
  int m_height;
  bool m_hidden = false;
  CWindowWnd* m_pClient = nullptr;
};

}  // namespace DuiLib
