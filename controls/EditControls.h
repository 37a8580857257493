// Edit controls of the custom library: Vrex_CEditUI, a single-line edit that paints its
// own text and lays a native edit window (Vrex_CEditWnd) over itself while the user
// types, steps a whole number with Up/Down (and the wheel in value mode) and reports
// Enter and steps as custom events; CCst_Edit_UI, the same limited to whole numbers
// between a minimum and a maximum.
#pragma once
#include "platform/dui/UIlib.h"

namespace DuiLib {
class CNativeEdit;
}

// Styles of the native edit window (as the system's edit styles).
constexpr DWORD ES_CENTER = 0x0001;
constexpr DWORD ES_RIGHT = 0x0002;
constexpr DWORD ES_PASSWORD = 0x0020;
constexpr DWORD ES_AUTOHSCROLL = 0x0080;
constexpr DWORD ES_NUMBER = 0x2000;

// The leading decimal integer of a text (blanks, then an optional sign and digits), 0 when
// the text does not begin with a number; beyond the int range it saturates.
int ReadLeadingInt(const DuiLib::CDuiString& text);

class Vrex_CEditWnd;

class Vrex_CEditUI : public DuiLib::CLabelUI {
public:
  Vrex_CEditUI();
  ~Vrex_CEditUI() override;
  DuiLib::LPCTSTR GetClass() const override;
  DuiLib::LPVOID GetInterface(DuiLib::LPCTSTR pstrName) override;
  UINT GetControlFlags() const override;
  void SetText(DuiLib::LPCTSTR pstrText) override;
  void SetPos(DuiLib::RECT rc, bool bNeedInvalidate = true) override;
  void Move(DuiLib::SIZE szOffset, bool bNeedInvalidate = true) override;
  void SetVisible(bool bVisible = true) override;
  void SetInternVisible(bool bVisible = true) override;
  void DoEvent(DuiLib::TEventUI& event) override;
  void SetAttribute(DuiLib::LPCTSTR pstrName, DuiLib::LPCTSTR pstrValue) override;
  DuiLib::SIZE EstimateSize(DuiLib::SIZE szAvailable) override;
  void PaintStatusImage(DuiLib::HDC hDC) override;
  void PaintText(DuiLib::HDC hDC) override;

  bool IsValueMode() const { return m_iValueMode == 1; }
  bool IsReadOnly() const { return m_bReadOnly; }
  bool IsPasswordMode() const { return m_bPasswordMode; }
  DuiLib::TCHAR GetPasswordChar() const { return m_cPasswordChar; }
  UINT GetMaxChar() const { return m_uMaxChar; }
  DWORD GetWindowStyles() const { return m_dwWindowStyles; }
  DWORD GetTipValueColor() const { return m_dwTipValueColor; }
  DWORD GetNativeBkColor() const { return m_dwEditBkColor; }
  DWORD GetNativeTextColor() const { return m_dwEditTextColor; }
  // The open native edit window, null while none is open.
  Vrex_CEditWnd* GetNativeWindow() const { return m_pWindow; }

protected:
  friend class Vrex_CEditWnd;
  void OpenNativeWindow();

  int m_iValueMode = 0;
  Vrex_CEditWnd* m_pWindow = nullptr;
  UINT m_uMaxChar = 255;
  bool m_bReadOnly = false;
  bool m_bPasswordMode = false;
  DuiLib::TCHAR m_cPasswordChar = L'*';
  DuiLib::CDuiString m_sNormalImage;
  DuiLib::CDuiString m_sHotImage;
  DuiLib::CDuiString m_sFocusedImage;
  DuiLib::CDuiString m_sDisabledImage;
  DuiLib::CDuiString m_sTipValue;
  DWORD m_dwTipValueColor = 0xFFBAC0C5;
  DWORD m_dwEditBkColor = 0xFFFFFFFF;
  DWORD m_dwEditTextColor = 0;
  DWORD m_dwWindowStyles = 0;
};

// The native edit window of a Vrex_CEditUI: a child window of the owner's window holding
// the library's native line edit, whose input reaches HandleMessage as the messages of
// an edit window. It posts itself WM_CLOSE when it loses the keyboard focus and deletes
// itself once its window is gone.
class Vrex_CEditWnd : public DuiLib::CWindowWnd {
public:
  Vrex_CEditWnd();
  ~Vrex_CEditWnd() override;

  void Init(Vrex_CEditUI* pOwner);
  // The owner's rectangle less its text padding, fitted to its font and cut by its ancestors.
  DuiLib::RECT CalPos();

  DuiLib::LPCTSTR GetWindowClassName() const override;
  DuiLib::LPCTSTR GetSuperClassName() const override;
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
  void OnFinalMessage(HWND hWnd) override;

  // The edit's operations, for the owner.
  DuiLib::CDuiString GetWindowText() const;
  // Sets the text; the change reaches OnEditChanged as the user's typing does.
  void SetWindowText(DuiLib::LPCTSTR pstrText);
  void GetSel(long* start, long* end) const;
  void SetSel(long start, long end);
  // The whole text, or its first character's place when it is empty.
  void SelectAll();
  void SetReadOnly(bool bReadOnly);
  void SetPassword(bool bPassword, DuiLib::TCHAR cPasswordChar);
  void SetMaxChar(UINT uMax);
  bool HasKeyboardFocus() const;
  // The edit's colours: 0xFFFFFFFF and 0 for the system's.
  DWORD GetBkColor() const;
  DWORD GetTextColor() const;
  // The owner goes away: the window closes and deletes itself, at once unless it is
  // handling a message (then from the event loop).
  void ReleaseOwner();

private:
  LRESULT OnEditChanged();
  void Step(int delta, int eventType);
  void ForwardWheel(WPARAM wParam, LPARAM lParam);
  void ApplyColors();
  // Message from the native edit's input; true when HandleMessage consumed it.
  bool Deliver(UINT uMsg, WPARAM wParam, LPARAM lParam);

  Vrex_CEditUI* m_pOwner = nullptr;
  bool m_bInit = false;
  DuiLib::CNativeEdit* m_pEdit = nullptr;
  bool m_bPassedOn = false;  // HandleMessage left the message to the edit's own handling
  int m_nHandling = 0;       // messages being handled (nested)
};

class CCst_Edit_UI : public Vrex_CEditUI {
public:
  static constexpr int kLimit = 999999;

  DuiLib::LPCTSTR GetClass() const override;
  DuiLib::LPVOID GetInterface(DuiLib::LPCTSTR pstrName) override;
  void DoEvent(DuiLib::TEventUI& event) override;
  void SetAttribute(DuiLib::LPCTSTR pstrName, DuiLib::LPCTSTR pstrValue) override;

  // Forces the text into [minimum, maximum] (the minimum wins when they cross).
  void ClampValueText();
  int GetMaxNum() const { return m_nMax; }
  int GetMinNum() const { return m_nMin; }
  void SetMaxNum(int nMax) { m_nMax = nMax; }
  void SetMinNum(int nMin) { m_nMin = nMin; }
  // The number the text reads as.
  int GetNumber() const { return ReadLeadingInt(m_sText); }

protected:
  int m_nMax = kLimit;
  int m_nMin = -kLimit;
};
