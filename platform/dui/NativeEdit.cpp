/*
 * Wraps a QLineEdit as a single-line edit that either lies on the paint manager's window or fills
 * a given window. Impl owns the edit and filters its events. Keys and the wheel go to the caller's
 * handlers first. Focus loss is reported later from a zero-delay timer guarded by a shared alive
 * flag. Resizes of a filled window resize the edit. Public methods forward to the edit and do
 * nothing, or return zero or empty, when no edit exists. Colours and the password character are
 * kept in Impl and rebuilt into one style sheet by Restyle.
 */
#include "platform/dui/NativeEdit.h"

#include "platform/dui/PaintContext.h"
#include "platform/dui/QtHost.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QWheelEvent>

#include <memory>

namespace DuiLib {

struct CNativeEdit::Impl : public QObject {
  CPaintManagerUI* pm;
  Handlers handlers;
  QPointer<QLineEdit> edit;
  bool muted = false;
  DWORD bk = 0;
  DWORD text = 0;
  TCHAR passwordChar = L'*';
  // Set false in the destructor; the delayed focus-loss call checks it through a weak pointer
  // before it calls the handler.
  std::shared_ptr<bool> alive = std::make_shared<bool>(true);
  QPointer<QWidget> filling;  // the window the edit fills, if any
  // Kept raw because the QPointer turns null while the edit is being destroyed, yet the edit's
  // events from that time must still be recognised.
  QObject* editObject = nullptr;  // for comparisons only: events still come while it is destroyed

  // inWindow: fill `parent`; otherwise lie on the paint manager's window.
  Impl(CPaintManagerUI* manager, Handlers h, bool inWindow, QWidget* parent) : pm(manager), handlers(std::move(h)) {
    // Without a host widget no edit is made, and every method after that does nothing.
    QWidget* host = inWindow ? parent : WidgetOf(pm);
    if (!host) return;
    edit = new QLineEdit(host);
    editObject = edit;
    edit->setFrame(false);
    edit->installEventFilter(this);
    QObject::connect(edit, &QLineEdit::textChanged, this, [this](const QString&) {
      // muted is set by SetText, so text set by the program does not fire onTextChanged.
      if (!muted && handlers.onTextChanged) handlers.onTextChanged();
    });
    if (inWindow) {
      filling = parent;
      edit->setGeometry(parent->rect());
      // Focus given to the filled window passes to the edit; the window's own events are watched
      // for its resizes.
      parent->setFocusProxy(edit);
      parent->installEventFilter(this);
    }
  }

  ~Impl() override {
    *alive = false;
    if (filling) {
      filling->removeEventFilter(this);
      filling->setFocusProxy(nullptr);
    }
    if (edit) {
      edit->removeEventFilter(this);
      edit->hide();
      // Hidden now and deleted later from the event loop, so an event of the edit being delivered
      // at this moment still finds it.
      edit->deleteLater();
    }
  }

  void Restyle() {
    if (!edit) return;
    QString s = QStringLiteral("QLineEdit{border:none;");
    // A background of 0 or 0xFFFFFFFF keeps the default. The text colour gets its top byte forced
    // to 0xFF, so it is always opaque.
    if (bk != 0 && bk != 0xFFFFFFFF) s += QStringLiteral("background-color:%1;").arg(ToQColor(bk).name(QColor::HexArgb));
    if (text != 0) s += QStringLiteral("color:%1;").arg(ToQColor(text | 0xFF000000u).name());
    // The password character enters the style sheet as its code number.
    s += QStringLiteral("lineedit-password-character:%1;}").arg(static_cast<int>(passwordChar));
    edit->setStyleSheet(s);
  }

  // In a window of its own, input the handlers leave is the edit's alone (as a native
  // edit window's would be): it is handled here and not passed on to the parents.
  bool Keep(QEvent* e, bool consumed) {
    // A consumed event stops here. On an edit lying on the paint manager's window, unconsumed
    // events also go on as usual.
    if (consumed || !filling) return consumed;
    // Delivered to the edit directly; the filter then returns true, so Qt does not deliver the
    // event a second time.
    static_cast<QObject*>(edit.data())->event(e);
    e->accept();  // an ignored key would still go on to the parent
    return true;
  }

