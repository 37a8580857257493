/*
 * CEditUI paints its own text, tip or masked password, and while it has focus it lays a
 * CNativeEdit over its padded area. Each setter stores its value in a member and also passes it to
 * an open native edit; OpenNativeEdit copies every member in when it opens. The native edit
 * reports typing, Return and focus loss through handlers, which update m_sText, send notifications
 * or close it. CRichEditUI keeps a QPlainTextEdit child of the host widget from the first
 * SetManager or SetPos that finds a host, holding text in m_sPendingText until then.
 * UpdateNativeLook reapplies its look after each setting.
 */
#include "platform/dui/UIEdit.h"

#include "platform/dui/NativeEdit.h"

#include "platform/dui/PaintContext.h"
#include "platform/dui/QtHost.h"

#include <QFocusEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QTextCursor>

#include <cwchar>

namespace DuiLib {

// Builds the style sheet for a native box. A background of 0 or 0xFFFFFFFF adds no background
// rule. A text colour of 0 adds no colour rule; any other text colour is made opaque before
// naming, so its alpha byte is ignored.
static QString StyleFor(DWORD bk, DWORD text) {
  QString s = QStringLiteral("border: none;");
  if (bk != 0xFFFFFFFF && bk != 0) s += QStringLiteral("background-color: %1;").arg(ToQColor(bk).name(QColor::HexArgb));
  if (text != 0) s += QStringLiteral("color: %1;").arg(ToQColor(text | 0xFF000000u).name());
  return s;
}

// ---------------- CEditUI ----------------

CEditUI::CEditUI() {
  // NativeRect and PaintText both deflate the item by this padding after DPI scaling.
  SetTextPadding(RECT{4, 3, 4, 3});
  SetBkColor(0xFFFFFFFF);
}

CEditUI::~CEditUI() {
  delete m_pNative;
  m_pNative = nullptr;
}

LPCTSTR CEditUI::GetClass() const { return L"EditUI"; }
LPVOID CEditUI::GetInterface(LPCTSTR pstrName) {
  if (EqualsNoCase(pstrName, L"Edit")) return this;
  return CLabelUI::GetInterface(pstrName);
}
// Only an enabled edit asks for the cursor and joins Tab order; a disabled one falls back to the
// base flags.
UINT CEditUI::GetControlFlags() const {
  if (!IsEnabled()) return CControlUI::GetControlFlags();
  return UIFLAG_SETCURSOR | UIFLAG_TABSTOP;
}

// The state is read after the base call, so the native edit closes whenever the control ends up
// disabled.
void CEditUI::SetEnabled(bool bEnable) {
  CControlUI::SetEnabled(bEnable);
  if (!IsEnabled()) CloseNativeEdit();
}

// Null clears the text. With a native edit open, the caret goes to the old selection's end, e.g. a
// selection of 2..5 leaves the caret at 5.
void CEditUI::SetText(LPCTSTR pstrText) {
  m_sText = pstrText ? pstrText : L"";
  if (m_pNative) {
    // Programmatic changes keep the caret where the user had it.
    long start = 0, end = 0;
    m_pNative->GetSel(&start, &end);
    m_pNative->SetText(m_sText.c_str());
    m_pNative->SetCaretPos(static_cast<int>(end));
  }
  Invalidate();
}

void CEditUI::SetMaxChar(UINT uMax) {
  m_uMaxChar = uMax;
  if (m_pNative) m_pNative->SetMaxChar(uMax);
}

// These setters store the value for a native edit opened later, and pass it at once to one already
// open. An equal value returns early without a repaint.
void CEditUI::SetReadOnly(bool b) {
  if (m_bReadOnly == b) return;
  m_bReadOnly = b;
  if (m_pNative) m_pNative->SetReadOnly(b);
  Invalidate();
}

void CEditUI::SetPasswordMode(bool b) {
  if (m_bPasswordMode == b) return;
  m_bPasswordMode = b;
  if (m_pNative) m_pNative->SetPassword(b, m_cPasswordChar);
  Invalidate();
}

void CEditUI::SetPasswordChar(TCHAR c) {
  if (m_cPasswordChar == c) return;
  m_cPasswordChar = c;
  if (m_pNative) m_pNative->SetPassword(m_bPasswordMode, c);
  Invalidate();
}

// Stored only; it reaches a native edit the next time one opens.
void CEditUI::SetNumberOnly(bool b) { m_bNumberOnly = b; }

// Does nothing while no native edit is open. The selection is not kept, and an open selects
// everything anyway.
void CEditUI::SetSel(long nStartChar, long nEndChar) {
  if (m_pNative) m_pNative->SetSel(nStartChar, nEndChar);
}

// The padded inner rectangle, DPI-scaled when a manager is attached, then cut by the ancestors.
RECT CEditUI::NativeRect() const {
  RECT pad = m_pManager ? m_pManager->GetDPIObj()->Scale(m_rcTextPadding) : m_rcTextPadding;
  RECT rc = DeflateRect(m_rcItem, pad);
  // A scrolled-away edit does not show its native box.
  return ClipToAncestors(this, rc);
}

// Walks from the parent up to the root, narrowing rc to each client area; e.g. {10,10,200,30}
// under a parent whose client area ends at x=150 becomes {10,10,150,30}. A hidden ancestor or an
// empty intersection returns an all-zero rectangle at once.
RECT ClipToAncestors(const CControlUI* pControl, RECT rc) {
  for (CControlUI* p = pControl ? pControl->GetParent() : nullptr; p; p = p->GetParent()) {
    RECT clip;
    if (!p->IsVisible() || !IntersectRect(&clip, rc, p->GetClientPos())) return RECT{};
    rc = clip;
  }
  return rc;
}

void CEditUI::OpenNativeEdit() {
  // Nothing happens when an edit is already open, or when there is no manager or host widget to
  // put one on.
  if (m_pNative || !m_pManager || !WidgetOf(m_pManager)) return;
  CNativeEdit::Handlers h;
  h.onTextChanged = [this] {
    // Keeps m_sText in step with each change, so callers and PaintText see the typed text after
    // the edit closes.
    m_sText = m_pNative->GetText();
    if (m_pManager) m_pManager->SendNotify(this, L"textchanged");
  };
  // Return sends a "return" notification; every key is answered false.
  h.onKeyDown = [this](UINT vk) {
    if (vk == VK_RETURN && m_pManager) m_pManager->SendNotify(this, L"return");
    return false;
  };
  // Losing focus ends editing, so the control paints its own text again.
  h.onFocusLost = [this] { CloseNativeEdit(); };
  m_pNative = new CNativeEdit(m_pManager, std::move(h));
  m_pNative->SetFont(m_iFont);
  // The edit-specific colours apply unless left at their defaults (0xFFFFFFFF background, 0 text),
  // in which case the control's own colours are used.
  m_pNative->SetColors(m_dwEditBkColor != 0xFFFFFFFF ? m_dwEditBkColor : m_dwBackColor,
                       m_dwEditTextColor ? m_dwEditTextColor : m_dwTextColor);
  m_pNative->SetMaxChar(m_uMaxChar);
  m_pNative->SetPassword(m_bPasswordMode, m_cPasswordChar);
  m_pNative->SetNumberOnly(m_bNumberOnly);
  m_pNative->SetAlign(m_uTextStyle);
  m_pNative->SetText(m_sText.c_str());
  m_pNative->SetReadOnly(m_bReadOnly);
  m_pNative->SetEnabled(IsEnabled());
  // The box is placed, shown and focused before SetSel(0, -1), so the whole text is selected when
  // editing starts.
  m_pNative->SetRect(NativeRect());
  m_pNative->Show(true);
  m_pNative->Focus();
  m_pNative->SetSel(0, -1);
  // The repaint lets PaintText drop its own copy of the text, since it skips the text while a
  // native edit exists.
  Invalidate();
}

void CEditUI::CloseNativeEdit() {
  if (!m_pNative) return;
  CNativeEdit* n = m_pNative;
  // m_pNative is cleared before the delete. A handler that fires during teardown, such as
  // onFocusLost calling back here, then finds null and returns at the top.
  m_pNative = nullptr;
  delete n;  // the native widget itself goes later, outside its own events
  Invalidate();
}

// The native box follows every layout change. A control scrolled out of its ancestors gets an
// empty NativeRect.
void CEditUI::SetPos(RECT rc, bool bNeedInvalidate) {
  CControlUI::SetPos(rc, bNeedInvalidate);
  if (m_pNative) m_pNative->SetRect(NativeRect());
}

void CEditUI::Move(SIZE szOffset, bool bNeedInvalidate) {
  CControlUI::Move(szOffset, bNeedInvalidate);
  if (m_pNative) m_pNative->SetRect(NativeRect());
}

// As with SetEnabled, the state after the base call decides, so hiding the control itself or a
// parent stops editing.
void CEditUI::SetVisible(bool bVisible) {
  CControlUI::SetVisible(bVisible);
  if (!IsVisible()) CloseNativeEdit();
}

void CEditUI::SetInternVisible(bool bVisible) {
  CControlUI::SetInternVisible(bVisible);
  if (!IsVisible()) CloseNativeEdit();
}

// Without a fixed height the edit is one line tall: the height of "Xg" in its font plus 6, e.g. 17
// + 6 = 23. The width is the fixed width, DPI-scaled, which is 0 when none is set.
SIZE CEditUI::EstimateSize(SIZE szAvailable) {
  if (m_cxyFixed.cy == 0) {
    SIZE text = CRenderEngine::GetTextSize(nullptr, m_pManager, L"Xg", m_iFont, m_uTextStyle);
    CDPI dpi;
    if (m_pManager) dpi = *m_pManager->GetDPIObj();
    return SIZE{dpi.Scale(m_cxyFixed.cx), text.cy + 6};
  }
  return CControlUI::EstimateSize(szAvailable);
}

void CEditUI::DoEvent(TEventUI& event) {
  // Forwarding for a disabled control and hot tracking may end handling before the switch.
  if (ForwardMouseIfDisabled(event) || TrackHot(event)) return;
  switch (event.Type) {
    case UIEVENT_SETCURSOR:
      if (IsEnabled() && m_pManager) {
        m_pManager->SetCursor(IDC_IBEAM);
        return;
      }
      break;
    case UIEVENT_WINDOWSIZE:
      // While editing, a resize hands this control to SetFocusNeeded; the event then still goes on
      // to the label.
      if (m_pNative && m_pManager) m_pManager->SetFocusNeeded(this);
      break;
    case UIEVENT_SCROLLWHEEL:
      // While editing, the wheel is swallowed rather than passed to CLabelUI::DoEvent.
      if (m_pNative) return;
      break;
    case UIEVENT_SETFOCUS:
      // Focus gained while enabled opens the native edit, and focus lost closes it. A disabled
      // control passes both on to the label.
      if (IsEnabled()) {
        m_bFocused = true;
        if (!m_pNative) OpenNativeEdit();
        Invalidate();
        return;
      }
      break;
    case UIEVENT_KILLFOCUS:
      if (IsEnabled()) {
        m_bFocused = false;
        CloseNativeEdit();
        Invalidate();
        return;
      }
      break;
    case UIEVENT_BUTTONDOWN:
    case UIEVENT_DBLCLICK:
    case UIEVENT_RBUTTONDOWN:
      if (IsEnabled()) {
        // The manager's capture is released first. On the focused control a click opens an edit if
        // none is open, or refocuses the open one and selects all. On an unfocused control the
        // click does nothing here. Every press returns, enabled or not.
        if (m_pManager) m_pManager->ReleaseCapture();
        if (IsFocused() && !m_pNative) {
          OpenNativeEdit();
        } else if (m_pNative) {
          m_pNative->Focus();
          m_pNative->SetSel(0, -1);
        }
      }
      return;
    case UIEVENT_MOUSEMOVE:
    // These never reach the label.
    case UIEVENT_BUTTONUP:
    case UIEVENT_CONTEXTMENU:
      return;
    default:
      break;
  }
  CLabelUI::DoEvent(event);
}

// passwordchar takes the first character of the value, or '*' when the value is null or empty;
// names not listed go to the label.
void CEditUI::SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) {
  auto is = [&](LPCTSTR n) { return EqualsNoCase(pstrName, n); };
  if (is(L"readonly")) SetReadOnly(ParseBool(pstrValue));
  else if (is(L"numberonly")) SetNumberOnly(ParseBool(pstrValue));
  else if (is(L"password")) SetPasswordMode(ParseBool(pstrValue));
  else if (is(L"passwordchar")) SetPasswordChar(pstrValue && *pstrValue ? pstrValue[0] : L'*');
  else if (is(L"maxchar")) SetMaxChar(static_cast<UINT>(ParseInt(pstrValue)));
  else if (is(L"normalimage")) m_sNormalImage = pstrValue;
  else if (is(L"hotimage")) m_sHotImage = pstrValue;
  else if (is(L"focusedimage")) m_sFocusedImage = pstrValue;
  else if (is(L"disabledimage")) m_sDisabledImage = pstrValue;
  else if (is(L"tipvalue")) SetTipValue(pstrValue);
  else if (is(L"tipvaluecolor")) SetTipValueColor(ParseColor(pstrValue));
  else if (is(L"nativebkcolor")) SetNativeEditBkColor(ParseColor(pstrValue));
  else if (is(L"nativetextcolor")) SetNativeEditTextColor(ParseColor(pstrValue));
  else CLabelUI::SetAttribute(pstrName, pstrValue);
}

