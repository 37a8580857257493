// A native single-line edit laid over a control while the user types. Edit controls
// (the library's and those built on it elsewhere) open one on focus and close it when
// it loses the keyboard focus. It lives on the window of a paint manager, or fills a
// child window of its own (a CWindowWnd created with WS_CHILD) that follows it.
#pragma once
#include "platform/dui/UIManager.h"

#include <functional>

namespace DuiLib {

class CNativeEdit {
public:
  struct Handlers {
    std::function<void()> onTextChanged;     // the user changed the text
    std::function<bool(UINT vk)> onKeyDown;  // true: the key is consumed
    std::function<bool(UINT vk)> onKeyUp;    // true: the key is consumed
    std::function<bool(int delta)> onWheel;  // true: consumed; delta > 0 turned forward
    std::function<void()> onFocusLost;       // called from the event loop afterwards
  };

  CNativeEdit(CPaintManagerUI* pManager, Handlers handlers);
  // Fills `pWindow` (already created) and takes the keys and the wheel that reach it: what
  // the handlers leave goes to the edit's own handling and never on to the parent windows.
  // Fonts come from `pManager`.
  CNativeEdit(CWindowWnd* pWindow, CPaintManagerUI* pManager, Handlers handlers);
  ~CNativeEdit();
  CNativeEdit(const CNativeEdit&) = delete;
  CNativeEdit& operator=(const CNativeEdit&) = delete;

  bool IsOpen() const;
  void SetRect(const RECT& rc);
  // Sets the text without calling onTextChanged.
  void SetText(LPCTSTR pstrText);
  // Sets the text and calls onTextChanged, as a native edit window's text does.
  void SetTextAndNotify(LPCTSTR pstrText);
  CDuiString GetText() const;
  void SetFont(int iFont);
  // ARGB colours; a background of 0 or 0xFFFFFFFF keeps the system colours, a text colour of 0 the system's.
  void SetColors(DWORD dwBkColor, DWORD dwTextColor);
  DWORD GetBkColor() const;
  DWORD GetTextColor() const;
  void SetMaxChar(UINT uMax);
  void SetReadOnly(bool bReadOnly);
  void SetPassword(bool bPassword, TCHAR cPasswordChar = L'*');
  void SetNumberOnly(bool bNumberOnly);
  // DT_CENTER or DT_RIGHT of a text style.
  void SetAlign(UINT uTextStyle);
  void SetEnabled(bool bEnabled);
  void GetSel(long* start, long* end) const;
  // Selects [start, end); end -1 selects to the end.
  void SetSel(long start, long end);
  int GetCaretPos() const;
  void SetCaretPos(int pos);
  void Focus();
  bool HasFocus() const;
  void Show(bool bShow);

  struct Impl;

private:
  Impl* m_impl;
};

}  // namespace DuiLib