  bool eventFilter(QObject* watched, QEvent* e) override {
    // Of the filled window's events only a resize is used, to keep the edit covering it; none is
    // stopped.
    if (watched != editObject) {
      if (e->type() == QEvent::Resize && filling && watched == filling && edit) edit->setGeometry(filling->rect());
      return false;
    }
    switch (e->type()) {
      case QEvent::KeyPress: {
        // Keys with no virtual-key code (vk 0) skip the handler.
        UINT vk = VirtualKeyOf(static_cast<QKeyEvent*>(e)->key());
        return Keep(e, vk && handlers.onKeyDown && handlers.onKeyDown(vk));
      }
      case QEvent::KeyRelease: {
        UINT vk = VirtualKeyOf(static_cast<QKeyEvent*>(e)->key());
        return Keep(e, vk && handlers.onKeyUp && handlers.onKeyUp(vk));
      }
      case QEvent::Wheel: {
        int delta = static_cast<QWheelEvent*>(e)->angleDelta().y();
        return Keep(e, handlers.onWheel && handlers.onWheel(delta));
      }
      case QEvent::FocusOut: {
        // Focus taken by a popup is not reported as lost.
        if (static_cast<QFocusEvent*>(e)->reason() == Qt::PopupFocusReason || !handlers.onFocusLost) return false;
        // Later: the handler may close (delete) the edit.
        std::weak_ptr<bool> guard = alive;
        auto lost = handlers.onFocusLost;
        // Captures a copy of the handler and a weak guard, not `this`, so the call is skipped once
        // Impl is gone.
        QTimer::singleShot(0, [guard, lost] {
          if (!guard.expired() && *guard.lock()) lost();
        });
        return false;
      }
      default:
        return false;
    }
  }
};

CNativeEdit::CNativeEdit(CPaintManagerUI* pManager, Handlers handlers)
    : m_impl(new Impl(pManager, std::move(handlers), false, nullptr)) {
  // Runs once at construction, so the borderless style applies before any colour is set.
  m_impl->Restyle();
}

CNativeEdit::CNativeEdit(CWindowWnd* pWindow, CPaintManagerUI* pManager, Handlers handlers)
    : m_impl(new Impl(pManager, std::move(handlers), true,
                      pWindow && pWindow->IsCreated() ? pWindow->Host() : nullptr)) {
  m_impl->Restyle();
}

CNativeEdit::~CNativeEdit() { delete m_impl; }

bool CNativeEdit::IsOpen() const { return m_impl->edit != nullptr; }

void CNativeEdit::SetRect(const RECT& rc) {
  if (m_impl->edit) m_impl->edit->setGeometry(ToQRect(rc));
}

void CNativeEdit::SetText(LPCTSTR pstrText) {
  if (!m_impl->edit) return;
  // Mutes the change notice around setText. SetTextAndNotify relies on this and fires
  // onTextChanged once itself.
  m_impl->muted = true;
  m_impl->edit->setText(ToQString(pstrText));
  m_impl->muted = false;
}

void CNativeEdit::SetTextAndNotify(LPCTSTR pstrText) {
  if (!m_impl->edit) return;
  SetText(pstrText);
  if (m_impl->handlers.onTextChanged) m_impl->handlers.onTextChanged();
}

CDuiString CNativeEdit::GetText() const { return m_impl->edit ? FromQString(m_impl->edit->text()) : CDuiString(); }

void CNativeEdit::SetFont(int iFont) {
  if (m_impl->edit) m_impl->edit->setFont(FontFor(m_impl->pm, iFont));
}

void CNativeEdit::SetColors(DWORD dwBkColor, DWORD dwTextColor) {
  m_impl->bk = dwBkColor;
  m_impl->text = dwTextColor;
  m_impl->Restyle();
}

DWORD CNativeEdit::GetBkColor() const { return m_impl->bk; }
DWORD CNativeEdit::GetTextColor() const { return m_impl->text; }

void CNativeEdit::SetMaxChar(UINT uMax) {
  // Capped at 32767, QLineEdit's own default limit, so a limit such as UINT_MAX does not overflow
  // the int.
  if (m_impl->edit) m_impl->edit->setMaxLength(static_cast<int>(std::min<UINT>(uMax, 32767)));
}

void CNativeEdit::SetReadOnly(bool bReadOnly) {
  if (m_impl->edit) m_impl->edit->setReadOnly(bReadOnly);
}

void CNativeEdit::SetPassword(bool bPassword, TCHAR cPasswordChar) {
  if (!m_impl->edit) return;
  m_impl->passwordChar = cPasswordChar;
  // The password character is restyled before the echo mode changes.
  m_impl->Restyle();
  m_impl->edit->setEchoMode(bPassword ? QLineEdit::Password : QLineEdit::Normal);
}

void CNativeEdit::SetNumberOnly(bool bNumberOnly) {
  if (!m_impl->edit) return;
  // Accepts digits only, the empty text included. The validator is parented to the edit so it goes
  // with it; nullptr removes it.
  if (bNumberOnly)
    m_impl->edit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_impl->edit));
  else
    m_impl->edit->setValidator(nullptr);
}

