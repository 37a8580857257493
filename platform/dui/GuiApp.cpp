/*
 * Makes one thread the GUI thread over a Qt application and routes the qm message queue, message
 * boxes and file dialogs through it. A wake hook calls ScheduleDrain, which queues Drain on the
 * application. Drain handles one queued message and queues itself again while more wait, so
 * messages keep flowing inside nested modal loops. Other threads reach the GUI thread through a
 * dispatcher window whose message carries the address of a function to run. Presenters and the
 * thread-message handler are shared under one mutex and copied out before they are called.
 * CHostDialog runs its own QEventLoop until the window is destroyed.
 */
#include "platform/dui/GuiApp.h"

#include "platform/core/Dialogs.h"
#include "platform/core/Paths.h"
#include "platform/core/Text.h"
#include "platform/dui/PaintContext.h"
#include "platform/dui/QtHost.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace DuiLib {

namespace {

// The private message code the dispatcher answers by running the function that wParam points to.
constexpr UINT kRunOnGui = WM_USER + 0x3F0;

// Id of the GUI thread, 0 while there is none; IsGuiThread reads it from any thread.
std::atomic<DWORD> g_guiThread{0};
// True while a Drain is queued and not yet started, so wake-ups that arrive meanwhile queue no
// second one.
std::atomic<bool> g_drainScheduled{false};
// Guards the three hooks below; each user copies a hook under the lock and calls the copy outside
// it, so a hook may itself replace hooks.
std::mutex g_hookMutex;
MessageBoxPresenter g_boxPresenter;
FileDialogPresenter g_filePresenter;
std::function<void(const MSG&)> g_threadMessageHandler;

// A window of the GUI thread that runs functions handed over by other threads.
class GuiDispatcher : public qm::Window {
public:
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM) override {
    // wParam is the address of the std::function in RunOnGuiThread's frame; that caller is still
    // inside SendMessage, so the function is alive. A zero wParam is ignored.
    if (msg == kRunOnGui && wParam) return (*reinterpret_cast<std::function<LRESULT()>*>(wParam))();
    return 0;
  }
};
GuiDispatcher* g_dispatcher = nullptr;

void ScheduleDrain();

// Handles one message of the GUI thread's queue, and schedules itself again while more
// wait, so that nested modal loops keep handling them.
void Drain() {
  // Cleared before the peek, so a message posted while this one is handled schedules a fresh
  // Drain.
  g_drainScheduled = false;
  MSG msg;
  if (!PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) return;
  // Scheduled before dispatching, because the dispatch may enter a modal loop and return much
  // later; the queued Drain then runs inside that loop.
  if (PeekMessage(nullptr, nullptr, 0, 0, PM_NOREMOVE)) ScheduleDrain();
  // Messages without a window are thread messages: they go to the handler from
  // SetGuiThreadMessageHandler and are dropped when none is set.
  if (msg.hwnd) {
    DispatchMessage(&msg);
  } else {
    std::function<void(const MSG&)> handler;
    {
      std::lock_guard<std::mutex> lock(g_hookMutex);
      handler = g_threadMessageHandler;
    }
    if (handler) handler(msg);
  }
}

void ScheduleDrain() {
  // exchange returns the old flag, so true means a Drain is already queued. Without an application
  // the flag is reset, so a call after InitGuiThread can still schedule one.
  if (g_drainScheduled.exchange(true)) return;
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) {
    g_drainScheduled = false;
    return;
  }
  // Queued, so Drain runs later from the event loop of the application's thread and not inside the
  // caller.
  QMetaObject::invokeMethod(app, &Drain, Qt::QueuedConnection);
}

// Runs `fn` on the GUI thread and waits for it.
LRESULT RunOnGuiThread(std::function<LRESULT()> fn) {
  // On the GUI thread itself, or before InitGuiThread created the dispatcher, `fn` runs directly
  // on the calling thread.
  if (IsGuiThread() || !g_dispatcher) return fn();
  return ::SendMessage(g_dispatcher, kRunOnGui, reinterpret_cast<WPARAM>(&fn), 0);
}

