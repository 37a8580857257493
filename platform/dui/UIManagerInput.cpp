// The paint manager's input: window messages become events of the control under the
// pointer, of the control that holds the pointer, or of the focused control.
#include "platform/dui/UIManager.h"

#include "platform/core/Clock.h"
#include "platform/dui/PaintContext.h"
#include "platform/dui/QtHost.h"

#include <QCursor>
#include <QGuiApplication>
#include <QToolTip>
#include <QWindow>

namespace DuiLib {

namespace {

// The first filter that handles the message answers it.
bool RunFilters(const std::vector<IMessageFilterUI*>& list, UINT uMsg, WPARAM wParam, LPARAM lParam,
                LRESULT& lRes) {
  std::vector<IMessageFilterUI*> filters = list;  // a filter may remove itself
  for (IMessageFilterUI* f : filters) {
    bool handled = false;
    LRESULT r = f->MessageHandler(uMsg, wParam, lParam, handled);
    if (handled) {
      lRes = r;
      return true;
    }
  }
  return false;
}

// Whether a press in the caption belongs to the control under the pointer rather than
// to a move of the window: controls with a tab stop or a cursor of their own take the
// pointer, and so does what lies inside them (a list's rows), and the parts that a
// container keeps outside its items (its scroll bars, which have no parent).
bool TakesPointer(const CControlUI* c, const CControlUI* root) {
  if (c != root && !c->GetParent()) return true;
  for (const CControlUI* p = c; p; p = p->GetParent())
    if ((p->GetControlFlags() & (UIFLAG_TABSTOP | UIFLAG_SETCURSOR)) != 0) return true;
  return false;
}

POINT PointOf(LPARAM lParam) { return POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}; }

}  // namespace

void CPaintManagerUI::SetCursor(UINT cursorId) {
  m_uCursor = cursorId;
  QWidget* w = WidgetOf(this);
  if (!w) return;
  Qt::CursorShape shape = Qt::ArrowCursor;
  switch (cursorId) {
    case IDC_IBEAM: shape = Qt::IBeamCursor; break;
    case IDC_HAND: shape = Qt::PointingHandCursor; break;
    case IDC_SIZEWE: shape = Qt::SizeHorCursor; break;
    case IDC_SIZENS: shape = Qt::SizeVerCursor; break;
    case IDC_SIZENWSE: shape = Qt::SizeFDiagCursor; break;
    case IDC_SIZENESW: shape = Qt::SizeBDiagCursor; break;
    case IDC_SIZEALL: shape = Qt::SizeAllCursor; break;
    default: break;
  }
  if (w->cursor().shape() != shape) w->setCursor(shape);
}

bool CPaintManagerUI::PreMessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes) {
  return RunFilters(m_preFilters, uMsg, wParam, lParam, lRes);
}

TEventUI CPaintManagerUI::MakeEvent(int type, CControlUI* sender, WPARAM wParam, LPARAM lParam) const {
  TEventUI e;
  e.Type = type;
  e.pSender = sender;
  e.ptMouse = m_ptLastMousePos;
  e.wParam = wParam;
  e.lParam = lParam;
  e.wKeyState = wParam;
  e.dwTimestamp = GetTickCount();
  return e;
}

void CPaintManagerUI::SendEvent(CControlUI* pControl, int type, WPARAM wParam, LPARAM lParam) {
  TEventUI e = MakeEvent(type, pControl, wParam, lParam);
  pControl->Event(e);
}

CControlUI* CPaintManagerUI::HitTest(LPARAM lParam) {
  m_ptLastMousePos = PointOf(lParam);
  CControlUI* c = FindControl(m_ptLastMousePos);
  return c && c->GetManager() == this ? c : nullptr;
}

void CPaintManagerUI::Unhover() {
  if (!m_pEventHover) return;
  CControlUI* old = m_pEventHover;
  m_pEventHover = nullptr;
  SendEvent(old, UIEVENT_MOUSELEAVE, 0, 0);
  QToolTip::hideText();
}

