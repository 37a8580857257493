/*
 * Window layer built on Qt widgets. Each created CWindowWnd holds a CWindowHost that carries the
 * created and destroyed flags, the timers and any modal loop, and messages arrive at the virtual
 * HandleMessage. WindowImplBase loads a skin into its paint manager on WM_CREATE. It then
 * dispatches messages to its own handlers first, then to HandleCustomMessage, then to the paint
 * manager. Teardown runs in order: DestroyWindow sends WM_DESTROY, stops the timers, hides the
 * window, ends any modal loop, and queues OnFinalMessage for the event loop. The handle functions
 * at the end map a handle to its window and forward to the members.
 */
#include "platform/dui/UIWindow.h"

#include "platform/core/Clock.h"
#include "platform/dui/PaintContext.h"
#include "platform/dui/QtHost.h"
#include "platform/dui/UIDlgBuilder.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>

#include <cstdio>

namespace DuiLib {

CWindowWnd* AsWindow(HWND hWnd) {
  if (!qm::IsWindow(hWnd)) return nullptr;
  return dynamic_cast<CWindowWnd*>(hWnd);
}

CWindowWnd::CWindowWnd() = default;

// Clearing m_alive first cancels a queued OnFinalMessage. The host is marked destroyed and
// unlinked from this object before it is deleted, and a running modal loop returns the modal
// result.
CWindowWnd::~CWindowWnd() {
  m_alive.reset();
  if (m_host) {
    CWindowHost* host = m_host;
    m_host = nullptr;
    host->destroyed = true;
    host->owner = nullptr;
    if (host->modalLoop) host->modalLoop->exit(static_cast<int>(m_nModalResult));
    delete host;
  }
}

LPCTSTR CWindowWnd::GetSuperClassName() const { return nullptr; }
UINT CWindowWnd::GetClassStyle() const { return 0; }

// A second call returns the existing handle. The window becomes a child only with WS_CHILD and a
// live parent; otherwise it is a frameless top-level window, owned by the parent's top-level
// widget when there is one.
HWND CWindowWnd::Create(HWND hwndParent, LPCTSTR pstrName, DWORD dwStyle, DWORD, int x, int y, int cx, int cy, void*) {
  if (m_host) return GetHWND();
  m_hParent = hwndParent;
  m_sName = pstrName ? pstrName : L"";
  m_dwStyle = dwStyle;
  CWindowWnd* parent = AsWindow(hwndParent);
  QWidget* parentWidget = parent ? parent->m_host : nullptr;
  bool child = (dwStyle & WS_CHILD) != 0 && parentWidget;
  if (child) {
    m_host = new CWindowHost(this, parentWidget, Qt::Widget);
  } else {
    // Skinned windows draw their own frame and caption.
    m_host = new CWindowHost(this, parentWidget ? parentWidget->window() : nullptr,
                             Qt::Window | Qt::FramelessWindowHint);
  }
  m_host->setWindowTitle(ToQString(m_sName));
  m_host->move(x, y);
  if (cx > 0 && cy > 0) m_host->resize(cx, cy);
  m_host->created = true;
  HandleMessage(WM_CREATE, 0, 0);
  // A WM_CREATE handler may destroy the window, so it is shown only if it still exists.
  if (m_host && !m_host->destroyed && (dwStyle & WS_VISIBLE) != 0) m_host->show();
  return GetHWND();
}

HWND CWindowWnd::Create(HWND hwndParent, LPCTSTR pstrName, DWORD dwStyle, DWORD dwExStyle, const RECT& rc, void* hMenu) {
  return Create(hwndParent, pstrName, dwStyle, dwExStyle, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, hMenu);
}

bool CWindowWnd::IsCreated() const { return m_host && m_host->created && !m_host->destroyed; }

void CWindowWnd::ShowWindow(bool bShow, bool bTakeFocus) {
  if (!IsCreated()) return;
  if (!bShow) {
    m_host->hide();
    return;
  }
  m_host->show();
  if (bTakeFocus && m_host->isWindow()) {
    m_host->raise();
    m_host->activateWindow();
  }
}

// A visible window is hidden before its modality is set, and the modality then applies when
// ShowWindow shows it again. The QPointer becomes null if the host is deleted while the loop runs.
// The loop is skipped when the window was destroyed during the show. Otherwise it runs until
// DestroyWindow or the destructor exits it.
UINT CWindowWnd::ShowModal() {
  if (!IsCreated()) return 0;
  m_nModalResult = 0;
  QPointer<CWindowHost> host(m_host);
  if (host->isWindow()) {
    bool visible = host->isVisible();
    if (visible) host->hide();
    host->setWindowModality(Qt::ApplicationModal);
  }
  ShowWindow(true, true);
  QEventLoop loop;
  host->modalLoop = &loop;
  if (!host->destroyed) loop.exec();
  if (host) host->modalLoop = nullptr;
  return m_nModalResult;
}

bool CWindowWnd::IsModal() const { return m_host && m_host->modalLoop != nullptr; }

// WM_CLOSE carries nRet, and HandleMessage stores it as the modal result before destroying the
// window.
void CWindowWnd::Close(UINT nRet) { ::PostMessage(GetHWND(), WM_CLOSE, nRet, 0); }

// A child is centred in its parent's client area. A top-level window is centred over a visible,
// non-minimized parent, or else over the primary screen's work area. With area 0,0,1920,1080 and
// size 800x600 the window goes to 560,240.
void CWindowWnd::CenterWindow() {
  if (!IsCreated()) return;
  QRect area;
  CWindowWnd* parent = AsWindow(m_hParent);
  QWidget* top = parent && parent->m_host ? parent->m_host->window() : nullptr;
  if (!m_host->isWindow()) {
    QWidget* p = m_host->parentWidget();
    area = p ? QRect(QPoint(0, 0), p->size()) : QRect();
  } else if (top && top->isVisible() && !top->isMinimized()) {
    area = top->frameGeometry();
  } else {
    QScreen* screen = QGuiApplication::primaryScreen();
    area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
  }
  QSize sz = m_host->size();
  int x = area.left() + (area.width() - sz.width()) / 2;
  int y = area.top() + (area.height() - sz.height()) / 2;
  if (m_host->isWindow()) {
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
      QRect work = screen->availableGeometry();
      // Only the left and top edges are kept inside the work area, so a window larger than the
      // screen keeps its top-left corner on screen.
      if (x < work.left()) x = work.left();
      if (y < work.top()) y = work.top();
    }
  }
  m_host->move(x, y);
}