int ShowQtMessageBox(const std::wstring& text, const std::wstring& caption, UINT type) {
  QMessageBox box;
  box.setWindowTitle(ToQString(caption));
  box.setText(ToQString(text));
  // The 0xF0 bits of `type` pick the icon and the 0x0F bits the buttons, as in the MB_ flags. An
  // unknown icon leaves none, and unknown buttons fall back to OK alone.
  switch (type & 0xF0) {
    case MB_ICONERROR: box.setIcon(QMessageBox::Critical); break;
    case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
    case MB_ICONWARNING: box.setIcon(QMessageBox::Warning); break;
    case MB_ICONINFORMATION: box.setIcon(QMessageBox::Information); break;
    default: break;
  }
  QList<std::pair<QMessageBox::StandardButton, int>> buttons;
  switch (type & 0x0F) {
    case MB_OKCANCEL: buttons = {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}}; break;
    case MB_YESNOCANCEL:
      buttons = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}};
      break;
    case MB_YESNO: buttons = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}}; break;
    default: buttons = {{QMessageBox::Ok, IDOK}}; break;
  }
  QMessageBox::StandardButtons set;
  for (auto& b : buttons) set |= b.first;
  box.setStandardButtons(set);
  // MB_DEFBUTTON2 makes the second button the default when there are at least two; for example,
  // MB_YESNO | MB_DEFBUTTON2 defaults to No.
  int defIndex = (type & MB_DEFBUTTON2) && buttons.size() > 1 ? 1 : 0;
  box.setDefaultButton(buttons[defIndex].first);
  // exec returns the standard button that was pressed, which the loop below maps back to its ID.
  int pressed = box.exec();
  for (auto& b : buttons)
    if (b.first == pressed) return b.second;
  // Closed without a button: Cancel or No where there is one, else the default.
  if ((type & 0x0F) == MB_YESNO) return IDNO;
  if ((type & 0x0F) == MB_OK) return IDOK;
  return IDCANCEL;
}

int MessageBoxOnGui(HWND, const std::wstring& text, const std::wstring& caption, UINT type) {
  // An empty caption becomes the executable's stem before the call crosses threads.
  std::wstring title = caption.empty() ? qm::Utf8ToWide(qm::ExecutableStem()) : caption;
  // Captures by reference, since RunOnGuiThread returns only after the lambda has run.
  return static_cast<int>(RunOnGuiThread([&]() -> LRESULT {
    MessageBoxPresenter presenter;
    {
      std::lock_guard<std::mutex> lock(g_hookMutex);
      presenter = g_boxPresenter;
    }
    if (presenter) return presenter(text, title, type);
    return ShowQtMessageBox(text, title, type);
  }));
}

bool FileDialogOnGui(const std::wstring& filter, const std::wstring& defaultExtension, std::wstring* chosen) {
  // Converted on the calling thread, so both a presenter and QFileDialog get Qt's forms.
  std::wstring qtFilter = QtFilterFromWindows(filter);
  std::wstring suffix = QtSuffixFromWindows(defaultExtension);
  return RunOnGuiThread([&]() -> LRESULT {
           FileDialogPresenter presenter;
           {
             std::lock_guard<std::mutex> lock(g_hookMutex);
             presenter = g_filePresenter;
           }
           if (presenter) return presenter(qtFilter, suffix, chosen) ? 1 : 0;
           QFileDialog dialog(nullptr, QString(), QString(), ToQString(qtFilter));
           dialog.setAcceptMode(QFileDialog::AcceptOpen);
           dialog.setFileMode(QFileDialog::ExistingFile);
           dialog.setDefaultSuffix(ToQString(suffix));  // a name typed without extension gets it
           // Cancel, or an accept with no file selected, leaves *chosen untouched and yields
           // false.
           if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return 0;
           if (chosen) *chosen = FromQString(dialog.selectedFiles().first());
           return 1;
         }) != 0;
}

}  // namespace