void CPaintManagerUI::Hover(CControlUI* pControl, WPARAM wParam, LPARAM lParam) {
  if (pControl == m_pEventHover) return;
  Unhover();
  if (!pControl) return;
  m_pEventHover = pControl;
  SendEvent(pControl, UIEVENT_MOUSEENTER, wParam, lParam);
  QWidget* w = WidgetOf(this);
  CDuiString tip = m_pEventHover ? m_pEventHover->GetToolTip() : CDuiString();
  if (w && !tip.empty()) QToolTip::showText(QCursor::pos(), ToQString(tip), w);
}

// The control that holds the pointer, else the one under it, shows its own cursor
// when it has one (the own-cursor flag); otherwise the arrow.
void CPaintManagerUI::UpdateCursor(WPARAM wParam, LPARAM lParam) {
  CControlUI* owner = m_pEventClick ? m_pEventClick : m_pEventHover;
  if (owner && (owner->GetControlFlags() & UIFLAG_SETCURSOR) != 0) SendEvent(owner, UIEVENT_SETCURSOR, wParam, lParam);
  else SetCursor(IDC_ARROW);
}

bool CPaintManagerUI::InCaption(POINT pt) const {
  SIZE client = GetClientSize();
  RECT cap = m_dpi.Scale(m_rcCaption);
  return pt.x >= cap.left && pt.x < SaturatingSub(client.cx, cap.right) && pt.y >= cap.top && pt.y < cap.bottom;
}

// Dragging the caption moves the top-level window that holds this one.
void CPaintManagerUI::StartWindowMove() {
  if (QWidget* w = WidgetOf(this)) {
    if (QWindow* handle = w->window()->windowHandle()) handle->startSystemMove();
  }
}

void CPaintManagerUI::OnSize(WPARAM wParam, LPARAM lParam) {
  if (m_pFocus) SendEvent(m_pFocus, UIEVENT_WINDOWSIZE, wParam, lParam);
  m_pRoot->NeedUpdate();
  DoLayout();
}

void CPaintManagerUI::OnMouseMove(WPARAM wParam, LPARAM lParam) {
  m_ptLastMousePos = PointOf(lParam);
  CControlUI* hover = FindControl(m_ptLastMousePos);
  if (hover && hover->GetManager() != this) return;
  Hover(hover, wParam, lParam);
  // Moves go to the control holding the pointer while a button is down.
  if (CControlUI* target = m_pEventClick ? m_pEventClick : m_pEventHover)
    SendEvent(target, UIEVENT_MOUSEMOVE, wParam, lParam);
  UpdateCursor(wParam, lParam);
}

void CPaintManagerUI::OnButtonDown(WPARAM wParam, LPARAM lParam) {
  POINT pt = PointOf(lParam);
  m_ptLastMousePos = pt;
  CControlUI* c = FindControl(pt);
  if (InCaption(pt) && (!c || !TakesPointer(c, m_pRoot))) {
    StartWindowMove();
    return;
  }
  if (!c || c->GetManager() != this) return;
  m_pEventClick = c;
  c->SetFocus();
  SetCapture();
  SendEvent(c, UIEVENT_BUTTONDOWN, wParam, lParam);
}

void CPaintManagerUI::OnDoubleClick(WPARAM wParam, LPARAM lParam) {
  CControlUI* c = HitTest(lParam);
  if (!c) return;
  SetCapture();
  SendEvent(c, UIEVENT_DBLCLICK, wParam, lParam);
  m_pEventClick = c;
}

void CPaintManagerUI::OnButtonUp(WPARAM wParam, LPARAM lParam) {
  m_ptLastMousePos = PointOf(lParam);
  if (!m_pEventClick) return;
  ReleaseCapture();
  CControlUI* c = m_pEventClick;
  m_pEventClick = nullptr;
  SendEvent(c, UIEVENT_BUTTONUP, wParam, lParam);
}

