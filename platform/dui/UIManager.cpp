/*
 * Runs one window's control tree: it owns the root, the DPI scale, fonts, default attributes, the
 * focus, control timers, option groups and the spreading of notifications to listeners. Qt hosts
 * the window: invalidation becomes a widget update, deferred work goes through zero-delay
 * single-shot timers, and each control timer is a QTimer. Every deferred callback holds a weak
 * pointer to m_alive, which the destructor sets to false, so callbacks arriving after destruction
 * do nothing. Layout is lazy: NeedUpdate sets a flag, and Paint or a queued callback runs
 * DoLayout, the first one followed by "windowinit". A control leaving the tree goes through
 * ReapObjects so no pointer to it stays behind.
 */
#include "platform/dui/UIManager.h"

#include "platform/core/Clock.h"
#include "platform/core/Paths.h"
#include "platform/core/Text.h"
#include "platform/dui/PaintContext.h"
#include "platform/dui/QtHost.h"
#include "platform/dui/UIContainer.h"
#include "platform/dui/UIWindow.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <cwctype>
#include <mutex>

namespace DuiLib {

// Each coordinate goes through Scale on its own, so a rectangle's edges are scaled, not its width
// and height.
RECT CDPI::Scale(RECT rc) const {
  return RECT{Scale(rc.left), Scale(rc.top), Scale(rc.right), Scale(rc.bottom)};
}
SIZE CDPI::Scale(SIZE sz) const { return SIZE{Scale(sz.cx), Scale(sz.cy)}; }
POINT CDPI::Scale(POINT pt) const { return POINT{Scale(pt.x), Scale(pt.y)}; }

// One control timer: when the QTimer fires, the manager delivers UIEVENT_TIMER to the control with
// the id as wParam. The destructor deletes the QTimer only while the pointer is still set.
struct CPaintManagerUI::Timer {
  CControlUI* control = nullptr;
  UINT id = 0;
  QTimer* timer = nullptr;
  ~Timer() { delete timer; }
};

namespace {
// Guards the resource path, which is one value shared by every manager.
std::mutex g_pathMutex;
CDuiString& ResourcePath() {
  static CDuiString path;
  return path;
}
// Lowercases for case-insensitive keys; a null string becomes empty.
CDuiString Lower(LPCTSTR s) {
  CDuiString r = s ? s : L"";
  for (auto& ch : r) ch = static_cast<wchar_t>(std::towlower(ch));
  return r;
}
}  // namespace

// m_alive is shared with deferred callbacks only through weak pointers.
CPaintManagerUI::CPaintManagerUI() : m_alive(std::make_shared<bool>(true)) {
  m_szMaxWindow = SIZE{0, 0};
  m_defaultFont.sFontName = L"WenQuanYi Zen Hei";
  m_defaultFont.iSize = 12;
}

CPaintManagerUI::~CPaintManagerUI() {
  *m_alive = false;
  // Timers stop before the tree is deleted so none fires for a deleted control.
  RemoveAllTimers();
  CControlUI* root = m_pRoot;
  // m_pRoot is cleared before the delete so code reached during the deletion sees no root.
  m_pRoot = nullptr;
  delete root;
  m_postPaint.clear();
  m_asyncNotify.clear();
}

void CPaintManagerUI::Init(CWindowWnd* pWindow, LPCTSTR pstrName) {
  m_pWindow = pWindow;
  m_sName = pstrName ? pstrName : L"";
}

HWND CPaintManagerUI::GetPaintWindow() const { return m_pWindow ? m_pWindow->GetHWND() : nullptr; }

// The Qt widget hosting the manager's window, or null before a window exists; most Qt calls below
// are skipped in that case.
QWidget* WidgetOf(CPaintManagerUI* pm) {
  if (!pm || !pm->GetWindow()) return nullptr;
  return pm->GetWindow()->Host();
}

CDuiString CPaintManagerUI::GetInstancePath() { return qm::Utf8ToWide(qm::ExecutableDir()); }

CDuiString CPaintManagerUI::GetResourcePath() {
  std::lock_guard<std::mutex> lock(g_pathMutex);
  // With no resource path set, resources are looked up next to the executable.
  if (ResourcePath().empty()) return GetInstancePath();
  return ResourcePath();
}

void CPaintManagerUI::SetResourcePath(LPCTSTR pStrPath) {
  std::lock_guard<std::mutex> lock(g_pathMutex);
  CDuiString p = pStrPath ? pStrPath : L"";
  // Backslashes become slashes and a trailing slash is added, so "skin\dark" is stored as
  // "skin/dark/"; an empty path stays empty and GetResourcePath then falls back to the instance
  // path.
  for (auto& ch : p)
    if (ch == L'\\') ch = L'/';
  if (!p.empty() && p.back() != L'/') p += L'/';
  ResourcePath() = p;
}

SIZE CPaintManagerUI::GetClientSize() const {
  QWidget* w = m_pWindow ? m_pWindow->Host() : nullptr;
  if (!w) return SIZE{};
  return SIZE{w->width(), w->height()};
}

void CPaintManagerUI::SetInitSize(int cx, int cy) {
  m_szInitWindowSize = SIZE{cx, cy};
  // The window is resized only before a root is attached and once the window exists; sizes arrive
  // unscaled and are scaled here.
  if (!m_pRoot && m_pWindow && m_pWindow->IsCreated()) m_pWindow->ResizeClient(m_dpi.Scale(cx), m_dpi.Scale(cy));
}

void CPaintManagerUI::SetRoundCorner(int cx, int cy) { m_szRoundCorner = SIZE{cx, cy}; }
void CPaintManagerUI::SetMinInfo(int cx, int cy) {
  m_szMinWindow = SIZE{cx, cy};
  if (QWidget* w = WidgetOf(this)) w->setMinimumSize(m_dpi.Scale(cx), m_dpi.Scale(cy));
}
void CPaintManagerUI::SetMaxInfo(int cx, int cy) {
  m_szMaxWindow = SIZE{cx, cy};
  if (QWidget* w = WidgetOf(this)) {
    // A maximum is applied only when both sizes are positive; otherwise the widget keeps its
    // current limit.
    if (cx > 0 && cy > 0) w->setMaximumSize(m_dpi.Scale(cx), m_dpi.Scale(cy));
  }
}

void CPaintManagerUI::SetDPI(int percent) {
  // A scale change invalidates every size, so both the tree and the manager are marked for layout.
  m_dpi.SetScale(percent);
  if (m_pRoot) m_pRoot->NeedUpdate();
  NeedUpdate();
}

void CPaintManagerUI::SetDefaultFont(LPCTSTR name, int nSize, bool bBold, bool bUnderline, bool bItalic) {
  m_defaultFont = TFontInfo{name ? name : L"", nSize, bBold, bUnderline, bItalic};
}

void CPaintManagerUI::AddFont(int id, LPCTSTR name, int nSize, bool bBold, bool bUnderline, bool bItalic) {
  m_fonts[id] = TFontInfo{name ? name : L"", nSize, bBold, bUnderline, bItalic};
}

TFontInfo* CPaintManagerUI::GetFontInfo(int id) {
  auto it = m_fonts.find(id);
  // An unknown id falls back to the default font, so the result is never null.
  if (it == m_fonts.end()) return &m_defaultFont;
  return &it->second;
}

void CPaintManagerUI::AddDefaultAttributeList(LPCTSTR name, LPCTSTR list) {
  // Names are lowercased on store and on lookup, so "Button" and "button" share one list.
  m_defaultAttrs[Lower(name)] = list ? list : L"";
}

LPCTSTR CPaintManagerUI::GetDefaultAttributeList(LPCTSTR name) const {
  auto it = m_defaultAttrs.find(Lower(name));
  if (it == m_defaultAttrs.end()) return nullptr;
  return it->second.c_str();
}

bool CPaintManagerUI::AttachDialog(CControlUI* pControl) {
  // Focus is cleared before the old tree goes, so its focused control still receives its
  // kill-focus event; the event pointers are reset because they may point into the old tree.
  SetFocus(nullptr);
  m_pEventKey = m_pEventHover = m_pEventClick = nullptr;
  if (m_pRoot) {
    m_postPaint.clear();
    delete m_pRoot;
  }
  m_pRoot = pControl;
  m_bUpdateNeeded = true;
  m_bFirstLayout = true;
  return InitControls(pControl);
}

bool CPaintManagerUI::InitControls(CControlUI* pControl, CControlUI* pParent) {
  if (!pControl) return false;
  // Hands the whole new tree this manager, passing the root's current parent when no parent is
  // given.
  pControl->SetManager(this, pParent ? pParent : pControl->GetParent(), true);
  return true;
}

void CPaintManagerUI::ReapObjects(CControlUI* pControl) {
  // Drops every pointer the manager keeps to a control leaving the tree, so no later event, timer,
  // post-paint or queued notification reaches it; if it held the click, mouse capture ends too.
  if (pControl == m_pEventKey) m_pEventKey = nullptr;
  if (pControl == m_pEventHover) m_pEventHover = nullptr;
  if (pControl == m_pEventClick) {
    m_pEventClick = nullptr;
    m_bMouseCapture = false;
  }
  if (pControl == m_pFocus) m_pFocus = nullptr;
  KillTimer(pControl);
  m_postPaint.erase(std::remove(m_postPaint.begin(), m_postPaint.end(), pControl), m_postPaint.end());
  for (auto& group : m_optionGroups)
    group.second.erase(std::remove(group.second.begin(), group.second.end(), pControl), group.second.end());
  m_asyncNotify.erase(std::remove_if(m_asyncNotify.begin(), m_asyncNotify.end(),
                                     [&](const TNotifyUI& n) { return n.pSender == pControl; }),
                      m_asyncNotify.end());
}

bool CPaintManagerUI::AddOptionGroup(LPCTSTR name, CControlUI* pControl) {
  auto& group = m_optionGroups[name ? name : L""];
  // A control joins a group at most once; a second add returns false.
  if (std::find(group.begin(), group.end(), pControl) != group.end()) return false;
  group.push_back(pControl);
  return true;
}

std::vector<CControlUI*>* CPaintManagerUI::GetOptionGroup(LPCTSTR name) {
  auto it = m_optionGroups.find(name ? name : L"");
  if (it == m_optionGroups.end()) return nullptr;
  return &it->second;
}

void CPaintManagerUI::RemoveOptionGroup(LPCTSTR name, CControlUI* pControl) {
  auto it = m_optionGroups.find(name ? name : L"");
  if (it == m_optionGroups.end()) return;
  auto& g = it->second;
  g.erase(std::remove(g.begin(), g.end(), pControl), g.end());
  // An emptied group is removed, so GetOptionGroup then returns null for it.
  if (g.empty()) m_optionGroups.erase(it);
}

void CPaintManagerUI::RemoveAllOptionGroups() { m_optionGroups.clear(); }

void CPaintManagerUI::SetFocus(CControlUI* pControl, bool bFocusWnd) {
  QWidget* w = WidgetOf(this);
  if (bFocusWnd && w) {
    QWidget* f = QApplication::focusWidget();
    // outside is true when no widget has the keyboard or the one that has it is not this window or
    // inside it.
    bool outside = !f || (f != w && !w->isAncestorOf(f));
    // A native edit inside the window loses the keyboard when the focus control changes,
    // also to none, so an edit that closes on losing it does close.
    bool inNativeChild = f && f != w && w->isAncestorOf(f);
    if ((pControl && outside) || (pControl != m_pFocus && inNativeChild)) w->setFocus(Qt::OtherFocusReason);
  }
  // Refocusing the current control does only the window part above.
  if (pControl == m_pFocus) return;
  if (m_pFocus) {
    TEventUI event;
    event.Type = UIEVENT_KILLFOCUS;
    // The kill-focus event names the control receiving the focus as its sender.
    event.pSender = pControl;
    event.dwTimestamp = GetTickCount();
    CControlUI* old = m_pFocus;
    // m_pFocus is cleared before the event so the old control's handlers already see no focus.
    m_pFocus = nullptr;
    old->Event(event);
    SendNotify(old, L"killfocus");
  }
  if (!pControl) return;
  // A control of another manager, or a hidden or disabled one, is not focused, so the call then
  // ends with no focus at all.
  if (pControl->GetManager() == this && pControl->IsVisible() && pControl->IsEnabled()) {
    m_pFocus = pControl;
    TEventUI event;
    event.Type = UIEVENT_SETFOCUS;
    event.pSender = pControl;
    event.dwTimestamp = GetTickCount();
    m_pFocus->Event(event);
    SendNotify(m_pFocus, L"setfocus");
  }
}

void CPaintManagerUI::SetFocusNeeded(CControlUI* pControl) {
  if (QWidget* w = WidgetOf(this)) w->setFocus(Qt::OtherFocusReason);
  if (!pControl) return;
  if (m_pFocus) {
    TEventUI event;
    event.Type = UIEVENT_KILLFOCUS;
    event.pSender = pControl;
    event.dwTimestamp = GetTickCount();
    CControlUI* old = m_pFocus;
    m_pFocus = nullptr;
    old->Event(event);
    SendNotify(old, L"killfocus");
  }
  // The control is recorded as focused without a set-focus event; the queued callback below sends
  // it.
  m_pFocus = pControl;
  m_bFocusNeeded = true;
  // The control takes the focus on the next layout (its native window may need a place first).
  QPointer<QWidget> guard(WidgetOf(this));
  std::weak_ptr<bool> alive = m_alive;
  QTimer::singleShot(0, [this, alive, pControl] {
    // The callback does nothing once the manager is gone, or if another focus change has happened
    // since.
    if (alive.expired() || !*alive.lock() || !m_bFocusNeeded || m_pFocus != pControl) return;
    m_bFocusNeeded = false;
    // m_pFocus is cleared so SetFocus does not return early on finding the same control, and sends
    // the set-focus event and notification.
    m_pFocus = nullptr;
    SetFocus(pControl);
  });
}

namespace {
// Collects tab stops depth first in child order; a hidden or disabled control excludes its whole
// subtree.
void CollectTabStops(CControlUI* c, std::vector<CControlUI*>* out) {
  if (!c || !c->IsVisible() || !c->IsEnabled()) return;
  if ((c->GetControlFlags() & UIFLAG_TABSTOP) != 0) out->push_back(c);
  if (auto* container = static_cast<IContainerUI*>(c->GetInterface(L"IContainer"))) {
    for (int i = 0; i < container->GetCount(); ++i) CollectTabStops(container->GetItemAt(i), out);
  }
}
}  // namespace

bool CPaintManagerUI::SetNextTabControl(bool bForward) {
  if (!m_pRoot) return false;
  std::vector<CControlUI*> stops;
  CollectTabStops(m_pRoot, &stops);
  // With no tab stops the focus stays put and the call still reports success.
  if (stops.empty()) return true;
  auto it = std::find(stops.begin(), stops.end(), m_pFocus);
  CControlUI* next;
  // The order wraps: with stops A, B, C, forward from C gives A and backward from A gives C; with
  // no focused stop, forward starts at A and backward at C.
  if (it == stops.end()) {
    next = bForward ? stops.front() : stops.back();
  } else if (bForward) {
    next = (it + 1 == stops.end()) ? stops.front() : *(it + 1);
  } else {
    next = (it == stops.begin()) ? stops.back() : *(it - 1);
  }
  SetFocus(next);
  return true;
}

void CPaintManagerUI::DeliverTimer(CControlUI* pControl, UINT id) {
  TEventUI event;
  event.Type = UIEVENT_TIMER;
  event.pSender = pControl;
  event.dwTimestamp = GetTickCount();
  event.wParam = id;
  pControl->Event(event);
}

bool CPaintManagerUI::SetTimer(CControlUI* pControl, UINT nTimerID, UINT uElapse) {
  if (!pControl) return false;
  // A timer with the same control and id is replaced, not doubled.
  KillTimer(pControl, nTimerID);
  auto t = std::make_unique<Timer>();
  t->control = pControl;
  t->id = nTimerID;
  t->timer = new QTimer;
  t->timer->setTimerType(Qt::PreciseTimer);
  // The interval in milliseconds goes through qm::RealMsFor before the QTimer gets it.
  t->timer->setInterval(static_cast<int>(qm::RealMsFor(uElapse)));
  std::weak_ptr<bool> alive = m_alive;
  // The lambda holds the raw control pointer; ReapObjects removes the control's timers before the
  // control is gone.
  QObject::connect(t->timer, &QTimer::timeout, [this, alive, pControl, nTimerID] {
    if (alive.expired() || !*alive.lock()) return;
    DeliverTimer(pControl, nTimerID);
  });
  t->timer->start();
  m_timers.push_back(std::move(t));
  return true;
}

bool CPaintManagerUI::KillTimer(CControlUI* pControl, UINT nTimerID) {
  for (auto it = m_timers.begin(); it != m_timers.end(); ++it) {
    if ((*it)->control == pControl && (*it)->id == nTimerID) {
      // The QTimer may be the one firing now: delete it later.
      (*it)->timer->stop();
      (*it)->timer->deleteLater();
      (*it)->timer = nullptr;
      // Nulling the pointer keeps ~Timer from deleting the QTimer at once when erase destroys the
      // entry.
      m_timers.erase(it);
      return true;
    }
  }
  return false;
}

void CPaintManagerUI::KillTimer(CControlUI* pControl) {
  for (auto it = m_timers.begin(); it != m_timers.end();) {
    if ((*it)->control == pControl) {
      (*it)->timer->stop();
      (*it)->timer->deleteLater();
      (*it)->timer = nullptr;
      // Erasing returns the next entry, so every timer of the control is removed in one walk.
      it = m_timers.erase(it);
    } else {
      ++it;
    }
  }
}

void CPaintManagerUI::RemoveAllTimers() {
  for (auto& t : m_timers) {
    t->timer->stop();
    t->timer->deleteLater();
    // Nulled for the same reason as in KillTimer, since clear destroys every entry.
    t->timer = nullptr;
  }
  m_timers.clear();
}

// Capture is only a flag here; ReapObjects also clears it when the click target leaves.
void CPaintManagerUI::SetCapture() { m_bMouseCapture = true; }
void CPaintManagerUI::ReleaseCapture() { m_bMouseCapture = false; }

namespace {
// Registration lists of the manager: each entry at most once.
template <typename T>
bool AddOnce(std::vector<T*>& list, T* item) {
  // Returns false for a duplicate; RemoveOne removes the first match and returns false when there
  // is none.
  if (std::find(list.begin(), list.end(), item) != list.end()) return false;
  list.push_back(item);
  return true;
}
template <typename T>
bool RemoveOne(std::vector<T*>& list, T* item) {
  auto it = std::find(list.begin(), list.end(), item);
  if (it == list.end()) return false;
  list.erase(it);
  return true;
}
}  // namespace

bool CPaintManagerUI::AddNotifier(INotifyUI* p) { return AddOnce(m_notifiers, p); }

bool CPaintManagerUI::RemoveNotifier(INotifyUI* p) { return RemoveOne(m_notifiers, p); }

void CPaintManagerUI::SendNotify(TNotifyUI& Msg, bool bAsync) {
  // Both paths stamp the message with the last mouse position and the tick count at send time, not
  // at delivery.
  Msg.ptMouse = m_ptLastMousePos;
  Msg.dwTimestamp = GetTickCount();
  if (bAsync) {
    m_asyncNotify.push_back(Msg);
    // Only one delivery callback is queued at a time; messages posted before it runs share it.
    if (!m_asyncScheduled) {
      m_asyncScheduled = true;
      std::weak_ptr<bool> alive = m_alive;
      QTimer::singleShot(0, [this, alive] {
        if (alive.expired() || !*alive.lock()) return;
        SendAsyncNotifies();
      });
    }
    return;
  }
  // The sender sees the message first, then each registered notifier.
  if (Msg.pSender) Msg.pSender->OnNotify(&Msg);
  // A copy of the list is walked so a notifier can add or remove notifiers during delivery.
  std::vector<INotifyUI*> notifiers = m_notifiers;
  for (INotifyUI* n : notifiers) n->Notify(Msg);
}

void CPaintManagerUI::SendAsyncNotifies() {
  // The flag is reset and the queue swapped out first, so messages posted during delivery form a
  // new batch with its own callback.
  m_asyncScheduled = false;
  std::vector<TNotifyUI> pending;
  pending.swap(m_asyncNotify);
  for (auto& msg : pending) {
    if (msg.pSender) msg.pSender->OnNotify(&msg);
    std::vector<INotifyUI*> notifiers = m_notifiers;
    for (INotifyUI* n : notifiers) n->Notify(msg);
  }
}

void CPaintManagerUI::SendNotify(CControlUI* pControl, LPCTSTR pstrMessage, WPARAM wParam, LPARAM lParam, bool bAsync) {
  TNotifyUI msg;
  msg.pSender = pControl;
  msg.sType = pstrMessage ? pstrMessage : L"";
  msg.wParam = wParam;
  msg.lParam = lParam;
  SendNotify(msg, bAsync);
}

bool CPaintManagerUI::AddPreMessageFilter(IMessageFilterUI* f) { return AddOnce(m_preFilters, f); }
bool CPaintManagerUI::RemovePreMessageFilter(IMessageFilterUI* f) { return RemoveOne(m_preFilters, f); }
bool CPaintManagerUI::AddMessageFilter(IMessageFilterUI* f) { return AddOnce(m_filters, f); }
bool CPaintManagerUI::RemoveMessageFilter(IMessageFilterUI* f) { return RemoveOne(m_filters, f); }

bool CPaintManagerUI::AddPostPaint(CControlUI* p) { return AddOnce(m_postPaint, p); }
bool CPaintManagerUI::RemovePostPaint(CControlUI* p) { return RemoveOne(m_postPaint, p); }

void CPaintManagerUI::NeedUpdate() {
  bool wasNeeded = m_bUpdateNeeded;
  m_bUpdateNeeded = true;
  QWidget* w = WidgetOf(this);
  if (!w) return;
  w->update();
  // The widget repaints on every call, but a layout callback is queued only when the flag was
  // clear, so repeated calls before a layout queue just one.
  if (wasNeeded) return;
  // Lay out soon even when nothing paints (hidden or offscreen windows).
  std::weak_ptr<bool> alive = m_alive;
  QTimer::singleShot(0, [this, alive] {
    if (alive.expired() || !*alive.lock()) return;
    if (m_bUpdateNeeded) DoLayout();
  });
}

void CPaintManagerUI::Invalidate() {
  if (QWidget* w = WidgetOf(this)) w->update();
}

void CPaintManagerUI::Invalidate(const RECT& rcItem) {
  if (QWidget* w = WidgetOf(this)) w->update(ToQRect(rcItem).adjusted(-1, -1, 1, 1));
}

void CPaintManagerUI::DoLayout() {
  // The flag is cleared first, so a layout request made during SetPos schedules another pass.
  m_bUpdateNeeded = false;
  if (!m_pRoot) return;
  SIZE sz = GetClientSize();
  RECT rc{0, 0, sz.cx, sz.cy};
  // With an empty client area nothing is laid out, and the flag stays cleared.
  if (IsRectEmpty(rc)) return;
  if (m_pRoot->IsFloat()) {
    // A floating root keeps its own size.
    SIZE fixed = m_dpi.Scale(SIZE{m_pRoot->GetFixedWidth(), m_pRoot->GetFixedHeight()});
    // The fixed sizes are unscaled and scaled here; a fixed size of 0 keeps the client's size on
    // that axis.
    if (fixed.cx > 0) rc.right = fixed.cx;
    if (fixed.cy > 0) rc.bottom = fixed.cy;
  }
  m_pRoot->SetPos(rc, false);
  Invalidate();
}

void CPaintManagerUI::EnsureFirstLayout() {
  if (m_bUpdateNeeded) DoLayout();
  // "windowinit" goes out once per attached tree, synchronously, after the first layout; another
  // layout follows if its handlers asked for one.
  if (!m_bFirstLayout || !m_pRoot) return;
  m_bFirstLayout = false;
  SendNotify(m_pRoot, L"windowinit", 0, 0, false);
  if (m_bUpdateNeeded) DoLayout();
}

void CPaintManagerUI::Paint(HDC hDC, const RECT& rcPaint) {
  if (!m_pRoot) return;
  EnsureFirstLayout();
  if (m_bUpdateNeeded) DoLayout();
  m_pRoot->DoPaint(hDC, rcPaint);
  // Copied so a control can unregister itself while post-painting.
  std::vector<CControlUI*> post = m_postPaint;
  for (CControlUI* c : post) c->DoPostPaint(hDC, rcPaint);
}

namespace {
// Accepts every control it is given, so the flags passed to FindControl alone decide which control
// at the point is returned.
CControlUI* FindByPoint(CControlUI* c, LPVOID pData) {
  (void)pData;
  return c;
}
CControlUI* FindByName(CControlUI* c, LPVOID pData) {
  const CDuiString* name = static_cast<const CDuiString*>(pData);
  return c->GetName() == *name ? c : nullptr;
}
struct ClassQuery {
  CDuiString cls;
  int index;
};
CControlUI* FindByClass(CControlUI* c, LPVOID pData) {
  auto* q = static_cast<ClassQuery*>(pData);
  if (q->cls == c->GetClass()) {
    // The index counts down on each match: with index 1, the first control of the class takes it
    // to 0 and is skipped, and the second is returned.
    if (q->index-- == 0) return c;
  }
  return nullptr;
}
}  // namespace

CControlUI* CPaintManagerUI::FindControl(POINT pt) const {
  if (!m_pRoot) return nullptr;
  return m_pRoot->FindControl(FindByPoint, &pt, UIFIND_VISIBLE | UIFIND_HITTEST | UIFIND_TOP_FIRST);
}

CControlUI* CPaintManagerUI::FindControl(LPCTSTR pstrName) const {
  if (!m_pRoot || !pstrName) return nullptr;
  CDuiString name = pstrName;
  return m_pRoot->FindControl(FindByName, &name, UIFIND_ALL);
}

CControlUI* CPaintManagerUI::FindSubControlByPoint(CControlUI* pParent, POINT pt) const {
  // A null parent searches the whole tree from the root.
  if (!pParent) pParent = m_pRoot;
  if (!pParent) return nullptr;
  return pParent->FindControl(FindByPoint, &pt, UIFIND_VISIBLE | UIFIND_HITTEST | UIFIND_TOP_FIRST);
}

CControlUI* CPaintManagerUI::FindSubControlByName(CControlUI* pParent, LPCTSTR pstrName) const {
  if (!pParent) pParent = m_pRoot;
  if (!pParent || !pstrName) return nullptr;
  CDuiString name = pstrName;
  return pParent->FindControl(FindByName, &name, UIFIND_ALL);
}

CControlUI* CPaintManagerUI::FindSubControlByClass(CControlUI* pParent, LPCTSTR pstrClass, int iIndex) {
  if (!pParent) pParent = m_pRoot;
  if (!pParent || !pstrClass) return nullptr;
  ClassQuery q{pstrClass, iIndex};
  return pParent->FindControl(FindByClass, &q, UIFIND_ALL);
}

}  // namespace DuiLib