void CWindowWnd::ResizeClient(int cx, int cy) {
  if (!IsCreated()) return;
  QSize sz = m_host->size();
  if (cx >= 0) sz.setWidth(cx);
  if (cy >= 0) sz.setHeight(cy);
  m_host->resize(sz);
}

void CWindowWnd::DestroyWindow() {
  if (!IsCreated()) return;
  HandleMessage(WM_DESTROY, 0, 0);
  if (!m_host) return;
  m_host->destroyed = true;
  // Stops the timers so that none is delivered after WM_DESTROY.
  for (auto& t : m_host->timers) t.second->stop();
  m_host->hide();
  if (m_host->modalLoop) m_host->modalLoop->exit(static_cast<int>(m_nModalResult));
  // From the event loop, once the message being handled has returned: a window may
  // delete itself in OnFinalMessage. A window destroyed before then gets none.
  std::weak_ptr<bool> alive = m_alive;
  QTimer::singleShot(0, QCoreApplication::instance(), [this, alive] {
    if (!alive.expired()) OnFinalMessage(GetHWND());
  });
}

LRESULT CWindowWnd::SendMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  return ::SendMessage(GetHWND(), uMsg, wParam, lParam);
}

LRESULT CWindowWnd::PostMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  return ::PostMessage(GetHWND(), uMsg, wParam, lParam);
}

LRESULT CWindowWnd::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  (void)lParam;
  switch (uMsg) {
    case WM_CLOSE:
      m_nModalResult = static_cast<UINT>(wParam);
      DestroyWindow();
      return 0;
    case WM_SYSCOMMAND:
      // System commands are compared with their low four bits cleared.
      switch (wParam & 0xFFF0) {
        case SC_MINIMIZE: Minimize(); break;
        case SC_MAXIMIZE: Maximize(); break;
        case SC_RESTORE: Restore(); break;
        // Closing is posted rather than done at once, so it runs after the current message
        // returns, with a modal result of 0.
        case SC_CLOSE: ::PostMessage(GetHWND(), WM_CLOSE, 0, 0); break;
        default: break;
      }
      return 0;
    default:
      return 0;
  }
}

void CWindowWnd::OnFinalMessage(HWND) {}

bool CWindowWnd::PreTranslateMessage(UINT, WPARAM, LPARAM) { return false; }

