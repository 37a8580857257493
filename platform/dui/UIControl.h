// The base of every control: position and sizes, looks (colours, border, background
// image), visibility, enabled and mouse state, events and the paint operations.
#pragma once
#include "platform/dui/UIDefs.h"

#include <cstddef>

namespace DuiLib {

class CControlUI;
using FINDCONTROLPROC = CControlUI* (*)(CControlUI*, LPVOID);

class CControlUI {
public:
  CControlUI();
  virtual ~CControlUI();
  // How many controls this thread has constructed so far; the skin builder counts with
  // it what a tag builds, the parts of a composite control included.
  static std::size_t CreatedOnThisThread();

  virtual CDuiString GetName() const;
  virtual void SetName(LPCTSTR pstrName);
  virtual LPCTSTR GetClass() const;
  virtual LPVOID GetInterface(LPCTSTR pstrName);
  virtual UINT GetControlFlags() const;

  virtual bool Activate();
  virtual CPaintManagerUI* GetManager() const;
  virtual void SetManager(CPaintManagerUI* pManager, CControlUI* pParent, bool bInit = true);
  virtual CControlUI* GetParent() const;

  // Text
  virtual CDuiString GetText() const;
  virtual void SetText(LPCTSTR pstrText);
  virtual bool IsResourceText() const;
  virtual void SetResourceText(bool bResource);

  // Looks
  DWORD GetBkColor() const { return m_dwBackColor; }
  void SetBkColor(DWORD dwBackColor);
  DWORD GetBkColor2() const { return m_dwBackColor2; }
  void SetBkColor2(DWORD dwBackColor);
  CDuiString GetBkImage() const { return m_sBkImage; }
  void SetBkImage(LPCTSTR pStrImage);
  DWORD GetBorderColor() const { return m_dwBorderColor; }
  void SetBorderColor(DWORD dwBorderColor);
  DWORD GetFocusBorderColor() const { return m_dwFocusBorderColor; }
  void SetFocusBorderColor(DWORD dwBorderColor);
  RECT GetBorderSize() const { return m_rcBorderSize; }
  void SetBorderSize(RECT rc);
  void SetBorderSize(int iSize);
  SIZE GetBorderRound() const { return m_cxyBorderRound; }
  void SetBorderRound(SIZE cxyRound);
  // Draws an image description ("file='..' corner='..'" or a plain file name).
  bool DrawImage(HDC hDC, const CDuiString& sImage, const CDuiString& sModify = CDuiString());

  // Position
  virtual const RECT& GetPos() const;
  virtual RECT GetRelativePos() const;
  virtual RECT GetClientPos() const;
  virtual void SetPos(RECT rc, bool bNeedInvalidate = true);
  virtual void Move(SIZE szOffset, bool bNeedInvalidate = true);
  virtual int GetWidth() const;
  virtual int GetHeight() const;
  virtual int GetX() const;
  virtual int GetY() const;
  virtual RECT GetPadding() const;
  virtual void SetPadding(RECT rcPadding);
  virtual SIZE GetFixedXY() const;
  virtual void SetFixedXY(SIZE szXY);
  virtual int GetFixedWidth() const;
  virtual void SetFixedWidth(int cx);
  virtual int GetFixedHeight() const;
  virtual void SetFixedHeight(int cy);
  virtual int GetMinWidth() const;
  virtual void SetMinWidth(int cx);
  virtual int GetMaxWidth() const;
  virtual void SetMaxWidth(int cx);
  virtual int GetMinHeight() const;
  virtual void SetMinHeight(int cy);
  virtual int GetMaxHeight() const;
  virtual void SetMaxHeight(int cy);

  // Tooltip
  virtual CDuiString GetToolTip() const;
  virtual void SetToolTip(LPCTSTR pstrText);

  // Miscellaneous
  virtual CDuiString GetUserData() const;
  virtual void SetUserData(LPCTSTR pstrText);
  virtual std::uintptr_t GetTag() const;
  virtual void SetTag(std::uintptr_t pTag);

  // State
  virtual bool IsVisible() const;
  virtual void SetVisible(bool bVisible = true);
  virtual void SetInternVisible(bool bVisible = true);  // used by containers only
  virtual bool IsEnabled() const;
  virtual void SetEnabled(bool bEnable = true);
  virtual bool IsMouseEnabled() const;
  virtual void SetMouseEnabled(bool bEnable = true);
  virtual bool IsKeyboardEnabled() const;
  virtual void SetKeyboardEnabled(bool bEnable = true);
  virtual bool IsFocused() const;
  virtual void SetFocus();
  virtual bool IsFloat() const;
  virtual void SetFloat(bool bFloat = true);