// The first state whose image draws wins: disabled, then focused, then hot. When DrawImage fails
// for a state, the next is tried, ending with the normal image.
void CEditUI::PaintStatusImage(HDC hDC) {
  RefreshStateBits();
  if ((m_uButtonState & UISTATE_DISABLED) && DrawImage(hDC, m_sDisabledImage)) return;
  if ((m_uButtonState & UISTATE_FOCUSED) && DrawImage(hDC, m_sFocusedImage)) return;
  if ((m_uButtonState & UISTATE_HOT) && DrawImage(hDC, m_sHotImage)) return;
  DrawImage(hDC, m_sNormalImage);
}

void CEditUI::PaintText(HDC hDC) {
  // Unset colours (0) are filled from the manager's defaults and stored before the early return,
  // so they are set even while editing.
  if (m_dwTextColor == 0 && m_pManager) m_dwTextColor = m_pManager->GetDefaultFontColor();
  if (m_dwDisabledTextColor == 0 && m_pManager) m_dwDisabledTextColor = m_pManager->GetDefaultDisabledColor();
  if (m_pNative) return;  // the native edit shows the text while it is open
  CDuiString text = m_sText;
  DWORD color = IsEnabled() ? m_dwTextColor : m_dwDisabledTextColor;
  // Empty text, or text equal to the tip, shows the tip in the tip colour. A password shows one
  // mask character per character, e.g. "abc" as "***".
  if (text.empty() || text == m_sTipValue) {
    text = m_sTipValue;
    color = m_dwTipValueColor;
  } else if (m_bPasswordMode) {
    text = CDuiString(text.size(), m_cPasswordChar);
  }
  // An empty tip leaves nothing to draw.
  if (text.empty()) return;
  RECT pad = m_pManager ? m_pManager->GetDPIObj()->Scale(m_rcTextPadding) : m_rcTextPadding;
  RECT rc = DeflateRect(m_rcItem, pad);
  CRenderEngine::DrawText(hDC, m_pManager, rc, text.c_str(), color, m_iFont, DT_SINGLELINE | m_uTextStyle);
}