RECT CWindowWnd::GetWindowRect() const {
  if (!IsCreated()) return RECT{};
  if (m_host->isWindow()) return ToRect(m_host->geometry());
  QPoint p = m_host->mapToGlobal(QPoint(0, 0));
  return ToRect(QRect(p, m_host->size()));
}

RECT CWindowWnd::GetClientRect() const {
  if (!IsCreated()) return RECT{};
  return RECT{0, 0, m_host->width(), m_host->height()};
}

void CWindowWnd::MoveWindow(int x, int y, int cx, int cy) {
  if (!IsCreated()) return;
  // A maximized or minimized window is first returned to normal, so the given geometry applies to
  // a normal window.
  if (m_host->isWindow() && (m_host->isMaximized() || m_host->isMinimized())) m_host->showNormal();
  m_host->setGeometry(x, y, std::max(0, cx), std::max(0, cy));
}

void CWindowWnd::Minimize() {
  if (IsCreated()) m_host->window()->showMinimized();
}
void CWindowWnd::Maximize() {
  if (IsCreated()) m_host->window()->showMaximized();
}
void CWindowWnd::Restore() {
  if (IsCreated()) m_host->window()->showNormal();
}
bool CWindowWnd::IsMinimized() const { return IsCreated() && m_host->window()->isMinimized(); }
bool CWindowWnd::IsMaximized() const { return IsCreated() && m_host->window()->isMaximized(); }
bool CWindowWnd::IsVisibleOnScreen() const { return IsCreated() && m_host->isVisible(); }

bool CWindowWnd::SetWindowTimer(UINT id, UINT elapse) {
  if (!IsCreated()) return false;
  // Reusing an id restarts the same timer with the new interval. Timeouts arrive as WM_TIMER with
  // the id in wParam. The host is the connection context, so the connection ends when the host is
  // destroyed.
  QTimer*& t = m_host->timers[id];
  if (!t) {
    t = new QTimer;
    t->setTimerType(Qt::PreciseTimer);
    CWindowHost* host = m_host;
    QObject::connect(t, &QTimer::timeout, host, [host, id] { host->Deliver(WM_TIMER, id, 0); });
  }
  t->setInterval(static_cast<int>(qm::RealMsFor(elapse)));
  t->start();
  return true;
}

bool CWindowWnd::KillWindowTimer(UINT id) {
  if (!m_host) return false;
  auto it = m_host->timers.find(id);
  if (it == m_host->timers.end()) return false;
  it->second->stop();
  // deleteLater is used because this timer's own timeout may be the one being delivered right now.
  it->second->deleteLater();
  m_host->timers.erase(it);
  return true;
}

// ---------------- WindowImplBase ----------------

WindowImplBase::WindowImplBase() = default;
WindowImplBase::~WindowImplBase() = default;

LPCTSTR WindowImplBase::GetSuperClassName() const { return nullptr; }

LRESULT WindowImplBase::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  LRESULT lRes = 0;
  bool bHandled = true;
  switch (uMsg) {
    case WM_CREATE: lRes = OnCreate(uMsg, wParam, lParam, bHandled); break;
    case WM_CLOSE: lRes = OnClose(uMsg, wParam, lParam, bHandled); break;
    case WM_DESTROY: lRes = OnDestroy(uMsg, wParam, lParam, bHandled); break;
    case WM_SIZE: lRes = OnSize(uMsg, wParam, lParam, bHandled); break;
    case WM_KEYDOWN: lRes = OnKeyDown(uMsg, wParam, lParam, bHandled); break;
    case WM_SYSCOMMAND: lRes = OnSysCommand(uMsg, wParam, lParam, bHandled); break;
    default: bHandled = false; break;
  }
  // A message handled by one of the handlers above never reaches HandleCustomMessage or the paint
  // manager.
  if (bHandled) return lRes;
  lRes = HandleCustomMessage(uMsg, wParam, lParam, bHandled);
  if (bHandled) return lRes;
  // A window closed by an earlier step of the same input no longer hands it to its controls.
  if (!IsCreated()) return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
  if (m_pm.MessageHandler(uMsg, wParam, lParam, lRes)) return lRes;
  return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
}

// Unregisters this window from its own paint manager's notifications.
void WindowImplBase::OnFinalMessage(HWND) { m_pm.RemoveNotifier(this); }

void WindowImplBase::InitWindow() {}

