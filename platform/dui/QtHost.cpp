/*
 * Bridges a Qt widget to a CWindowWnd, turning each Qt input, resize, close and focus event into a
 * window message for the owner's HandleMessage, and each paint into a Paint call on the owner's
 * paint manager. Keys are mapped to virtual key codes, and the top-level host's owner may consume
 * a key from an inner window through PreTranslateMessage before it is delivered. The destroyed
 * flag or a null owner stops delivery, and deferred work holds a QPointer so that it does nothing
 * once the widget is gone. The first show schedules the manager's first layout on the event loop
 * and may save a screenshot.
 */
#include "platform/dui/QtHost.h"

#include "platform/dui/PaintContext.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPointer>
#include <QTimer>
#include <QWheelEvent>

#include <cstdlib>

namespace DuiLib {

// Declared here so that showEvent can call it before its definition further down.
void GrabFirstWindowIfAsked(QWidget* shown);

CWindowHost::CWindowHost(CWindowWnd* owner, QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags), owner(owner) {
  // With mouse tracking on, Qt reports moves with no button held, so the owner gets WM_MOUSEMOVE
  // for hover as well as for drags.
  setMouseTracking(true);
  // Strong focus lets both Tab and a click give the widget focus, so that key events reach
  // keyPressEvent.
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_OpaquePaintEvent, false);
}

CWindowHost::~CWindowHost() {
  // The host deletes the timers in its map here, before it clears the window's link to itself.
  for (auto& t : timers) delete t.second;
  // Deleted with a parent widget first: the window forgets its screen side.
  if (owner && owner->m_host == this) owner->m_host = nullptr;
}

LRESULT CWindowHost::Deliver(UINT msg, WPARAM wParam, LPARAM lParam) {
  // Once the host is marked destroyed or has no owner, messages are dropped and 0 is returned, so
  // nothing reaches a window that is being torn down.
  if (destroyed || !owner) return 0;
  return owner->HandleMessage(msg, wParam, lParam);
}

// Named keys are looked up in the table. F1 to F24 map by offset, so Key_F3 gives VK_F1 + 2.
// Digits and letters pass through unchanged because Qt uses the same codes as the virtual keys '0'
// to '9' and 'A' to 'Z'. Any other key gives 0.
UINT VirtualKeyOf(int key) {
  switch (key) {
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_End: return VK_END;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Delete: return VK_DELETE;
    default: break;
  }
  if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return VK_F1 + static_cast<UINT>(key - Qt::Key_F1);
  if ((key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z)) return static_cast<UINT>(key);
  return 0;
}

// Builds the MK_ flag word of a mouse message. The middle button and Alt have no flag here and are
// left out.
static WPARAM MouseKeys(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods) {
  WPARAM w = 0;
  if (buttons & Qt::LeftButton) w |= MK_LBUTTON;
  if (buttons & Qt::RightButton) w |= MK_RBUTTON;
  if (mods & Qt::ShiftModifier) w |= MK_SHIFT;
  if (mods & Qt::ControlModifier) w |= MK_CONTROL;
  return w;
}

// Packs the point into two 16-bit halves and drops the fractions: (12.7, 30.2) becomes x 12, y 30.
static LPARAM PointParam(const QPointF& p) { return MAKELPARAM(static_cast<int>(p.x()), static_cast<int>(p.y())); }

bool CWindowHost::event(QEvent* e) {
  // Tab belongs to the window's controls, not to Qt's focus chain.
  if (e->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(e);
    if (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) {
      // The key goes straight to keyPressEvent and is reported as handled, so QWidget::event never
      // moves focus to the next widget.
      keyPressEvent(k);
      return true;
    }
  }
  return QWidget::event(e);
}

void CWindowHost::paintEvent(QPaintEvent* e) {
  QPainter painter(this);
  CPaintManagerUI* pm = owner ? owner->GetPaintManager() : nullptr;
  // With no manager or no root control there is nothing to paint, so the area is filled with the
  // palette's window colour.
  if (!pm || !pm->GetRoot()) {
    painter.fillRect(rect(), palette().window());
    return;
  }
  CPaintContext ctx(&painter);
  // Only the rectangle Qt asks to repaint is passed on.
  pm->Paint(&ctx, ToRect(e->rect()));
}

void CWindowHost::mousePressEvent(QMouseEvent* e) {
  // Focus is taken on any press, even one that is dropped just below, so that later keys come to
  // this widget.
  setFocus(Qt::MouseFocusReason);
  UINT msg = e->button() == Qt::RightButton ? WM_RBUTTONDOWN : WM_LBUTTONDOWN;
  // Only the left and right buttons become messages; the msg chosen above is not used for the
  // others.
  if (e->button() != Qt::LeftButton && e->button() != Qt::RightButton) return;
  Deliver(msg, MouseKeys(e->buttons(), e->modifiers()), PointParam(e->position()));
}

void CWindowHost::mouseReleaseEvent(QMouseEvent* e) {
  UINT msg = e->button() == Qt::RightButton ? WM_RBUTTONUP : WM_LBUTTONUP;
  if (e->button() != Qt::LeftButton && e->button() != Qt::RightButton) return;
  Deliver(msg, MouseKeys(e->buttons(), e->modifiers()), PointParam(e->position()));
}

void CWindowHost::mouseDoubleClickEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  Deliver(WM_LBUTTONDBLCLK, MouseKeys(e->buttons(), e->modifiers()), PointParam(e->position()));
}