// ---------------- CRichEditUI ----------------

struct CRichEditNative {
  // QPointer becomes null when Qt destroys the widget, e.g. with its host parent, so every use
  // checks it.
  QPointer<QPlainTextEdit> edit;
};

CRichEditUI::CRichEditUI() { m_rcTextPadding = RECT{2, 2, 2, 2}; }

// The widget is deleted only while it still exists.
CRichEditUI::~CRichEditUI() {
  if (m_pNative) {
    if (m_pNative->edit) delete m_pNative->edit.data();
    delete m_pNative;
  }
}

LPCTSTR CRichEditUI::GetClass() const { return L"RichEditUI"; }
LPVOID CRichEditUI::GetInterface(LPCTSTR pstrName) {
  if (EqualsNoCase(pstrName, L"RichEdit")) return this;
  return CControlUI::GetInterface(pstrName);
}

// Runs only once a host widget exists. If an earlier widget was destroyed, a new one goes into the
// kept holder. The pending text moves into the widget and is cleared, so GetText reads one source
// at a time.
void CRichEditUI::EnsureNative() {
  if (m_pNative && m_pNative->edit) return;
  QWidget* host = WidgetOf(m_pManager);
  if (!host) return;
  if (!m_pNative) m_pNative = new CRichEditNative;
  auto* e = new QPlainTextEdit(host);
  m_pNative->edit = e;
  e->setFrameShape(QFrame::NoFrame);
  // Undo is off, so AppendText's undo flag has nothing to act on.
  e->setUndoRedoEnabled(false);
  e->setPlainText(ToQString(m_sPendingText));
  m_sPendingText.clear();
  UpdateNativeLook();
}

