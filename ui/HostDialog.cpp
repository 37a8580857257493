#include "ui/HostDialog.h"

#include "app/QuenmarkDlg.h"

using namespace DuiLib;

LRESULT CHostDialogWnd::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  switch (uMsg) {
    case WM_CLOSE:
      // Ends the dialog's run: the dialog object learns it, then the window goes.
      m_dialog.HandleMessage(WM_CLOSE, wParam, lParam);
      break;
    case WM_KEYDOWN:
      // Escape never closes the dialog; Enter and the arrows reach the skinned window.
      if (wParam == VK_ESCAPE) return 0;
      if (m_child && (wParam == VK_RETURN || wParam == VK_LEFT || wParam == VK_UP || wParam == VK_RIGHT ||
                      wParam == VK_DOWN)) {
        m_child->HandleMessage(uMsg, wParam, lParam);
      }
      break;
    case WM_CHAR:
    case WM_CUT:
    case WM_COPY:
    case WM_PASTE:
    case WM_CLEAR:
    case WM_UNDO:
      if (m_child) m_child->HandleMessage(uMsg, wParam, lParam);
      break;
    default:
      break;
  }
  return CHostDialog::HandleMessage(uMsg, wParam, lParam);
}