void CWindowHost::mouseMoveEvent(QMouseEvent* e) {
  Deliver(WM_MOUSEMOVE, MouseKeys(e->buttons(), e->modifiers()), PointParam(e->position()));
}

void CWindowHost::wheelEvent(QWheelEvent* e) {
  // Only the vertical angle delta is used. One notch is usually 120, so a notch forward gives 120
  // and a notch back -120.
  int delta = e->angleDelta().y();
  if (delta == 0) return;
  // The signed delta goes into the high word of wParam, and the MK_ flags go into the low word.
  // For example, -120 is stored there as 0xFF88.
  WPARAM w = (static_cast<WPARAM>(static_cast<std::uint16_t>(static_cast<short>(delta))) << 16) |
             MouseKeys(e->buttons(), e->modifiers());
  Deliver(WM_MOUSEWHEEL, w, PointParam(e->position()));
}

// The top-level window sees the keys of the windows inside it first.
static bool PreTranslate(CWindowHost* self, UINT msg, WPARAM wParam) {
  // window() returns the top-level widget. If that widget is not a host, or is this host itself,
  // no outer window is asked.
  auto* top = dynamic_cast<CWindowHost*>(self->window());
  if (!top || top == self || !top->owner || top->destroyed) return false;
  return top->owner->PreTranslateMessage(msg, wParam, 0);
}

void CWindowHost::keyPressEvent(QKeyEvent* e) {
  UINT vk = VirtualKeyOf(e->key());
  // If the outer window consumes the key, the owner gets neither WM_KEYDOWN nor any WM_CHAR for
  // this press.
  if (vk && PreTranslate(this, WM_KEYDOWN, vk)) return;
  if (vk) Deliver(WM_KEYDOWN, vk, 0);
  // The WM_KEYDOWN handling may have destroyed the window, so no WM_CHAR is sent after that.
  if (destroyed) return;
  QString text = e->text();
  // These keys never produce a WM_CHAR, whatever text Qt reports for them.
  if (vk == VK_TAB || vk == VK_ESCAPE || vk == VK_BACK) text.clear();
  for (QChar ch : text) {
    // Only printable characters and carriage return are sent, so Enter yields '\r' and other
    // control characters are dropped.
    if (!(ch.isPrint() || ch == QLatin1Char('\r'))) continue;
    // The outer window may consume each character on its own; the remaining characters are still
    // delivered.
    if (PreTranslate(this, WM_CHAR, ch.unicode())) continue;
    Deliver(WM_CHAR, ch.unicode(), 0);
  }
}

void CWindowHost::keyReleaseEvent(QKeyEvent* e) {
  UINT vk = VirtualKeyOf(e->key());
  if (vk && PreTranslate(this, WM_KEYUP, vk)) return;
  if (vk) Deliver(WM_KEYUP, vk, 0);
}

void CWindowHost::resizeEvent(QResizeEvent*) {
  // WM_SIZE carries the new client size, with the width in the low word and the height in the high
  // word.
  Deliver(WM_SIZE, 0, MAKELPARAM(width(), height()));
}

void CWindowHost::leaveEvent(QEvent*) { Deliver(WM_MOUSELEAVE, 0, 0); }

void CWindowHost::closeEvent(QCloseEvent* e) {
  // The window decides through its WM_CLOSE handling (it may refuse).
  e->ignore();
  if (!destroyed) Deliver(WM_CLOSE, 0, 0);
}

void CWindowHost::showEvent(QShowEvent*) {
  // This runs on the first show only; hiding the window and showing it again does nothing here.
  if (firstShowDone) return;
  firstShowDone = true;
  QPointer<CWindowHost> self(this);
  // A zero timer defers the first layout until control is back in the event loop after the show.
  // The QPointer and the flags skip it if the host has been deleted or destroyed by then.
  QTimer::singleShot(0, this, [self] {
    if (!self || self->destroyed || !self->owner) return;
    if (CPaintManagerUI* pm = self->owner->GetPaintManager()) pm->EnsureFirstLayout();
  });
  GrabFirstWindowIfAsked(this);
}

// QM_DUI_GRAB_PNG=<file>: a picture of the first top-level window shown is saved there
// once it has settled (for runs on a display that a test cannot reach otherwise).
void GrabFirstWindowIfAsked(QWidget* shown) {
  // The flag is shared by every host in the process, so at most one picture is ever taken.
  static bool done = false;
  const char* path = std::getenv("QM_DUI_GRAB_PNG");
  // An empty value counts as unset, and widgets that are not windows are skipped.
  if (done || !path || !*path || !shown->isWindow()) return;
  done = true;
  QString file = QString::fromLocal8Bit(path);
  QPointer<QWidget> target(shown);
  // The grab waits a second for the window to settle, and it is skipped if the widget is gone or
  // hidden by then.
  QTimer::singleShot(1000, [target, file] {
    if (target && target->isVisible()) target->grab().save(file, "PNG");
  });
}

void CWindowHost::focusOutEvent(QFocusEvent* e) {
  QWidget::focusOutEvent(e);
  // WM_KILLFOCUS is sent only when focus is lost because the whole window was deactivated; focus
  // moving between widgets inside the window sends nothing.
  if (e->reason() == Qt::ActiveWindowFocusReason) Deliver(WM_KILLFOCUS, 0, 0);
}

}  // namespace DuiLib