void CNativeEdit::SetAlign(UINT uTextStyle) {
  if (!m_impl->edit) return;
  Qt::Alignment a = Qt::AlignLeft;
  // DT_CENTER wins over DT_RIGHT, and the text is always centred vertically.
  if (uTextStyle & DT_CENTER) a = Qt::AlignHCenter;
  else if (uTextStyle & DT_RIGHT) a = Qt::AlignRight;
  m_impl->edit->setAlignment(a | Qt::AlignVCenter);
}

void CNativeEdit::SetEnabled(bool bEnabled) {
  if (m_impl->edit) m_impl->edit->setEnabled(bEnabled);
}

void CNativeEdit::GetSel(long* start, long* end) const {
  long s = 0, e = 0;
  if (QLineEdit* edit = m_impl->edit) {
    if (edit->hasSelectedText()) {
      s = edit->selectionStart();
      // The end is the start plus the selected length; with no selection both ends are the caret,
      // and null outputs are skipped.
      e = s + static_cast<long>(edit->selectedText().size());
    } else {
      s = e = edit->cursorPosition();
    }
  }
  if (start) *start = s;
  if (end) *end = e;
}

void CNativeEdit::SetSel(long start, long end) {
  QLineEdit* e = m_impl->edit;
  if (!e) return;
  int len = static_cast<int>(e->text().size());
  // A negative end means the end of the text, and the start is clamped into 0..to. For example,
  // with "hello", SetSel(2, -1) selects 3 characters from 2.
  int to = end < 0 ? len : std::min<int>(static_cast<int>(end), len);
  int from = std::clamp<int>(static_cast<int>(start), 0, to);
  e->setSelection(from, to - from);
}

int CNativeEdit::GetCaretPos() const { return m_impl->edit ? m_impl->edit->cursorPosition() : 0; }

void CNativeEdit::SetCaretPos(int pos) {
  // Clamped to the text, so a position past the end puts the caret after the last character.
  if (QLineEdit* e = m_impl->edit) e->setCursorPosition(std::clamp(pos, 0, static_cast<int>(e->text().size())));
}

void CNativeEdit::Focus() {
  if (m_impl->edit) m_impl->edit->setFocus(Qt::OtherFocusReason);
}

bool CNativeEdit::HasFocus() const { return m_impl->edit && m_impl->edit->hasFocus(); }

void CNativeEdit::Show(bool bShow) {
  if (m_impl->edit) m_impl->edit->setVisible(bShow);
}

}  // namespace DuiLib