// Does nothing before the widget exists; settings made earlier reach it through EnsureNative's
// call here.
void CRichEditUI::UpdateNativeLook() {
  if (!m_pNative || !m_pNative->edit) return;
  QPlainTextEdit* e = m_pNative->edit;
  e->setReadOnly(m_bReadOnly);
  e->setLineWrapMode(m_bWordWrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
  e->setVerticalScrollBarPolicy(m_bVScroll ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
  e->setFont(FontFor(m_pManager, m_iFont));
  // A text colour of 0 falls back to the manager default, or to 0xFF000000 without a manager.
  DWORD text = m_dwTextColor ? m_dwTextColor : (m_pManager ? m_pManager->GetDefaultFontColor() : 0xFF000000);
  // A background of 0 becomes 0xFFFFFFFE rather than a value StyleFor skips, so the box still gets
  // an explicit background rule.
  e->setStyleSheet(QStringLiteral("QPlainTextEdit{") + StyleFor(m_dwBackColor ? m_dwBackColor : 0xFFFFFFFE, text) +
                   QStringLiteral("}"));
  e->setEnabled(IsEnabled());
}

CDuiString CRichEditUI::GetText() const {
  if (m_pNative && m_pNative->edit) return FromQString(m_pNative->edit->toPlainText());
  return m_sPendingText;
}

// CRLF becomes LF before storing, so each line end counts as one character.
void CRichEditUI::SetText(LPCTSTR pstrText) {
  QString text = ToQString(pstrText);
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  if (m_pNative && m_pNative->edit) m_pNative->edit->setPlainText(text);
  else m_sPendingText = FromQString(text);
}

// A separate cursor on the document appends without moving the user's caret or selection. Example:
// "x" plus "ab\r\n" becomes "xab\n", and 4 is returned. The second argument is unused.
long CRichEditUI::AppendText(LPCTSTR pstrText, bool) {
  QString text = ToQString(pstrText);
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  if (m_pNative && m_pNative->edit) {
    QPlainTextEdit* e = m_pNative->edit;
    QTextCursor c(e->document());
    c.movePosition(QTextCursor::End);
    c.insertText(text);
  } else {
    m_sPendingText += FromQString(text);
  }
  return GetTextLength();
}

long CRichEditUI::GetTextLength() const { return static_cast<long>(GetText().size()); }

// This scroll helper and HomeUp do nothing before the widget exists.
void CRichEditUI::EndDown() {
  if (!m_pNative || !m_pNative->edit) return;
  QScrollBar* bar = m_pNative->edit->verticalScrollBar();
  bar->setValue(bar->maximum());
}

void CRichEditUI::HomeUp() {
  if (!m_pNative || !m_pNative->edit) return;
  m_pNative->edit->verticalScrollBar()->setValue(0);
}

// Both scroll queries return 0 without a widget.
int CRichEditUI::GetScrollPosY() const {
  return m_pNative && m_pNative->edit ? m_pNative->edit->verticalScrollBar()->value() : 0;
}

int CRichEditUI::GetScrollRangeY() const {
  return m_pNative && m_pNative->edit ? m_pNative->edit->verticalScrollBar()->maximum() : 0;
}

void CRichEditUI::SetReadOnly(bool b) {
  m_bReadOnly = b;
  UpdateNativeLook();
}
void CRichEditUI::SetTextColor(DWORD c) {
  m_dwTextColor = c;
  UpdateNativeLook();
}
void CRichEditUI::SetFont(int index) {
  m_iFont = index;
  UpdateNativeLook();
}
// Padding only affects placement, so a relayout is requested instead of a restyle.
void CRichEditUI::SetTextPadding(RECT rc) {
  m_rcTextPadding = rc;
  NeedUpdate();
}

// With a window present the widget is made at once; otherwise the first SetPos makes it.
void CRichEditUI::SetManager(CPaintManagerUI* pManager, CControlUI* pParent, bool bInit) {
  CControlUI::SetManager(pManager, pParent, bInit);
  if (bInit && pManager && pManager->GetWindow()) EnsureNative();
}

// Makes the widget if SetManager could not, then sets it to the DPI-scaled padded item and matches
// its visibility.
void CRichEditUI::SetPos(RECT rc, bool bNeedInvalidate) {
  CControlUI::SetPos(rc, bNeedInvalidate);
  EnsureNative();
  if (!m_pNative || !m_pNative->edit) return;
  RECT pad = m_pManager ? m_pManager->GetDPIObj()->Scale(m_rcTextPadding) : m_rcTextPadding;
  RECT r = DeflateRect(m_rcItem, pad);
  m_pNative->edit->setGeometry(ToQRect(r));
  m_pNative->edit->setVisible(IsVisible());
}

void CRichEditUI::Move(SIZE szOffset, bool bNeedInvalidate) {
  CControlUI::Move(szOffset, bNeedInvalidate);
  // Shifts the widget by the offset without recomputing its rectangle from the padding.
  if (m_pNative && m_pNative->edit) m_pNative->edit->move(m_pNative->edit->pos() + QPoint(szOffset.cx, szOffset.cy));
}

void CRichEditUI::SetVisible(bool bVisible) {
  CControlUI::SetVisible(bVisible);
  if (m_pNative && m_pNative->edit) m_pNative->edit->setVisible(IsVisible());
}

void CRichEditUI::SetInternVisible(bool bVisible) {
  CControlUI::SetInternVisible(bVisible);
  if (m_pNative && m_pNative->edit) m_pNative->edit->setVisible(IsVisible());
}

void CRichEditUI::SetEnabled(bool bEnable) {
  CControlUI::SetEnabled(bEnable);
  UpdateNativeLook();
}

// Only base handling; none of CEditUI's focus or click handling applies here.
void CRichEditUI::DoEvent(TEventUI& event) { CControlUI::DoEvent(event); }

void CRichEditUI::SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) {
  auto is = [&](LPCTSTR n) { return EqualsNoCase(pstrName, n); };
  if (is(L"readonly")) SetReadOnly(ParseBool(pstrValue));
  else if (is(L"multiline") || is(L"wordwrap")) {
    // "multiline" and "wordwrap" both set line wrapping.
    m_bWordWrap = ParseBool(pstrValue);
    UpdateNativeLook();
  } else if (is(L"vscrollbar")) {
    m_bVScroll = ParseBool(pstrValue);
    UpdateNativeLook();
  } else if (is(L"textcolor")) SetTextColor(ParseColor(pstrValue));
  else if (is(L"font")) SetFont(ParseInt(pstrValue));
  else if (is(L"textpadding") || is(L"inset")) SetTextPadding(ParseRect(pstrValue));
  else if (is(L"text")) SetText(pstrValue);
  else {
    // The base class stores bkcolor; UpdateNativeLook then reads m_dwBackColor to restyle.
    CControlUI::SetAttribute(pstrName, pstrValue);
    if (is(L"bkcolor")) UpdateNativeLook();
  }
}

}  // namespace DuiLib