void CPaintManagerUI::OnRightButtonDown(WPARAM wParam, LPARAM lParam) {
  CControlUI* c = HitTest(lParam);
  if (!c) return;
  c->SetFocus();
  SetCapture();
  SendEvent(c, UIEVENT_RBUTTONDOWN, wParam, lParam);
  m_pEventClick = c;
}

void CPaintManagerUI::OnRightButtonUp(WPARAM wParam, LPARAM lParam) {
  m_ptLastMousePos = PointOf(lParam);
  CControlUI* c = m_pEventClick ? m_pEventClick : FindControl(m_ptLastMousePos);
  m_pEventClick = nullptr;
  ReleaseCapture();
  if (!c) return;
  SendEvent(c, UIEVENT_RBUTTONUP, wParam, lParam);
  TEventUI menu = MakeEvent(UIEVENT_CONTEXTMENU, c, wParam, lParam);
  menu.wParam = 0;
  c->Event(menu);
}

// The event's wParam is 1 when the wheel turned down (towards the user), 0 when up.
void CPaintManagerUI::OnWheel(WPARAM wParam, LPARAM lParam) {
  CControlUI* c = HitTest(lParam);
  if (!c) return;
  short delta = static_cast<short>((wParam >> 16) & 0xFFFF);
  TEventUI e = MakeEvent(UIEVENT_SCROLLWHEEL, c, delta < 0 ? 1 : 0, lParam);
  e.wKeyState = wParam & 0xFFFF;
  c->Event(e);
}

bool CPaintManagerUI::OnKeyDown(WPARAM wParam, LPARAM lParam) {
  if (wParam == VK_TAB) {
    SetNextTabControl((QGuiApplication::keyboardModifiers() & Qt::ShiftModifier) == 0);
    return true;
  }
  if (!m_pFocus) return false;
  m_pEventKey = m_pFocus;
  SendKeyEvent(m_pFocus, UIEVENT_KEYDOWN, wParam, lParam);
  return false;
}

void CPaintManagerUI::OnKeyUp(WPARAM wParam, LPARAM lParam) {
  if (!m_pEventKey) return;
  CControlUI* c = m_pEventKey;
  m_pEventKey = nullptr;
  SendKeyEvent(c, UIEVENT_KEYUP, wParam, lParam);
}

void CPaintManagerUI::SendKeyEvent(CControlUI* pControl, int type, WPARAM wParam, LPARAM lParam) {
  TEventUI e = MakeEvent(type, pControl, wParam, lParam);
  e.chKey = static_cast<TCHAR>(wParam);
  pControl->Event(e);
}

bool CPaintManagerUI::MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes) {
  if (RunFilters(m_filters, uMsg, wParam, lParam, lRes)) return true;
  if (!m_pRoot) return false;
  // Only Tab is answered here; the window's own handling follows every other message.
  switch (uMsg) {
    case WM_SIZE: OnSize(wParam, lParam); break;
    case WM_MOUSEMOVE: OnMouseMove(wParam, lParam); break;
    case WM_MOUSELEAVE: Unhover(); break;
    case WM_LBUTTONDOWN: OnButtonDown(wParam, lParam); break;
    case WM_LBUTTONDBLCLK: OnDoubleClick(wParam, lParam); break;
    case WM_LBUTTONUP: OnButtonUp(wParam, lParam); break;
    case WM_RBUTTONDOWN: OnRightButtonDown(wParam, lParam); break;
    case WM_RBUTTONUP: OnRightButtonUp(wParam, lParam); break;
    case WM_MOUSEWHEEL: OnWheel(wParam, lParam); break;
    case WM_KEYDOWN: return OnKeyDown(wParam, lParam);
    case WM_KEYUP: OnKeyUp(wParam, lParam); break;
    case WM_CHAR:
      if (m_pFocus) SendKeyEvent(m_pFocus, UIEVENT_CHAR, wParam, lParam);
      break;
    case WM_KILLFOCUS:
      if (m_bMouseCapture) ReleaseCapture();
      break;
    default:
      break;
  }
  return false;
}

}  // namespace DuiLib