  // The button state (UISTATE_* bits) of controls that follow the pointer and the
  // focus. Disabling a control clears it.
  UINT GetButtonState() const { return m_uButtonState; }
  void SetButtonState(UINT uState);
  // Mouse events are the types 9 to 21 (move to wheel).
  static bool IsMouseEvent(const TEventUI& event);

  virtual CControlUI* FindControl(FINDCONTROLPROC Proc, LPVOID pData, UINT uFlags);

  void Invalidate();
  bool IsUpdateNeeded() const;
  void NeedUpdate();
  void NeedParentUpdate();
  DWORD GetAdjustColor(DWORD dwColor) const { return dwColor; }

  // Runs DoInit and the OnInit delegates, once in the control's life: a control that
  // joins the tree again (moved, or initialised early by a container's Add while the
  // skin builder applies its attributes) keeps the parts it built the first time.
  virtual void Init();
  virtual void DoInit();
  bool IsInited() const { return m_bInited; }

  virtual void Event(TEventUI& event);
  virtual void DoEvent(TEventUI& event);

  virtual void SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue);
  // Applies a list in the skin's form: name="value" name2="value2" ...
  CControlUI* ApplyAttributeList(LPCTSTR pstrList);

  virtual SIZE EstimateSize(SIZE szAvailable);

  virtual bool DoPaint(HDC hDC, const RECT& rcPaint, CControlUI* pStopControl = nullptr);
  virtual void PaintBkColor(HDC hDC);
  virtual void PaintBkImage(HDC hDC);
  virtual void PaintStatusImage(HDC hDC);
  virtual void PaintText(HDC hDC);
  virtual void PaintBorder(HDC hDC);
  virtual void DoPostPaint(HDC hDC, const RECT& rcPaint);

  // Delegates run before the control's own handling (OnEvent) or after it.
  CEventSource OnInit;
  CEventSource OnDestroy;
  CEventSource OnSize;
  CEventSource OnEvent;
  CEventSource OnNotify;
  CEventSource OnPaint;
  CEventSource OnPostPaint;

protected:
  // Sets or clears state bits; repaints when that changed them.
  void SetStateBits(UINT bits, bool on);
  // Takes the focused and disabled bits from the control, before painting by the state.
  void RefreshStateBits();
  // Mouse enter sets the hot bit of an enabled control, mouse leave clears it; true
  // for those two events.
  bool TrackHot(const TEventUI& event);
  // A control that takes no mouse input hands its mouse events to `receiver` (its
  // parent by default) or, without one, to the plain control handling. True when it
  // did, so the caller's own handling of the event is skipped.
  bool ForwardMouseIfDisabled(TEventUI& event);
  bool ForwardMouseIfDisabled(TEventUI& event, CControlUI* receiver);

  CPaintManagerUI* m_pManager = nullptr;
  CControlUI* m_pParent = nullptr;
  CDuiString m_sName;
  bool m_bUpdateNeeded = true;
  bool m_bMenuUsed = false;
  RECT m_rcItem;
  RECT m_rcPadding;
  SIZE m_cXY;
  SIZE m_cxyFixed;
  SIZE m_cxyMin;
  SIZE m_cxyMax;
  bool m_bVisible = true;
  bool m_bInternVisible = true;
  bool m_bEnabled = true;
  bool m_bMouseEnabled = true;
  bool m_bKeyboardEnabled = true;
  bool m_bFocused = false;
  bool m_bFloat = false;
  bool m_bSetPos = false;  // guards against SetPos recursion
  bool m_bResourceText = false;
  bool m_bInited = false;
  UINT m_uButtonState = 0;

  CDuiString m_sText;
  CDuiString m_sToolTip;
  CDuiString m_sUserData;
  std::uintptr_t m_pTag = 0;

  DWORD m_dwBackColor = 0;
  DWORD m_dwBackColor2 = 0;
  CDuiString m_sBkImage;
  DWORD m_dwBorderColor = 0;
  DWORD m_dwFocusBorderColor = 0;
  int m_nBorderSize = 0;
  RECT m_rcBorderSize;
  SIZE m_cxyBorderRound;
  RECT m_rcPaint;
};

}  // namespace DuiLib
