// Basic types of the skinned-window library: geometry, event and notification records,
// the numbers of events, states and flags, and the small interfaces windows implement.
// No Qt here: code outside platform/ includes these headers.
#pragma once
#include "platform/core/Types.h"
#include "platform/core/Window.h"

#include <climits>
#include <memory>
#include <string>
#include <vector>

namespace DuiLib {

using CDuiString = std::wstring;
using LPCTSTR = const wchar_t*;
using LPVOID = void*;
using TCHAR = wchar_t;

struct POINT {
  int x = 0;
  int y = 0;
};
struct SIZE {
  int cx = 0;
  int cy = 0;
};
struct RECT {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};
inline bool operator==(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
inline bool operator!=(const RECT& a, const RECT& b) { return !(a == b); }

// Rectangle helpers in the usual manner (right and bottom exclusive).
bool IsRectEmpty(const RECT& rc);
bool PtInRect(const RECT& rc, POINT pt);
bool IntersectRect(RECT* out, const RECT& a, const RECT& b);
void UnionRect(RECT* out, const RECT& a, const RECT& b);
void OffsetRect(RECT* rc, int dx, int dy);
// Skin numbers reach the whole int range: sums and sizes built from them are held at
// the ends of that range instead of overflowing.
inline int ClampToInt(long long value) {
  return value > INT_MAX ? INT_MAX : (value < INT_MIN ? INT_MIN : static_cast<int>(value));
}
inline int SaturatingAdd(int a, int b) { return ClampToInt(static_cast<long long>(a) + b); }
inline int SaturatingSub(int a, int b) { return ClampToInt(static_cast<long long>(a) - b); }
inline int RectWidth(const RECT& rc) { return SaturatingSub(rc.right, rc.left); }
inline int RectHeight(const RECT& rc) { return SaturatingSub(rc.bottom, rc.top); }
// The rectangle with each side moved inwards by `by`'s number for it (paddings, insets).
inline RECT DeflateRect(const RECT& rc, const RECT& by) {
  return RECT{SaturatingAdd(rc.left, by.left), SaturatingAdd(rc.top, by.top), SaturatingSub(rc.right, by.right),
              SaturatingSub(rc.bottom, by.bottom)};
}
// number * numerator / denominator, rounded; -1 for a zero denominator; held within int's range.
int MulDiv(int number, int numerator, int denominator);

// Opaque drawing context handed to the paint operations (a painter inside the library).
class CPaintContext;
using HDC = CPaintContext*;
// Opaque bitmap (an image loaded by the library).
struct TImageInfo;
using HBITMAP = TImageInfo*;

// ---- UI event types ----
enum {
  UIEVENT__FIRST = 1,
  UIEVENT__KEYBEGIN = 2,
  UIEVENT_KEYDOWN = 3,
  UIEVENT_KEYUP = 4,
  UIEVENT_CHAR = 5,
  UIEVENT_SYSKEY = 6,
  UIEVENT__KEYEND = 7,
  UIEVENT__MOUSEBEGIN = 8,
  UIEVENT_MOUSEMOVE = 9,
  UIEVENT_MOUSELEAVE = 10,
  UIEVENT_MOUSEENTER = 11,
  UIEVENT_MOUSEHOVER = 12,
  UIEVENT_BUTTONDOWN = 13,
  UIEVENT_BUTTONUP = 14,
  UIEVENT_RBUTTONDOWN = 15,
  UIEVENT_RBUTTONUP = 16,
  UIEVENT_MBUTTONDOWN = 17,
  UIEVENT_MBUTTONUP = 18,
  UIEVENT_DBLCLICK = 19,
  UIEVENT_CONTEXTMENU = 20,
  UIEVENT_SCROLLWHEEL = 21,
  UIEVENT__MOUSEEND = 22,
  UIEVENT_KILLFOCUS = 23,
  UIEVENT_SETFOCUS = 24,
  UIEVENT_WINDOWSIZE = 25,
  UIEVENT_SETCURSOR = 26,
  UIEVENT_TIMER = 27,
  UIEVENT_NOTIFY = 28,
  UIEVENT_COMMAND = 29,
  UIEVENT__LAST = 30,
};

// ---- control state bits ----
constexpr UINT UISTATE_FOCUSED = 0x01;
constexpr UINT UISTATE_SELECTED = 0x02;
constexpr UINT UISTATE_DISABLED = 0x04;
constexpr UINT UISTATE_HOT = 0x08;
constexpr UINT UISTATE_PUSHED = 0x10;
constexpr UINT UISTATE_READONLY = 0x20;
constexpr UINT UISTATE_CAPTURED = 0x40;

// ---- control flags ----
constexpr UINT UIFLAG_TABSTOP = 0x01;
constexpr UINT UIFLAG_SETCURSOR = 0x02;
constexpr UINT UIFLAG_WANTRETURN = 0x04;

// ---- FindControl flags ----
constexpr UINT UIFIND_ALL = 0x00000000;
constexpr UINT UIFIND_VISIBLE = 0x00000001;
constexpr UINT UIFIND_ENABLED = 0x00000002;
constexpr UINT UIFIND_HITTEST = 0x00000004;
constexpr UINT UIFIND_UPDATETEST = 0x00000008;
constexpr UINT UIFIND_TOP_FIRST = 0x00000010;
constexpr UINT UIFIND_ME_FIRST = 0x80000000;

// ---- text styles ----
constexpr UINT DT_TOP = 0x0000;
constexpr UINT DT_LEFT = 0x0000;
constexpr UINT DT_CENTER = 0x0001;
constexpr UINT DT_RIGHT = 0x0002;
constexpr UINT DT_VCENTER = 0x0004;
constexpr UINT DT_BOTTOM = 0x0008;
constexpr UINT DT_WORDBREAK = 0x0010;
constexpr UINT DT_SINGLELINE = 0x0020;
constexpr UINT DT_CALCRECT = 0x0400;
constexpr UINT DT_NOPREFIX = 0x0800;
constexpr UINT DT_END_ELLIPSIS = 0x8000;

// ---- child alignment of layouts ----
constexpr UINT DT_ALIGN_LEFT = 0;
constexpr UINT DT_ALIGN_CENTER = 1;
constexpr UINT DT_ALIGN_RIGHT = 2;
constexpr UINT DT_VALIGN_TOP = 0;
constexpr UINT DT_VALIGN_CENTER = 4;
constexpr UINT DT_VALIGN_BOTTOM = 8;

// ---- window messages (beyond those of platform/core/Threads.h) ----
constexpr UINT WM_CREATE = 0x0001;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_MOVE = 0x0003;
constexpr UINT WM_SIZE = 0x0005;
constexpr UINT WM_SETFOCUS = 0x0007;
constexpr UINT WM_KILLFOCUS = 0x0008;
constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_SHOWWINDOW = 0x0018;
constexpr UINT WM_SETCURSOR = 0x0020;
constexpr UINT WM_NCHITTEST = 0x0084;
constexpr UINT WM_NCMOUSEMOVE = 0x00A0;
constexpr UINT WM_NCLBUTTONDOWN = 0x00A1;
constexpr UINT WM_KEYUP = 0x0101;
constexpr UINT WM_SYSKEYDOWN = 0x0104;
constexpr UINT WM_SYSCOMMAND = 0x0112;
constexpr UINT WM_MOUSEMOVE = 0x0200;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_RBUTTONDOWN = 0x0204;
constexpr UINT WM_RBUTTONUP = 0x0205;
constexpr UINT WM_MOUSEWHEEL = 0x020A;
constexpr UINT WM_MOUSELEAVE = 0x02A3;
constexpr UINT WM_CUT = 0x0300;
constexpr UINT WM_COPY = 0x0301;
constexpr UINT WM_PASTE = 0x0302;
constexpr UINT WM_CLEAR = 0x0303;
constexpr UINT WM_UNDO = 0x0304;

constexpr UINT SC_MINIMIZE = 0xF020;
constexpr UINT SC_MAXIMIZE = 0xF030;
constexpr UINT SC_CLOSE = 0xF060;
constexpr UINT SC_RESTORE = 0xF120;

constexpr UINT MK_LBUTTON = 0x0001;
constexpr UINT MK_RBUTTON = 0x0002;
constexpr UINT MK_SHIFT = 0x0004;
constexpr UINT MK_CONTROL = 0x0008;

// Virtual keys.
constexpr UINT VK_BACK = 0x08;
constexpr UINT VK_TAB = 0x09;
constexpr UINT VK_RETURN = 0x0D;
constexpr UINT VK_SHIFT = 0x10;
constexpr UINT VK_CONTROL = 0x11;
constexpr UINT VK_ESCAPE = 0x1B;
constexpr UINT VK_SPACE = 0x20;
constexpr UINT VK_PRIOR = 0x21;
constexpr UINT VK_NEXT = 0x22;
constexpr UINT VK_END = 0x23;
constexpr UINT VK_HOME = 0x24;
constexpr UINT VK_LEFT = 0x25;
constexpr UINT VK_UP = 0x26;
constexpr UINT VK_RIGHT = 0x27;
constexpr UINT VK_DOWN = 0x28;
constexpr UINT VK_DELETE = 0x2E;
constexpr UINT VK_F1 = 0x70;

// ShowWindow commands.
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOWMINIMIZED = 2;
constexpr int SW_SHOWMAXIMIZED = 3;
constexpr int SW_SHOW = 5;
constexpr int SW_MINIMIZE = 6;
constexpr int SW_RESTORE = 9;

// SetWindowPos flags.
constexpr UINT SWP_NOSIZE = 0x0001;
constexpr UINT SWP_NOMOVE = 0x0002;
constexpr UINT SWP_NOZORDER = 0x0004;
constexpr UINT SWP_NOACTIVATE = 0x0010;
constexpr UINT SWP_SHOWWINDOW = 0x0040;
constexpr UINT SWP_HIDEWINDOW = 0x0080;
inline HWND const HWND_TOP = nullptr;

// Window styles (only what decides how a window is hosted).
constexpr DWORD WS_OVERLAPPED = 0x00000000;
constexpr DWORD WS_POPUP = 0x80000000;
constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD WS_MINIMIZE = 0x20000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_CLIPSIBLINGS = 0x04000000;
constexpr DWORD WS_CLIPCHILDREN = 0x02000000;
constexpr DWORD WS_MAXIMIZE = 0x01000000;
constexpr DWORD WS_CAPTION = 0x00C00000;
constexpr DWORD WS_BORDER = 0x00800000;
constexpr DWORD WS_DLGFRAME = 0x00400000;
constexpr DWORD WS_SYSMENU = 0x00080000;
constexpr DWORD WS_THICKFRAME = 0x00040000;
constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
constexpr DWORD WS_MAXIMIZEBOX = 0x00010000;
constexpr DWORD WS_OVERLAPPEDWINDOW = 0x00CF0000;
constexpr DWORD UI_WNDSTYLE_FRAME = WS_VISIBLE | WS_OVERLAPPEDWINDOW;
constexpr DWORD UI_WNDSTYLE_CHILD = WS_VISIBLE | WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
constexpr DWORD UI_WNDSTYLE_DIALOG = WS_VISIBLE | WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;

// Cursor ids (as the system's).
constexpr UINT IDC_ARROW = 32512;
constexpr UINT IDC_IBEAM = 32513;
constexpr UINT IDC_SIZENWSE = 32642;
constexpr UINT IDC_SIZENESW = 32643;
constexpr UINT IDC_SIZEWE = 32644;
constexpr UINT IDC_SIZENS = 32645;
constexpr UINT IDC_SIZEALL = 32646;
constexpr UINT IDC_HAND = 32649;

inline LPARAM MAKELPARAM(int lo, int hi) {
  return static_cast<LPARAM>(static_cast<std::uint32_t>((lo & 0xFFFF) | ((hi & 0xFFFF) << 16)));
}
inline short GET_X_LPARAM(LPARAM lp) { return static_cast<short>(lp & 0xFFFF); }
inline short GET_Y_LPARAM(LPARAM lp) { return static_cast<short>((lp >> 16) & 0xFFFF); }

class CControlUI;
class CPaintManagerUI;

// An event inside the control tree.
struct TEventUI {
  int Type = 0;
  CControlUI* pSender = nullptr;
  DWORD dwTimestamp = 0;
  POINT ptMouse;
  TCHAR chKey = 0;
  WPARAM wKeyState = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
};


// A notification from a control to the window (and to its own OnNotify delegates).
struct TNotifyUI {
  CDuiString sType;
  CDuiString sVirtualWnd;
  CControlUI* pSender = nullptr;
  DWORD dwTimestamp = 0;
  POINT ptMouse;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
};

class INotifyUI {
public:
  virtual ~INotifyUI() = default;
  virtual void Notify(TNotifyUI& msg) = 0;
};

// Sees every window message before the controls do.
class IMessageFilterUI {
public:
  virtual ~IMessageFilterUI() = default;
  virtual LRESULT MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) = 0;
};

// Creates the controls of skin tags the library does not know; null lets the library decide.
class IDialogBuilderCallback {
public:
  virtual ~IDialogBuilderCallback() = default;
  virtual CControlUI* CreateControl(LPCTSTR pstrClass) = 0;
};

class IQueryControlText {
public:
  virtual ~IQueryControlText() = default;
  virtual LPCTSTR QueryControlText(LPCTSTR lpstrId, LPCTSTR lpstrType) = 0;
};

// ---- delegates: a list of callbacks taking one pointer; false from one stops the event ----
class CDelegateBase {
public:
  virtual ~CDelegateBase() = default;
  virtual bool Invoke(void* param) = 0;
  virtual bool Equals(const CDelegateBase& other) const = 0;
  virtual std::unique_ptr<CDelegateBase> Copy() const = 0;
};

class CDelegateStatic : public CDelegateBase {
public:
  using Fn = bool (*)(void*);
  explicit CDelegateStatic(Fn fn) : m_fn(fn) {}
  bool Invoke(void* param) override { return m_fn(param); }
  bool Equals(const CDelegateBase& other) const override {
    auto* o = dynamic_cast<const CDelegateStatic*>(&other);
    return o && o->m_fn == m_fn;
  }
  std::unique_ptr<CDelegateBase> Copy() const override { return std::make_unique<CDelegateStatic>(m_fn); }

private:
  Fn m_fn;
};

template <class O, class T>
class CDelegate : public CDelegateBase {
public:
  using Fn = bool (T::*)(void*);
  CDelegate(O* obj, Fn fn) : m_obj(obj), m_fn(fn) {}
  bool Invoke(void* param) override { return (m_obj->*m_fn)(param); }
  bool Equals(const CDelegateBase& other) const override {
    auto* o = dynamic_cast<const CDelegate*>(&other);
    return o && o->m_obj == m_obj && o->m_fn == m_fn;
  }
  std::unique_ptr<CDelegateBase> Copy() const override { return std::make_unique<CDelegate>(m_obj, m_fn); }

private:
  O* m_obj;
  Fn m_fn;
};

template <class O, class T>
CDelegate<O, T> MakeDelegate(O* obj, bool (T::*fn)(void*)) {
  return CDelegate<O, T>(obj, fn);
}
inline CDelegateStatic MakeDelegate(bool (*fn)(void*)) { return CDelegateStatic(fn); }

class CEventSource {
public:
  CEventSource() = default;
  CEventSource(const CEventSource&) = delete;
  CEventSource& operator=(const CEventSource&) = delete;

  void operator+=(const CDelegateBase& d) { m_delegates.push_back(d.Copy()); }
  void operator+=(bool (*fn)(void*)) { *this += CDelegateStatic(fn); }
  void operator-=(const CDelegateBase& d);
  void operator-=(bool (*fn)(void*)) { *this -= CDelegateStatic(fn); }
  // Runs every delegate in order; false as soon as one answers false.
  bool operator()(void* param);
  bool IsEmpty() const { return m_delegates.empty(); }

private:
  std::vector<std::unique_ptr<CDelegateBase>> m_delegates;
};

// Colour text "#AARRGGBB" (the '#' optional) to an ARGB value.
DWORD ParseColor(LPCTSTR value);
// A decimal number of a skin as the C runtime reads it (blanks, sign, digits), held at
// the ends of int's range; 0 for none. Every number of a skin is read with it.
int ParseInt(LPCTSTR value);
// "l,t,r,b" into a rectangle; missing numbers are 0.
RECT ParseRect(LPCTSTR value);
SIZE ParseSize(LPCTSTR value);
// "true" in any case.
bool ParseBool(LPCTSTR value);
// Case-insensitive comparison of two texts.
bool EqualsNoCase(LPCTSTR a, LPCTSTR b);

}  // namespace DuiLib
