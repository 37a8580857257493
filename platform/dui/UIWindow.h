// Windows: CWindowWnd (a screen window that is also a message target of the layer,
// so workers post and send to it), WindowImplBase (a window built from a skin file),
// and the window operations the front end uses on handles.
#pragma once
#include "platform/dui/UIManager.h"

#include <functional>
#include <memory>

namespace DuiLib {

class CWindowHost;  // the screen side, inside the library

class CWindowWnd : public qm::Window {
public:
  CWindowWnd();
  ~CWindowWnd() override;

  HWND GetHWND() const { return const_cast<CWindowWnd*>(this); }
  operator HWND() const { return GetHWND(); }

  virtual LPCTSTR GetWindowClassName() const = 0;
  virtual LPCTSTR GetSuperClassName() const;
  virtual UINT GetClassStyle() const;

  // Creates the screen window. WS_CHILD places it inside the parent's window; any
  // other style makes a frameless top-level window above the parent. WM_CREATE is
  // handled before this returns; WS_VISIBLE shows it.
  HWND Create(HWND hwndParent, LPCTSTR pstrName, DWORD dwStyle, DWORD dwExStyle, int x = 0, int y = 0,
              int cx = 0, int cy = 0, void* hMenu = nullptr);
  HWND Create(HWND hwndParent, LPCTSTR pstrName, DWORD dwStyle, DWORD dwExStyle, const RECT& rc,
              void* hMenu = nullptr);
  bool IsCreated() const;
  CDuiString GetWindowName() const { return m_sName; }
  HWND GetParentWindow() const { return m_hParent; }

  void ShowWindow(bool bShow = true, bool bTakeFocus = true);
  // Shows the window and runs a nested loop until it closes; answers the code of Close.
  UINT ShowModal();
  bool IsModal() const;
  // Closes the window (posted WM_CLOSE carrying the code).
  void Close(UINT nRet = 1);
  void CenterWindow();
  void SetIcon(UINT) {}
  void ResizeClient(int cx = -1, int cy = -1);
  // Destroys the screen window (WM_DESTROY first); OnFinalMessage follows from the event loop.
  void DestroyWindow();

  LRESULT SendMessage(UINT uMsg, WPARAM wParam = 0, LPARAM lParam = 0);
  LRESULT PostMessage(UINT uMsg, WPARAM wParam = 0, LPARAM lParam = 0);

  // Default handling of a message (close, system commands); the library's HandleMessage.
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
  virtual void OnFinalMessage(HWND hWnd);
  // Keyboard messages (WM_KEYDOWN, WM_KEYUP, WM_CHAR) of the windows inside this
  // top-level window pass here first; true swallows the message.
  virtual bool PreTranslateMessage(UINT uMsg, WPARAM wParam, LPARAM lParam);

  // Screen geometry of the window (top-level windows in screen coordinates,
  // child windows relative to their parent).
  RECT GetWindowRect() const;
  RECT GetClientRect() const;
  void MoveWindow(int x, int y, int cx, int cy);
  void Minimize();
  void Maximize();
  void Restore();
  bool IsMinimized() const;
  bool IsMaximized() const;
  bool IsVisibleOnScreen() const;

  // Window timers: WM_TIMER with the id reaches HandleMessage every `elapse` clock ms.
  bool SetWindowTimer(UINT id, UINT elapse);
  bool KillWindowTimer(UINT id);

  // The paint manager that draws this window (null for windows without a skin).
  virtual CPaintManagerUI* GetPaintManager() { return nullptr; }

  CWindowHost* Host() const { return m_host; }

protected:
  HWND m_hParent = nullptr;
  CDuiString m_sName;
  DWORD m_dwStyle = 0;
  UINT m_nModalResult = 0;

private:
  friend class CWindowHost;
  CWindowHost* m_host = nullptr;
  std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// Routes the notifications of a window's controls to the window.
class CNotifyPump {
public:
  virtual ~CNotifyPump() = default;
};

// A window built from an XML skin: WM_CREATE loads GetSkinFolder() + GetSkinFile()
// below the resource path, attaches the tree, and calls InitWindow.
class WindowImplBase : public CWindowWnd,
                       public CNotifyPump,
                       public INotifyUI,
                       public IMessageFilterUI,
                       public IDialogBuilderCallback,
                       public IQueryControlText {
public:
  WindowImplBase();
  ~WindowImplBase() override;

  LPCTSTR GetSuperClassName() const override;
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
  void OnFinalMessage(HWND hWnd) override;
  virtual void InitWindow();
  virtual void OnClick(TNotifyUI& msg);
  void Notify(TNotifyUI& msg) override;
  CControlUI* CreateControl(LPCTSTR pstrClass) override;
  LPCTSTR QueryControlText(LPCTSTR lpstrId, LPCTSTR lpstrType) override;
  LRESULT MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) override;

  virtual CDuiString GetSkinFolder();
  virtual CDuiString GetSkinFile() = 0;
  // The skin file WM_CREATE reads (an absolute skin file stands alone).
  CDuiString GetSkinPath();
  virtual LRESULT ResponseDefaultKeyEvent(WPARAM wParam);
  virtual LRESULT OnCreate(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);
  virtual LRESULT OnClose(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);
  virtual LRESULT OnDestroy(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);
  virtual LRESULT OnSize(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);
  virtual LRESULT OnKeyDown(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);
  virtual LRESULT OnSysCommand(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);
  virtual LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);

  CPaintManagerUI* GetPaintManager() override { return &m_pm; }

protected:
  CPaintManagerUI m_pm;
};

// ---- window operations on handles (false or nothing for a handle that is no screen window) ----
constexpr UINT SPI_GETWORKAREA = 0x0030;
BOOL ShowWindow(HWND hWnd, int nCmdShow);
BOOL GetWindowRect(HWND hWnd, RECT* rc);
BOOL GetClientRect(HWND hWnd, RECT* rc);
BOOL MoveWindow(HWND hWnd, int x, int y, int cx, int cy, BOOL bRepaint = TRUE);
BOOL SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int x, int y, int cx, int cy, UINT uFlags);
BOOL SystemParametersInfo(UINT uiAction, UINT uiParam, void* pvParam, UINT fWinIni);
BOOL IsIconic(HWND hWnd);
BOOL IsZoomed(HWND hWnd);
BOOL SetTimer(HWND hWnd, UINT nIDEvent, UINT uElapse, void* unused = nullptr);
BOOL KillTimer(HWND hWnd, UINT nIDEvent);
CWindowWnd* AsWindow(HWND hWnd);

}  // namespace DuiLib
