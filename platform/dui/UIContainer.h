// Containers: the container base with its scroll bars, and the horizontal, vertical
// and tab layouts.
#pragma once
#include "platform/dui/UIControl.h"
#include "platform/dui/UILayoutSeparator.h"
#include "platform/dui/UILinearLayout.h"

#include <vector>

namespace DuiLib {

// Child access by position: items are fetched by index, moved with SetItemIndex, and removed by
// pointer or by index. Both remove forms take bDoNotDestroy, which defaults to false.
class IContainerUI {
public:
  // Virtual, so deleting a container through an IContainerUI pointer runs the derived destructor.
  virtual ~IContainerUI() = default;
  virtual CControlUI* GetItemAt(int iIndex) const = 0;
  virtual int GetItemIndex(CControlUI* pControl) const = 0;
  virtual bool SetItemIndex(CControlUI* pControl, int iIndex) = 0;
  virtual int GetCount() const = 0;
  virtual bool Add(CControlUI* pControl) = 0;
  virtual bool AddAt(CControlUI* pControl, int iIndex) = 0;
  virtual bool Remove(CControlUI* pControl, bool bDoNotDestroy = false) = 0;
  virtual bool RemoveAt(int iIndex, bool bDoNotDestroy = false) = 0;
  virtual void RemoveAll() = 0;
};

class CContainerUI;

// A scroll bar control tied to a CContainerUI through SetOwner. It has no declared destructor, so
// m_pOwner is only a back-reference and is never deleted here.
class CScrollBarUI : public CControlUI {
public:
  CScrollBarUI();
  LPCTSTR GetClass() const override;
  LPVOID GetInterface(LPCTSTR pstrName) override;

  CContainerUI* GetOwner() const { return m_pOwner; }
  void SetOwner(CContainerUI* pOwner) { m_pOwner = pOwner; }
  bool IsHorizontal() const { return m_bHorizontal; }
  void SetHorizontal(bool bHorizontal = true);
  int GetScrollRange() const { return m_nRange; }
  void SetScrollRange(int nRange);
  int GetScrollPos() const { return m_nScrollPos; }
  void SetScrollPos(int nPos);
  int GetLineSize() const { return m_nLineSize; }
  // Stores the size unchecked, so zero or negative steps are kept as given.
  void SetLineSize(int nSize) { m_nLineSize = nSize; }
  // Returns a copy of m_rcThumb, so changing the result does not move the thumb.
  RECT GetThumbRect() const { return m_rcThumb; }

  void SetPos(RECT rc, bool bNeedInvalidate = true) override;
  void DoEvent(TEventUI& event) override;
  void SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) override;
  bool DoPaint(HDC hDC, const RECT& rcPaint, CControlUI* pStopControl = nullptr) override;

protected:
  void UpdateThumb();
  bool m_bHorizontal = false;
  // Until the setters change them, the range starts at 100, the position at 0 and the line step at
  // 8.
  int m_nRange = 100;
  int m_nScrollPos = 0;
  int m_nLineSize = 8;
  CContainerUI* m_pOwner = nullptr;
  POINT m_ptLastMouse;
  int m_nLastScrollPos = 0;
  RECT m_rcThumb;
  // Starts with no state bits set.
  UINT m_uThumbState = 0;
  DWORD m_dwThumbColor = 0xFFB0B0B0;
  DWORD m_dwThumbHotColor = 0xFF909090;
  DWORD m_dwTrackColor = 0x20000000;
  CDuiString m_sThumbNormalImage;
  CDuiString m_sThumbHotImage;
  CDuiString m_sBkNormalImage;
};

// A control that is also an IContainerUI over m_items. Beyond the list of children it holds inset,
// child padding, alignment, the destroy and mouse flags, and optional vertical and horizontal
// scroll bars.
class CContainerUI : public CControlUI, public IContainerUI {
public:
  CContainerUI();
  ~CContainerUI() override;

  LPCTSTR GetClass() const override;
  LPVOID GetInterface(LPCTSTR pstrName) override;

  CControlUI* GetItemAt(int iIndex) const override;
  int GetItemIndex(CControlUI* pControl) const override;
  bool SetItemIndex(CControlUI* pControl, int iIndex) override;
  int GetCount() const override;
  bool Add(CControlUI* pControl) override;
  bool AddAt(CControlUI* pControl, int iIndex) override;
  bool Remove(CControlUI* pControl, bool bDoNotDestroy = false) override;
  bool RemoveAt(int iIndex, bool bDoNotDestroy = false) override;
  void RemoveAll() override;

  void DoEvent(TEventUI& event) override;
  void SetVisible(bool bVisible = true) override;
  void SetInternVisible(bool bVisible = true) override;
  void SetEnabled(bool bEnabled = true) override;
  void SetMouseEnabled(bool bEnable = true) override;

  virtual RECT GetInset() const;
  virtual void SetInset(RECT rcInset);
  virtual int GetChildPadding() const;
  virtual void SetChildPadding(int iPadding);
  virtual UINT GetChildAlign() const;
  virtual void SetChildAlign(UINT iAlign);
  virtual UINT GetChildVAlign() const;
  virtual void SetChildVAlign(UINT iVAlign);
  virtual bool IsAutoDestroy() const;
  virtual void SetAutoDestroy(bool bAuto);
  virtual bool IsDelayedDestroy() const;
  virtual void SetDelayedDestroy(bool bDelayed);
  virtual bool IsMouseChildEnabled() const;
  virtual void SetMouseChildEnabled(bool bEnable = true);