// Splits at '|' into alternating description and pattern fields. A pair with both fields empty
// ends the list, and an odd field left at the end is ignored. For example, "Images
// (*.png)|*.png;*.jpg||" splits into three fields; only the first pair is used, giving "Images
// (*.png *.jpg)".
std::wstring QtFilterFromWindows(const std::wstring& filter) {
  std::vector<std::wstring> parts;
  std::wstring cur;
  for (wchar_t ch : filter) {
    if (ch == L'|') {
      parts.push_back(cur);
      cur.clear();
    } else {
      cur += ch;
    }
  }
  if (!cur.empty()) parts.push_back(cur);
  std::wstring out;
  for (size_t i = 0; i + 1 < parts.size(); i += 2) {
    std::wstring desc = parts[i], patterns = parts[i + 1];
    if (desc.empty() && patterns.empty()) break;
    size_t paren = desc.find(L'(');
    // Qt rebuilds the pattern list in parentheses, so the description is cut at its own '(' and
    // its trailing spaces are trimmed; an empty description becomes "Files".
    if (paren != std::wstring::npos) desc = desc.substr(0, paren);
    while (!desc.empty() && desc.back() == L' ') desc.pop_back();
    std::wstring pats;
    std::wstring one;
    auto flush = [&] {
      while (!one.empty() && one.front() == L' ') one.erase(0, 1);
      while (!one.empty() && one.back() == L' ') one.pop_back();
      if (!one.empty()) pats += (pats.empty() ? L"" : L" ") + one;
      one.clear();
    };
    for (wchar_t ch : patterns) {
      if (ch == L';') flush();
      else one += ch;
    }
    flush();
    if (!out.empty()) out += L";;";
    out += (desc.empty() ? std::wstring(L"Files") : desc) + L" (" + pats + L")";
  }
  return out;
}

std::wstring QtSuffixFromWindows(const std::wstring& defaultExtension) {
  // Skips every leading '*' and '.': "*.mbn" gives "mbn", "mbn" stays as it is, and "*." or an
  // empty string give an empty suffix.
  std::size_t start = defaultExtension.find_first_not_of(L"*.");
  return start == std::wstring::npos ? std::wstring() : defaultExtension.substr(start);
}

bool IsGuiThread() { return g_guiThread != 0 && g_guiThread == GetCurrentThreadId(); }

namespace {

// While the Qt application is made: Qt's complaints are kept, and its fatal end goes to
// the caller's handler.
std::function<void(const std::string&)> g_unreachable;
// The first message Qt logs while the application is made; it is the reason handed to
// `unreachable`, even when a later message is the fatal one.
std::string g_firstComplaint;

void WhileStarting(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (g_firstComplaint.empty()) g_firstComplaint = message.toStdString();
  if (type == QtFatalMsg && g_unreachable) g_unreachable(g_firstComplaint);
}

}  // namespace

static bool HaveDisplay() {
  // Any one of the three set to a non-empty value counts as a display; QT_QPA_PLATFORM counts
  // because it can choose a platform that needs no display server.
  for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* v = std::getenv(name);
    if (v && *v) return true;
  }
  return false;
}

bool InitGuiThread(int argc, char** argv, std::function<void(const std::string& reason)> unreachable) {
  if (!QApplication::instance()) {
    // Qt would end the process without a display to connect to.
    if (!HaveDisplay()) return false;
    // Static because QApplication keeps references to argc and argv for as long as it lives. Only
    // argv[0] is passed on, so Qt parses no options from the command line.
    static int s_argc = 1;
    static char s_name[] = "Quenmark";
    static char* s_argv[] = {s_name, nullptr};
    if (argc > 0 && argv) {
      s_argc = 1;
      s_argv[0] = argv[0];
    }
    static QApplication* s_app = nullptr;
    g_unreachable = std::move(unreachable);
    // The logging hook is in place only around construction. Afterwards the previous hook, an
    // empty `unreachable` and an empty complaint are restored.
    const QtMessageHandler previous = qInstallMessageHandler(&WhileStarting);
    s_app = new QApplication(s_argc, s_argv);
    qInstallMessageHandler(previous);
    g_unreachable = {};
    g_firstComplaint.clear();
    (void)s_app;
  }
  // Runs on every call, also when the application already exists, so a later call makes the caller
  // the GUI thread. It then reinstalls the hooks and schedules one Drain for messages already
  // waiting.
  g_guiThread = GetCurrentThreadId();
  if (!g_dispatcher) g_dispatcher = new GuiDispatcher;
  qm::SetQueueWakeHook([] { ScheduleDrain(); });
  qm::SetMessageBoxHandler(&MessageBoxOnGui);
  qm::SetFileDialogHandler(&FileDialogOnGui);
  ScheduleDrain();
  return true;
}