void WindowImplBase::OnClick(TNotifyUI& msg) {
  CDuiString name = msg.pSender ? msg.pSender->GetName() : CDuiString();
  // Handles the caption buttons by name. Close is posted; minimize, maximize and restore are sent
  // and take effect at once.
  if (name == L"closebtn") Close();
  else if (name == L"minbtn") SendMessage(WM_SYSCOMMAND, SC_MINIMIZE, 0);
  else if (name == L"maxbtn") SendMessage(WM_SYSCOMMAND, SC_MAXIMIZE, 0);
  else if (name == L"restorebtn") SendMessage(WM_SYSCOMMAND, SC_RESTORE, 0);
}

void WindowImplBase::Notify(TNotifyUI& msg) {
  if (msg.sType == L"click") OnClick(msg);
}

CControlUI* WindowImplBase::CreateControl(LPCTSTR) { return nullptr; }
LPCTSTR WindowImplBase::QueryControlText(LPCTSTR, LPCTSTR) { return L""; }

LRESULT WindowImplBase::MessageHandler(UINT, WPARAM, LPARAM, bool& bHandled) {
  bHandled = false;
  return 0;
}

CDuiString WindowImplBase::GetSkinFolder() { return CDuiString(); }

LRESULT WindowImplBase::ResponseDefaultKeyEvent(WPARAM) { return FALSE; }

// A skin file given with an absolute path is read from there.
static CDuiString JoinSkinPath(const CDuiString& base, const CDuiString& folder, const CDuiString& file) {
  // Backslashes become slashes and repeated slashes collapse: base "/res/", folder "skin" and file
  // "main.xml" join as "/res//skin/main.xml" and come out as "/res/skin/main.xml".
  CDuiString joined = !file.empty() && file[0] == L'/' ? file : base + L"/" + folder + L"/" + file;
  CDuiString out;
  for (wchar_t ch : joined) {
    if (ch == L'\\') ch = L'/';
    if (ch == L'/' && !out.empty() && out.back() == L'/') continue;
    out += ch;
  }
  return out;
}

CDuiString WindowImplBase::GetSkinPath() {
  return JoinSkinPath(CPaintManagerUI::GetResourcePath(), GetSkinFolder(), GetSkinFile());
}

LRESULT WindowImplBase::OnCreate(UINT, WPARAM, LPARAM, bool&) {
  // Init must come before builder.Create, which receives the manager. A skin that fails to load
  // logs the path and the builder's error and returns -1. The notifier is added after the dialog
  // is attached, so InitWindow runs with the controls in place.
  m_pm.Init(this);
  CDialogBuilder builder;
  CDuiString path = GetSkinPath();
  CControlUI* root = builder.Create(path.c_str(), nullptr, this, &m_pm);
  if (!root) {
    std::fprintf(stderr, "skin %ls not loaded: %ls\n", path.c_str(), builder.GetLastErrorMessage().c_str());
    return -1;
  }
  m_pm.AttachDialog(root);
  m_pm.AddNotifier(this);
  InitWindow();
  return 0;
}

LRESULT WindowImplBase::OnClose(UINT, WPARAM, LPARAM, bool& bHandled) {
  bHandled = false;
  return 0;
}

LRESULT WindowImplBase::OnDestroy(UINT, WPARAM, LPARAM, bool& bHandled) {
  bHandled = false;
  return 0;
}

LRESULT WindowImplBase::OnSize(UINT, WPARAM, LPARAM, bool& bHandled) {
  bHandled = false;
  return 0;
}

LRESULT WindowImplBase::OnKeyDown(UINT, WPARAM wParam, LPARAM, bool& bHandled) {
  bHandled = false;
  // Return and Escape are offered to ResponseDefaultKeyEvent, but the key still goes on to the
  // paint manager because bHandled stays false.
  if (wParam == VK_RETURN || wParam == VK_ESCAPE) ResponseDefaultKeyEvent(wParam);
  return 0;
}

LRESULT WindowImplBase::OnSysCommand(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) {
  // The maximized state is compared before and after the command. After maximizing, zoomed is
  // false, so the maximize button is hidden and the restore button shown; restoring does the
  // reverse.
  bool zoomed = IsMaximized();
  LRESULT r = CWindowWnd::HandleMessage(uMsg, wParam, lParam);
  if (IsMaximized() != zoomed) {
    CControlUI* maxBtn = m_pm.FindControl(L"maxbtn");
    CControlUI* restoreBtn = m_pm.FindControl(L"restorebtn");
    if (maxBtn) maxBtn->SetVisible(zoomed);
    if (restoreBtn) restoreBtn->SetVisible(!zoomed);
  }
  bHandled = true;
  return r;
}