  // bForward defaults to true.
  virtual int FindSelectable(int iIndex, bool bForward = true) const;

  RECT GetClientPos() const override;
  void SetPos(RECT rc, bool bNeedInvalidate = true) override;
  void Move(SIZE szOffset, bool bNeedInvalidate = true) override;
  bool DoPaint(HDC hDC, const RECT& rcPaint, CControlUI* pStopControl = nullptr) override;

  void SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) override;

  void SetManager(CPaintManagerUI* pManager, CControlUI* pParent, bool bInit = true) override;
  CControlUI* FindControl(FINDCONTROLPROC Proc, LPVOID pData, UINT uFlags) override;

  bool SetSubControlText(LPCTSTR pstrSubControlName, LPCTSTR pstrText);
  CControlUI* FindSubControl(LPCTSTR pstrSubControlName);

  virtual SIZE GetScrollPos() const;
  virtual SIZE GetScrollRange() const;
  virtual void SetScrollPos(SIZE szPos, bool bMsg = true);
  virtual void LineUp();
  virtual void LineDown();
  virtual void PageUp();
  virtual void PageDown();
  virtual void HomeUp();
  virtual void EndDown();
  virtual void LineLeft();
  virtual void LineRight();
  virtual void EnableScrollBar(bool bEnableVertical = true, bool bEnableHorizontal = false);
  virtual CScrollBarUI* GetVerticalScrollBar() const;
  virtual CScrollBarUI* GetHorizontalScrollBar() const;

protected:
  int PageHeight() const;
  // Gives CLinearLayoutPass direct access to the protected layout state and helpers below.
  friend class CLinearLayoutPass;
  virtual void SetFloatPos(int iIndex);
  virtual void ProcessScrollBar(RECT rc, int cxRequired, int cyRequired);

  // Children in index order, as raw pointers. The vector itself deletes none of them.
  std::vector<CControlUI*> m_items;
  RECT m_rcInset;
  int m_iChildPadding = 0;
  // Children default to left and top alignment.
  UINT m_iChildAlign = DT_ALIGN_LEFT;
  UINT m_iChildVAlign = DT_VALIGN_TOP;
  // The auto-destroy, delayed-destroy and mouse-child flags all start true.
  bool m_bAutoDestroy = true;
  bool m_bDelayedDestroy = true;
  bool m_bMouseChildEnabled = true;
  // Starts false.
  bool m_bScrollProcess = false;
  // Both scroll bars start null.
  CScrollBarUI* m_pVerticalScrollBar = nullptr;
  CScrollBarUI* m_pHorizontalScrollBar = nullptr;
};

// A CContainerUI whose m_separator is built with false. GetSepHeight and IsSepImmMode read that
// separator.
class CVerticalLayoutUI : public CContainerUI {
public:
  CVerticalLayoutUI();
  LPCTSTR GetClass() const override;
  LPVOID GetInterface(LPCTSTR pstrName) override;
  UINT GetControlFlags() const override;

  void SetSepHeight(int iHeight);
  int GetSepHeight() const { return m_separator.GetSize(); }
  void SetSepImmMode(bool bImmediately);
  bool IsSepImmMode() const { return m_separator.IsImmMode(); }
  void SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) override;
  void DoEvent(TEventUI& event) override;

  void SetPos(RECT rc, bool bNeedInvalidate = true) override;
  void DoPostPaint(HDC hDC, const RECT& rcPaint) override;

  // Not an override: CContainerUI declares no GetThumbRect. bUseNew defaults to false.
  RECT GetThumbRect(bool bUseNew = false) const;

protected:
  CLayoutSeparator m_separator{false};
};

// Mirrors CVerticalLayoutUI, but its CLayoutSeparator is built with true. That flag is the only
// difference in how the two separators are made.
class CHorizontalLayoutUI : public CContainerUI {
public:
  CHorizontalLayoutUI();
  LPCTSTR GetClass() const override;
  LPVOID GetInterface(LPCTSTR pstrName) override;
  UINT GetControlFlags() const override;

  void SetSepWidth(int iWidth);
  int GetSepWidth() const { return m_separator.GetSize(); }
  void SetSepImmMode(bool bImmediately);
  bool IsSepImmMode() const { return m_separator.IsImmMode(); }
  void SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) override;
  void DoEvent(TEventUI& event) override;

  void SetPos(RECT rc, bool bNeedInvalidate = true) override;
  void DoPostPaint(HDC hDC, const RECT& rcPaint) override;

  RECT GetThumbRect(bool bUseNew = false) const;

protected:
  CLayoutSeparator m_separator{true};
};

// Shows one child at a time.
class CTabLayoutUI : public CContainerUI {
public:
  LPCTSTR GetClass() const override;
  LPVOID GetInterface(LPCTSTR pstrName) override;

  bool Add(CControlUI* pControl) override;
  bool AddAt(CControlUI* pControl, int iIndex) override;
  bool Remove(CControlUI* pControl, bool bDoNotDestroy = false) override;
  void RemoveAll() override;
  int GetCurSel() const { return m_iCurSel; }
  // Selects either by position or by child pointer. Both overloads are virtual so subclasses can
  // change selection.
  virtual bool SelectItem(int iIndex);
  virtual bool SelectItem(CControlUI* pControl);

  void SetPos(RECT rc, bool bNeedInvalidate = true) override;
  void SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) override;

protected:
  // Starts at -1, which no valid child index equals.
  int m_iCurSel = -1;
};

}  // namespace DuiLib
