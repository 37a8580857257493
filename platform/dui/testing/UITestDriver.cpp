/*
 * Drives skinned windows from tests and fuzzers by turning control names or points into Qt mouse,
 * wheel and key events sent straight to the window's host widget, offscreen. Positions come from
 * the paint manager after a fresh layout, so each helper that takes a control name lays out first
 * and then reads the control's rectangle. Because any handler may destroy the window, the
 * multi-event helpers hold the host in a QPointer and stop sending once it is gone. ExerciseWindow
 * creates a window at a fixed size, waits for it to become active, and DriveControls replays a set
 * of gestures over each visible control's rectangle. The painting and pixel helpers render or grab
 * the host widget, and the lookup helpers find live windows through their CWindowHost widgets.
 */
#include "platform/dui/testing/UITestDriver.h"

#include "platform/dui/PaintContext.h"
#include "platform/dui/QtHost.h"
#include "platform/dui/UIList.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QImage>
#include <QPixmap>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <cstdlib>

namespace DuiLib::uitest {

bool StartOffscreen(const std::wstring& resourcePath) {
  // Qt reads the platform name when the application object is built, so this must come before
  // InitGuiThread.
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  if (!InitGuiThread()) return false;
  CPaintManagerUI::SetResourcePath(resourcePath.c_str());
  return true;
}

// Positions read by the helpers below are only current after this, so they call it before reading
// GetPos.
void Layout(CWindowWnd* wnd) {
  if (!wnd) return;
  if (CPaintManagerUI* pm = wnd->GetPaintManager()) {
    pm->EnsureFirstLayout();
    pm->DoLayout();
  }
}

CControlUI* FindControl(CWindowWnd* wnd, LPCTSTR name) {
  CPaintManagerUI* pm = wnd ? wnd->GetPaintManager() : nullptr;
  return pm ? pm->FindControl(name) : nullptr;
}

static bool CentreOf(CWindowWnd* wnd, LPCTSTR name, POINT* pt) {
  Layout(wnd);
  CControlUI* c = FindControl(wnd, name);
  // A hidden control, or one with no area, yields no point, so Click fails instead of hitting
  // whatever lies at a stale position.
  if (!c || !c->IsVisible()) return false;
  RECT rc = c->GetPos();
  // The centre uses integer halves: rc {10,20,31,40} gives (20,30).
  if (IsRectEmpty(rc)) return false;
  *pt = POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
  return true;
}

static void SendMouse(QWidget* w, QEvent::Type type, POINT pt, Qt::MouseButton button, Qt::MouseButtons buttons) {
  QPointF local(pt.x, pt.y);
  QMouseEvent e(type, local, w->mapToGlobal(local), button, buttons, Qt::NoModifier);
  QApplication::sendEvent(w, &e);
}

static bool Press(CWindowWnd* wnd, POINT pt, Qt::MouseButton button, bool dbl) {
  if (!wnd || !wnd->Host() || !wnd->IsCreated()) return false;
  // The QPointer clears itself if a handler deletes the host, so later events are skipped; the
  // gesture still counts as sent and answers true.
  QPointer<QWidget> w(wnd->Host());
  // The move comes first so the control under the point sees the pointer before the press, as with
  // real input.
  SendMouse(w, QEvent::MouseMove, pt, Qt::NoButton, Qt::NoButton);
  if (!w) return true;
  SendMouse(w, QEvent::MouseButtonPress, pt, button, button);
  if (!w) return true;
  SendMouse(w, QEvent::MouseButtonRelease, pt, button, Qt::NoButton);
  // The double click follows Qt's own order: press, release, double click, release.
  if (dbl && w) {
    SendMouse(w, QEvent::MouseButtonDblClick, pt, button, button);
    if (w) SendMouse(w, QEvent::MouseButtonRelease, pt, button, Qt::NoButton);
  }
  return true;
}

bool ClickAt(CWindowWnd* wnd, POINT pt) { return Press(wnd, pt, Qt::LeftButton, false); }
bool DoubleClickAt(CWindowWnd* wnd, POINT pt) { return Press(wnd, pt, Qt::LeftButton, true); }

bool Click(CWindowWnd* wnd, LPCTSTR controlName) {
  POINT pt;
  return CentreOf(wnd, controlName, &pt) && ClickAt(wnd, pt);
}

bool DoubleClick(CWindowWnd* wnd, LPCTSTR controlName) {
  POINT pt;
  return CentreOf(wnd, controlName, &pt) && DoubleClickAt(wnd, pt);
}

static bool ItemCentre(CWindowWnd* wnd, LPCTSTR containerName, int index, POINT* pt) {
  Layout(wnd);
  CControlUI* c = FindControl(wnd, containerName);
  auto* container = c ? static_cast<IContainerUI*>(c->GetInterface(L"IContainer")) : nullptr;
  CControlUI* item = container ? container->GetItemAt(index) : nullptr;
  if (!item || !item->IsVisible()) return false;
  // A list scrolls the item into view first and is laid out again, so the item's position is read
  // after the scroll.
  if (auto* list = static_cast<CListUI*>(c->GetInterface(L"List"))) {
    list->EnsureVisible(index);
    Layout(wnd);
  }
  RECT rc = item->GetPos();
  if (IsRectEmpty(rc)) return false;
  *pt = POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
  return true;
}

bool ClickItem(CWindowWnd* wnd, LPCTSTR containerName, int index) {
  POINT pt;
  return ItemCentre(wnd, containerName, index, &pt) && ClickAt(wnd, pt);
}

bool DoubleClickItem(CWindowWnd* wnd, LPCTSTR containerName, int index) {
  POINT pt;
  return ItemCentre(wnd, containerName, index, &pt) && DoubleClickAt(wnd, pt);
}

bool RightClick(CWindowWnd* wnd, LPCTSTR controlName) {
  POINT pt;
  return CentreOf(wnd, controlName, &pt) && Press(wnd, pt, Qt::RightButton, false);
}

bool MoveMouse(CWindowWnd* wnd, POINT pt) {
  if (!wnd || !wnd->Host()) return false;
  SendMouse(wnd->Host(), QEvent::MouseMove, pt, Qt::NoButton, Qt::NoButton);
  return true;
}

bool ButtonDownAt(CWindowWnd* wnd, POINT pt) {
  if (!wnd || !wnd->Host() || !wnd->IsCreated()) return false;
  QPointer<QWidget> w(wnd->Host());
  SendMouse(w, QEvent::MouseMove, pt, Qt::NoButton, Qt::NoButton);
  // Only the press is sent; the release is left to ButtonUpAt, so a test can hold the button
  // across MoveHeldTo calls.
  if (w) SendMouse(w, QEvent::MouseButtonPress, pt, Qt::LeftButton, Qt::LeftButton);
  return true;
}

bool MoveHeldTo(CWindowWnd* wnd, POINT pt) {
  if (!wnd || !wnd->Host()) return false;
  // No button changes, but the left one counts as held, which is what a drag looks like.
  SendMouse(wnd->Host(), QEvent::MouseMove, pt, Qt::NoButton, Qt::LeftButton);
  return true;
}

bool ButtonUpAt(CWindowWnd* wnd, POINT pt) {
  if (!wnd || !wnd->Host()) return false;
  SendMouse(wnd->Host(), QEvent::MouseButtonRelease, pt, Qt::LeftButton, Qt::NoButton);
  return true;
}

bool Drag(CWindowWnd* wnd, POINT from, POINT to, int steps) {
  if (!wnd || !wnd->Host() || !wnd->IsCreated()) return false;
  // The window may go away on any of these; its widget tells.
  QPointer<QWidget> w(wnd->Host());
  SendMouse(w, QEvent::MouseMove, from, Qt::NoButton, Qt::NoButton);
  if (w) SendMouse(w, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
  // Steps below 1 become 1, which also keeps the division below away from zero.
  steps = std::max(1, steps);
  for (int i = 1; i <= steps && w; ++i) {
    // Each point is interpolated with integer division, and the last lands exactly on `to`: from
    // (0,0) to (10,5) in 3 steps gives (3,1), (6,3), (10,5).
    POINT pt{from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps};
    SendMouse(w, QEvent::MouseMove, pt, Qt::NoButton, Qt::LeftButton);
  }
  if (w) SendMouse(w, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
  return true;
}

bool WheelAt(CWindowWnd* wnd, POINT pt, int steps) {
  if (!wnd || !wnd->Host()) return false;
  QPointer<QWidget> host(wnd->Host());
  // childAt picks the deepest child under the point; with none, the host itself takes the wheel.
  QPointer<QWidget> target(host->childAt(QPoint(pt.x, pt.y)));
  if (!target) target = host;
  // A widget that leaves the wheel hands it to its parent, as Qt does with real input
  // (and not with events sent by a program).
  while (target && host) {
    QPointF local = target->mapFrom(host, QPointF(pt.x, pt.y));
    // 120 units of angle delta is one wheel notch, so steps 1 gives 120 and steps -2 gives -240.
    QWheelEvent e(local, target->mapToGlobal(local), QPoint(), QPoint(0, 120 * steps), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &e);
    // The climb stops at the first widget that accepts the event, or at the host.
    if (e.isAccepted() || target == host) break;
    target = target->parentWidget();
  }
  return true;
}

bool Wheel(CWindowWnd* wnd, LPCTSTR controlName, int steps) {
  POINT pt;
  return CentreOf(wnd, controlName, &pt) && WheelAt(wnd, pt, steps);
}

static QWidget* KeyTarget(CWindowWnd* wnd) {
  if (!wnd || !wnd->Host()) return nullptr;
  QWidget* host = wnd->Host();
  QWidget* f = QApplication::focusWidget();
  // The application's focus widget is used only when it lies inside this window; next comes the
  // host's own remembered focus child, and last the host.
  if (f && (f == host || host->isAncestorOf(f))) return f;
  QWidget* inner = host->focusWidget();
  if (inner && (inner == host || host->isAncestorOf(inner))) return inner;
  return host;
}

static int QtKeyOf(UINT vk) {
  switch (vk) {
    case VK_BACK: return Qt::Key_Backspace;
    case VK_TAB: return Qt::Key_Tab;
    case VK_RETURN: return Qt::Key_Return;
    case VK_ESCAPE: return Qt::Key_Escape;
    case VK_SPACE: return Qt::Key_Space;
    case VK_PRIOR: return Qt::Key_PageUp;
    case VK_NEXT: return Qt::Key_PageDown;
    case VK_END: return Qt::Key_End;
    case VK_HOME: return Qt::Key_Home;
    case VK_LEFT: return Qt::Key_Left;
    case VK_UP: return Qt::Key_Up;
    case VK_RIGHT: return Qt::Key_Right;
    case VK_DOWN: return Qt::Key_Down;
    case VK_DELETE: return Qt::Key_Delete;
    default: break;
  }
  // VK_F1 through VK_F1+23 map in order onto Key_F1 through Key_F24.
  if (vk >= VK_F1 && vk < VK_F1 + 24) return Qt::Key_F1 + static_cast<int>(vk - VK_F1);
  // Other codes pass through unchanged; Windows letter and digit keys equal their uppercase ASCII
  // codes, which are also Qt's key codes.
  return static_cast<int>(vk);
}

static void SendKey(QWidget* target, QEvent::Type type, UINT vk) {
  QString text;
  // Only Return and Space carry text; the other keys send empty text, so only their key code
  // matters.
  if (vk == VK_RETURN) text = QStringLiteral("\r");
  else if (vk == VK_SPACE) text = QStringLiteral(" ");
  QKeyEvent e(type, QtKeyOf(vk), Qt::NoModifier, text);
  QApplication::sendEvent(target, &e);
}

bool KeyDown(CWindowWnd* wnd, UINT vk) {
  QWidget* target = KeyTarget(wnd);
  if (target) SendKey(target, QEvent::KeyPress, vk);
  return target != nullptr;
}

bool KeyUp(CWindowWnd* wnd, UINT vk) {
  QWidget* target = KeyTarget(wnd);
  if (target) SendKey(target, QEvent::KeyRelease, vk);
  return target != nullptr;
}

bool PressKey(CWindowWnd* wnd, UINT vk) {
  // The release goes where the press went, unless the press closed it (the window too, maybe).
  QPointer<QWidget> target(KeyTarget(wnd));
  if (!target) return false;
  SendKey(target, QEvent::KeyPress, vk);
  // The release is skipped if the press deleted the target.
  if (target) SendKey(target, QEvent::KeyRelease, vk);
  return true;
}

bool TypeText(CWindowWnd* wnd, const std::wstring& text) {
  for (wchar_t ch : text) {
    // The target is looked up again for each character, since typing may move the focus or close
    // the window.
    QPointer<QWidget> target(KeyTarget(wnd));
    if (!target) return false;
    QString s = QString::fromWCharArray(&ch, 1);
    // The key code is the uppercase code point and the text keeps the case: 'a' sends Key_A with
    // text "a", and '-' sends 0x2D, which is Key_Minus.
    int key = s.toUpper().at(0).unicode();
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, s);
    QApplication::sendEvent(target, &press);
    if (!target) continue;
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, s);
    QApplication::sendEvent(target, &release);
  }
  return true;
}

// The visible controls' rectangles inside the client area, depth first.
static void CollectTargets(CControlUI* control, SIZE client, std::size_t max, std::vector<RECT>* out) {
  if (!control || !control->IsVisible() || out->size() >= max) return;
  RECT rc = control->GetPos();
  // The rectangle is clipped to the client area: {-5,10,450,20} in a 400x300 client becomes
  // {0,10,400,20}.
  rc = RECT{std::max(rc.left, 0), std::max(rc.top, 0), std::min(rc.right, client.cx), std::min(rc.bottom, client.cy)};
  // A control left empty by clipping is not a target, but its children are still visited.
  if (rc.left < rc.right && rc.top < rc.bottom) out->push_back(rc);
  auto* container = static_cast<IContainerUI*>(control->GetInterface(L"IContainer"));
  // A parent comes before its children, and the walk stops once max rectangles are held.
  for (int i = 0; container && i < container->GetCount() && out->size() < max; ++i)
    CollectTargets(container->GetItemAt(i), client, max, out);
}

// Keys pressed after each click, for whatever took the focus (an edit, a list, a button).
constexpr UINT kDriveKeys[] = {VK_UP, VK_DOWN, VK_RIGHT, VK_LEFT, VK_PRIOR, VK_NEXT, VK_HOME, VK_END,
                               VK_BACK, VK_DELETE, VK_SPACE, VK_TAB, VK_RETURN, VK_ESCAPE};

// Moves, clicks, the wheel both ways, a double click, keys, and drags out of and into the
// bottom-right corner (where the separators' handles are).
static void DriveOver(CWindowWnd* wnd, const RECT& rc, SIZE client) {
  // The clamp works in long long, so offsets such as rc.right + 1 cannot overflow int before they
  // are pulled inside the client.
  auto inside = [&](long long x, long long y) {
    return POINT{static_cast<int>(std::clamp<long long>(x, 0, client.cx - 1)),
                 static_cast<int>(std::clamp<long long>(y, 0, client.cy - 1))};
  };
  const POINT centre{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
  // Two pixels inside the bottom-right corner, clamped into the client.
  const POINT corner = inside(rc.right - 2, rc.bottom - 2);
  MoveMouse(wnd, centre);
  ClickAt(wnd, centre);
  for (UINT key : kDriveKeys) {
    // Checked between keys because Escape or Return may close the window.
    if (!wnd->IsCreated()) return;
    PressKey(wnd, key);
  }
  TypeText(wnd, L"-7a");
  WheelAt(wnd, centre, 1);
  WheelAt(wnd, centre, -2);
  DoubleClickAt(wnd, centre);
  Drag(wnd, corner, inside(corner.x + 20LL, corner.y + 20LL), 3);
  Drag(wnd, corner, inside(corner.x - 30LL, corner.y - 30LL), 3);
  // Moving just past the control's corner leaves it, so hover state is exercised on the way out.
  MoveMouse(wnd, inside(rc.right + 1LL, rc.bottom + 1LL));
  Layout(wnd);
}

void DriveControls(CWindowWnd* wnd, CControlUI* root, std::size_t maxControls) {
  if (!wnd || !wnd->IsCreated() || !wnd->GetPaintManager()) return;
  Paint(wnd);
  // Read after Paint, whose layout has settled the size.
  const SIZE client = wnd->GetPaintManager()->GetClientSize();
  if (client.cx <= 0 || client.cy <= 0) return;
  std::vector<RECT> targets;
  CollectTargets(root, client, maxControls, &targets);
  for (const RECT& rc : targets) {
    // A control's handler may destroy the window; the remaining targets are then skipped.
    if (!wnd->IsCreated()) return;
    DriveOver(wnd, rc, client);
  }
  if (wnd->IsCreated()) Paint(wnd);
}

bool ExerciseWindow(CWindowWnd* wnd, int cx, int cy, std::size_t maxControls) {
  // WS_POPUP makes a frameless top-level window and WS_VISIBLE shows it; the zero size is replaced
  // below.
  wnd->Create(nullptr, L"exercised", WS_POPUP | WS_VISIBLE, 0, 0, 0, 0);
  if (!wnd->IsCreated()) return false;
  CPaintManagerUI* pm = wnd->GetPaintManager();
  // Fixed settings and equal min and max sizes keep each run at the same cx by cy layout.
  pm->SetDPI(100);
  pm->SetMinInfo(0, 0);
  pm->SetMaxInfo(cx, cy);
  wnd->ResizeClient(cx, cy);
  Layout(wnd);
  // The result is ignored: the controls are driven even if the window never becomes active within
  // the 2000 real ms.
  WaitUntilActive(wnd, 2000);
  DriveControls(wnd, pm->GetRoot(), maxControls);
  if (wnd->IsCreated()) wnd->DestroyWindow();
  return true;
}

std::vector<CWindowWnd*> OpenWindows() {
  std::vector<CWindowWnd*> out;
  for (QWidget* w : QApplication::allWidgets()) {
    auto* host = dynamic_cast<CWindowHost*>(w);
    // Only hosts that have an owner and sit between creation and destruction count as open.
    if (host && host->owner && host->created && !host->destroyed) out.push_back(host->owner);
  }
  return out;
}

CWindowWnd* FindWindow(LPCTSTR name) {
  // Window names are tried over all windows before class names, so a name match wins over an
  // earlier class match.
  for (CWindowWnd* w : OpenWindows()) {
    if (w->GetWindowName() == name) return w;
  }
  for (CWindowWnd* w : OpenWindows()) {
    if (CDuiString(w->GetWindowClassName()) == name) return w;
  }
  return nullptr;
}

CWindowWnd* WaitForWindow(LPCTSTR name, int realMs) {
  CWindowWnd* found = nullptr;
  ProcessGuiEvents(realMs, [&] {
    found = FindWindow(name);
    // A window found but not yet visible keeps the wait going; the check after the loop repeats it
    // in case the wait ended by timeout.
    return found != nullptr && found->IsVisibleOnScreen();
  });
  return found && found->IsVisibleOnScreen() ? found : nullptr;
}

void RunLater(std::function<void()> fn, int delayRealMs) {
  // With the application as context, the call is dropped if the application object is gone before
  // the delay ends.
  QTimer::singleShot(delayRealMs, QCoreApplication::instance(), std::move(fn));
}

bool WaitUntilActive(CWindowWnd* wnd, int realMs) {
  if (!wnd || !wnd->Host()) return false;
  QPointer<QWidget> top(wnd->Host()->window());
  // The QPointer makes the condition false, rather than dangling, if the window is deleted during
  // the wait.
  return ProcessGuiEvents(realMs, [top] { return top && top->isActiveWindow(); });
}

void Paint(CWindowWnd* wnd) {
  if (!wnd || !wnd->Host()) return;
  Layout(wnd);
  // One picture for every call of the size: painting is what is wanted, not the pixels.
  static QImage image;
  if (image.size() != wnd->Host()->size()) image = QImage(wnd->Host()->size(), QImage::Format_ARGB32_Premultiplied);
  // An empty host size gives a null image, and rendering is then skipped.
  if (!image.isNull()) wnd->Host()->render(&image);
}

DWORD PixelAt(CWindowWnd* wnd, POINT pt) {
  if (!wnd || !wnd->Host()) return 0;
  Layout(wnd);
  QImage image = wnd->Host()->grab().toImage();
  if (!image.valid(pt.x, pt.y)) return 0;
  // Alpha is forced to FF, so a read pixel always compares as opaque.
  return static_cast<DWORD>(image.pixel(pt.x, pt.y)) | 0xFF000000u;
}

int CountPixels(CWindowWnd* wnd, const RECT& rc, DWORD colour) {
  if (!wnd || !wnd->Host()) return 0;
  Layout(wnd);
  QImage image = wnd->Host()->grab().toImage();
  int n = 0;
  for (int y = rc.top; y < rc.bottom; ++y)
    for (int x = rc.left; x < rc.right; ++x)
      if (image.valid(x, y) && (static_cast<DWORD>(image.pixel(x, y)) | 0xFF000000u) == colour) ++n;
  return n;
}

bool GrabToPng(CWindowWnd* wnd, const std::string& path) {
  if (!wnd || !wnd->Host()) return false;
  Layout(wnd);
  // The grab covers the whole top-level window, not only the host widget.
  QWidget* top = wnd->Host()->window();
  QPixmap pixmap = top->grab();
  return !pixmap.isNull() && pixmap.save(QString::fromStdString(path), "PNG");
}

}  // namespace DuiLib::uitest
