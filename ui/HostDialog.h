// The host dialog's window in the windowed front end: a frameless top-level window that
// holds the main window as its child, is moved, minimised and maximised as one with it,
// and ends the run when it is closed.
#pragma once
#include "platform/dui/GuiApp.h"
#include "ui/DuiFrameWnd.h"

#include <memory>

class CQuenmarkDlg;

class CHostDialogWnd : public DuiLib::CHostDialog {
public:
  explicit CHostDialogWnd(CQuenmarkDlg& dialog) : m_dialog(dialog) {}

  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;

  // The skinned window that fills the dialog and receives its keys.
  void SetChild(DuiLib::CWindowWnd* child) {
    m_child = child;
    SetClientWindow(child);
  }

private:
  CQuenmarkDlg& m_dialog;
  DuiLib::CWindowWnd* m_child = nullptr;
};

// The windowed front end of one run: the host dialog's window with the main window in it.
class CWindowedFrontEnd {
public:
  static constexpr int HOST_START_WIDTH = 1620;
  static constexpr int HOST_START_HEIGHT = 950;

  // `skinFile`: the main window's skin (another one for tests).
  explicit CWindowedFrontEnd(CQuenmarkDlg& dialog, std::wstring skinFile = CDuiFrameWnd::kSkinFile);
  // The main window goes first (it ends the loaders still running), then the host.
  ~CWindowedFrontEnd();

  // Creates the host dialog's window and the main window inside it; the skins are read
  // from the executable's folder. False when the window refused its skins (Refusal()).
  bool Open();
  // Why the skins were refused: the main window's cannot be loaded, or one of the three
  // lacks a control the windows need or has it of another kind. "" once opened.
  const std::wstring& Refusal() const { return m_refusal; }
  // Shows the host and runs its loop until it is closed.
  void Run();

  CHostDialogWnd& Host() { return m_host; }
  CDuiFrameWnd& Frame() { return *m_frame; }

private:
  CQuenmarkDlg& m_dialog;
  CHostDialogWnd m_host;
  std::unique_ptr<CDuiFrameWnd> m_frame;
  std::wstring m_refusal;
};

// Runs the windowed front end inside the host dialog until it is closed; the exit status.
int RunWindowedFrontEnd(CQuenmarkDlg& dialog);