void ShutdownGuiThread() {
  qm::SetMessageBoxHandler({});
  qm::SetFileDialogHandler({});
  if (IsGuiThread()) qm::SetQueueWakeHook({});
  // After this IsGuiThread is false on every thread, while the dispatcher window stays.
  g_guiThread = 0;
}

bool ProcessGuiEvents(int realMs, const std::function<bool()>& until) {
  QElapsedTimer timer;
  timer.start();
  for (;;) {
    if (until && until()) return true;
    // On timeout the result is true only when no `until` was given; for example,
    // ProcessGuiEvents(100) returns true after about 100 ms.
    if (timer.elapsed() >= realMs) return !until;
    // Waits for events a few milliseconds at a time instead of spinning.
    QEventLoop wait;
    // The 5 ms timer ends each nested loop, so `until` and the deadline are checked at least that
    // often even when no events arrive.
    QTimer::singleShot(5, &wait, &QEventLoop::quit);
    wait.exec();
  }
}

void SetGuiThreadMessageHandler(std::function<void(const MSG&)> handler) {
  std::lock_guard<std::mutex> lock(g_hookMutex);
  g_threadMessageHandler = std::move(handler);
}

void SetMessageBoxPresenter(MessageBoxPresenter presenter) {
  std::lock_guard<std::mutex> lock(g_hookMutex);
  g_boxPresenter = std::move(presenter);
}

void SetFileDialogPresenter(FileDialogPresenter presenter) {
  std::lock_guard<std::mutex> lock(g_hookMutex);
  g_filePresenter = std::move(presenter);
}

// ---------------- CHostDialog ----------------

CHostDialog::CHostDialog(int width, int height) : m_width(width), m_height(height) {}

LRESULT CHostDialog::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  switch (uMsg) {
    case WM_CLOSE:
      // Closing the dialog ends its modal loop with IDCANCEL as the result.
      EndDialog(IDCANCEL);
      return 0;
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
      // Keys that reach the dialog itself belong to the hosted window.
      if (m_pClient && m_pClient->IsCreated()) return m_pClient->HandleMessage(uMsg, wParam, lParam);
      return 0;
    case WM_SIZE:
      // Keeps the hosted window over the whole client area at every resize.
      if (m_pClient && m_pClient->IsCreated()) {
        RECT rc = GetClientRect();
        m_pClient->MoveWindow(0, 0, rc.right, rc.bottom);
      }
      return 0;
    default:
      return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
  }
}

int CHostDialog::DoModal() {
  // A borderless popup at the origin with the size given to the constructor.
  Create(nullptr, L"", WS_POPUP | WS_SYSMENU, 0, 0, 0, m_width, m_height);
  // OnInitDialog runs in every case. A dialog already closed by then, for example through
  // EndDialog, returns the result set there and is never shown.
  if (!OnInitDialog() && !IsCreated()) return static_cast<int>(m_nModalResult);
  if (!IsCreated()) return static_cast<int>(m_nModalResult);
  if (!m_hidden) ShowWindow(true, true);
  // The keyboard goes to the hosted window.
  if (m_pClient && m_pClient->Host() && IsCreated()) m_pClient->Host()->setFocus(Qt::OtherFocusReason);
  // The loop runs until the dialog is closed, hidden or not.
  QPointer<CWindowHost> host(Host());
  QEventLoop loop;
  // The host gets the loop through modalLoop. The QPointer turns null if the host is deleted while
  // the loop runs, so the field is cleared only on a live host.
  host->modalLoop = &loop;
  // A window destroyed before the loop starts skips the loop altogether.
  if (!host->destroyed) loop.exec();
  if (host) host->modalLoop = nullptr;
  return static_cast<int>(m_nModalResult);
}

void CHostDialog::EndDialog(int nResult) {
  // Stored before DestroyWindow, so DoModal returns this value once the window is gone.
  m_nModalResult = static_cast<UINT>(nResult);
  DestroyWindow();
}

void CHostDialog::SetClientWindow(CWindowWnd* child) {
  m_pClient = child;
}

void CHostDialog::HideDialog() {
  // Hiding does not end the loop. A dialog hidden before DoModal shows it stays hidden while
  // DoModal's loop runs.
  m_hidden = true;
  ShowWindow(false, false);
}

}  // namespace DuiLib