LRESULT WindowImplBase::HandleCustomMessage(UINT, WPARAM, LPARAM, bool& bHandled) {
  bHandled = false;
  return 0;
}

// ---------------- operations on handles ----------------

BOOL ShowWindow(HWND hWnd, int nCmdShow) {
  CWindowWnd* w = AsWindow(hWnd);
  if (!w || !w->IsCreated()) return FALSE;
  switch (nCmdShow) {
    case SW_HIDE: w->ShowWindow(false, false); break;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED: w->Minimize(); break;
    case SW_SHOWMAXIMIZED: w->Maximize(); break;
    case SW_RESTORE: w->Restore(); break;
    // Any other command shows the window, and it takes focus unless nCmdShow is 4.
    default: w->ShowWindow(true, nCmdShow != 4); break;
  }
  return TRUE;
}

BOOL GetWindowRect(HWND hWnd, RECT* rc) {
  CWindowWnd* w = AsWindow(hWnd);
  if (!w || !w->IsCreated() || !rc) return FALSE;
  *rc = w->GetWindowRect();
  return TRUE;
}

BOOL GetClientRect(HWND hWnd, RECT* rc) {
  CWindowWnd* w = AsWindow(hWnd);
  if (!w || !w->IsCreated() || !rc) return FALSE;
  *rc = w->GetClientRect();
  return TRUE;
}

BOOL MoveWindow(HWND hWnd, int x, int y, int cx, int cy, BOOL) {
  CWindowWnd* w = AsWindow(hWnd);
  if (!w || !w->IsCreated()) return FALSE;
  w->MoveWindow(x, y, cx, cy);
  return TRUE;
}

BOOL SetWindowPos(HWND hWnd, HWND, int x, int y, int cx, int cy, UINT uFlags) {
  CWindowWnd* w = AsWindow(hWnd);
  if (!w || !w->IsCreated()) return FALSE;
  RECT rc = w->GetWindowRect();
  // Missing values are filled from the current geometry, so a move-only or size-only call keeps
  // the other part.
  if (uFlags & SWP_NOMOVE) {
    x = rc.left;
    y = rc.top;
  }
  if (uFlags & SWP_NOSIZE) {
    cx = rc.right - rc.left;
    cy = rc.bottom - rc.top;
  }
  if (!(uFlags & SWP_NOMOVE) || !(uFlags & SWP_NOSIZE)) w->MoveWindow(x, y, cx, cy);
  if (uFlags & SWP_HIDEWINDOW) w->ShowWindow(false, false);
  if (uFlags & SWP_SHOWWINDOW) w->ShowWindow(true, !(uFlags & SWP_NOACTIVATE));
  // Raises the window unless z-order is to be kept or the window is being hidden.
  if (!(uFlags & SWP_NOZORDER) && !(uFlags & SWP_HIDEWINDOW) && w->Host()) w->Host()->window()->raise();
  return TRUE;
}

BOOL SystemParametersInfo(UINT uiAction, UINT, void* pvParam, UINT) {
  if (uiAction != SPI_GETWORKAREA || !pvParam) return FALSE;
  QScreen* screen = QGuiApplication::primaryScreen();
  // With no primary screen, a fixed 1024x768 area is returned.
  QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
  *static_cast<RECT*>(pvParam) = ToRect(area);
  return TRUE;
}

BOOL IsIconic(HWND hWnd) {
  CWindowWnd* w = AsWindow(hWnd);
  return w && w->IsMinimized() ? TRUE : FALSE;
}

BOOL IsZoomed(HWND hWnd) {
  CWindowWnd* w = AsWindow(hWnd);
  return w && w->IsMaximized() ? TRUE : FALSE;
}

BOOL SetTimer(HWND hWnd, UINT nIDEvent, UINT uElapse, void*) {
  CWindowWnd* w = AsWindow(hWnd);
  return w && w->SetWindowTimer(nIDEvent, uElapse) ? TRUE : FALSE;
}

BOOL KillTimer(HWND hWnd, UINT nIDEvent) {
  CWindowWnd* w = AsWindow(hWnd);
  return w && w->KillWindowTimer(nIDEvent) ? TRUE : FALSE;
}

}  // namespace DuiLib
