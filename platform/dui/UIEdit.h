// Text entry: CEditUI (a native line edit is laid over the control while the user
// types) and CRichEditUI (a native multi-line text box, used as a log box).
#pragma once
#include "platform/dui/UIControls.h"

namespace DuiLib {

class CNativeEdit;
struct CRichEditNative;

// The part of `rc` (a place inside the control) that the control's ancestors show: cut
// by each one's client rectangle; empty when one is hidden or cuts it all away. A native
// edit laid over the control takes no more.
RECT ClipToAncestors(const CControlUI* pControl, RECT rc);

class CEditUI : public CLabelUI {
public:
  CEditUI();
  ~CEditUI() override;
  LPCTSTR GetClass() const override;
  LPVOID GetInterface(LPCTSTR pstrName) override;
  UINT GetControlFlags() const override;

  void SetEnabled(bool bEnable = true) override;
  void SetText(LPCTSTR pstrText) override;
  void SetMaxChar(UINT uMax);
  UINT GetMaxChar() const { return m_uMaxChar; }
  void SetReadOnly(bool bReadOnly);
  bool IsReadOnly() const { return m_bReadOnly; }
  void SetPasswordMode(bool bPasswordMode);
  bool IsPasswordMode() const { return m_bPasswordMode; }
  void SetPasswordChar(TCHAR cPasswordChar);
  void SetNumberOnly(bool bNumberOnly);
  bool IsNumberOnly() const { return m_bNumberOnly; }
  void SetTipValue(LPCTSTR pStrTipValue) { m_sTipValue = pStrTipValue ? pStrTipValue : L""; Invalidate(); }
  void SetTipValueColor(DWORD c) { m_dwTipValueColor = c; Invalidate(); }
  void SetNativeEditBkColor(DWORD c) { m_dwEditBkColor = c; }
  void SetNativeEditTextColor(DWORD c) { m_dwEditTextColor = c; }
  // Selects [start, end) in the open native edit (end -1: to the end).
  void SetSel(long nStartChar, long nEndChar);
  void SetSelAll() { SetSel(0, -1); }
  bool IsEditing() const { return m_pNative != nullptr; }

  void SetPos(RECT rc, bool bNeedInvalidate = true) override;
  void Move(SIZE szOffset, bool bNeedInvalidate = true) override;
  void SetVisible(bool bVisible = true) override;
  void SetInternVisible(bool bVisible = true) override;
  SIZE EstimateSize(SIZE szAvailable) override;
  void DoEvent(TEventUI& event) override;
  void SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) override;
  void PaintStatusImage(HDC hDC) override;
  void PaintText(HDC hDC) override;

  // Opens and closes the native edit (normally on focus).
  void OpenNativeEdit();
  void CloseNativeEdit();

protected:
  friend class CNativeEdit;
  RECT NativeRect() const;
  CNativeEdit* m_pNative = nullptr;
  UINT m_uMaxChar = 255;
  bool m_bReadOnly = false;
  bool m_bPasswordMode = false;
  bool m_bNumberOnly = false;
  TCHAR m_cPasswordChar = L'*';
  CDuiString m_sNormalImage;
  CDuiString m_sHotImage;
  CDuiString m_sFocusedImage;
  CDuiString m_sDisabledImage;
  CDuiString m_sTipValue;
  DWORD m_dwTipValueColor = 0xFFBAC0C5;
  DWORD m_dwEditBkColor = 0xFFFFFFFF;
  DWORD m_dwEditTextColor = 0;
};

class CRichEditUI : public CControlUI {
public:
  CRichEditUI();
  ~CRichEditUI() override;
  LPCTSTR GetClass() const override;
  LPVOID GetInterface(LPCTSTR pstrName) override;

  CDuiString GetText() const override;
  void SetText(LPCTSTR pstrText) override;
  // Appends at the end; "\r\n" and "\n" end lines. Returns the new length.
  long AppendText(LPCTSTR pstrText, bool bCanUndo = false);
  long GetTextLength() const;
  void EndDown();
  void HomeUp();
  bool IsReadOnly() const { return m_bReadOnly; }
  void SetReadOnly(bool bReadOnly = true);
  bool IsWantTab() const { return false; }
  void SetTextColor(DWORD c);
  void SetFont(int index);
  RECT GetTextPadding() const { return m_rcTextPadding; }
  void SetTextPadding(RECT rc);
  // The vertical scroll position and its maximum (for tests and callers that follow the end).
  int GetScrollPosY() const;
  int GetScrollRangeY() const;

  void SetManager(CPaintManagerUI* pManager, CControlUI* pParent, bool bInit = true) override;
  void SetPos(RECT rc, bool bNeedInvalidate = true) override;
  void Move(SIZE szOffset, bool bNeedInvalidate = true) override;
  void SetVisible(bool bVisible = true) override;
  void SetInternVisible(bool bVisible = true) override;
  void SetEnabled(bool bEnable = true) override;
  void DoEvent(TEventUI& event) override;
  void SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) override;

protected:
  void EnsureNative();
  void UpdateNativeLook();
  CRichEditNative* m_pNative = nullptr;
  CDuiString m_sPendingText;
  bool m_bReadOnly = false;
  bool m_bWordWrap = true;
  bool m_bVScroll = true;
  DWORD m_dwTextColor = 0;
  int m_iFont = -1;
  RECT m_rcTextPadding;
};

}  // namespace DuiLib
