// The paint manager of one window: its control tree, focus, capture, timers, the
// notifications to the window, fonts, default attributes, colours and the DPI scale.
#pragma once
#include "platform/dui/UIControl.h"
#include "platform/dui/UIRender.h"

#include <map>
#include <memory>
#include <vector>

namespace DuiLib {

class CWindowWnd;

// DPI scale as a percentage (100 = unscaled).
class CDPI {
public:
  int GetScale() const { return m_scale; }
  void SetScale(int percent) { m_scale = percent > 0 ? percent : 100; }
  int Scale(int value) const { return MulDiv(value, m_scale, 100); }
  int ScaleBack(int value) const { return MulDiv(value, 100, m_scale); }
  RECT Scale(RECT rc) const;
  SIZE Scale(SIZE sz) const;
  POINT Scale(POINT pt) const;
  void Scale(RECT* rc) const { *rc = Scale(*rc); }

private:
  int m_scale = 100;
};

class CPaintManagerUI {
public:
  CPaintManagerUI();
  ~CPaintManagerUI();
  CPaintManagerUI(const CPaintManagerUI&) = delete;
  CPaintManagerUI& operator=(const CPaintManagerUI&) = delete;

  void Init(CWindowWnd* pWindow, LPCTSTR pstrName = nullptr);
  HWND GetPaintWindow() const;
  CWindowWnd* GetWindow() const { return m_pWindow; }
  CDuiString GetName() const { return m_sName; }
  bool IsLayered() const { return false; }

  // Folder of the executable, and the folder skins and images are read from (ends in '/').
  static CDuiString GetInstancePath();
  static CDuiString GetResourcePath();
  static void SetResourcePath(LPCTSTR pStrPath);
  static void SetInstance(void*) {}

  POINT GetMousePos() const { return m_ptLastMousePos; }
  SIZE GetClientSize() const;
  SIZE GetInitSize() const { return m_szInitWindowSize; }
  void SetInitSize(int cx, int cy);
  RECT GetSizeBox() const { return m_rcSizeBox; }
  void SetSizeBox(const RECT& rc) { m_rcSizeBox = rc; }
  RECT GetCaptionRect() const { return m_rcCaption; }
  void SetCaptionRect(const RECT& rc) { m_rcCaption = rc; }
  SIZE GetRoundCorner() const { return m_szRoundCorner; }
  void SetRoundCorner(int cx, int cy);
  SIZE GetMinInfo() const { return m_szMinWindow; }
  void SetMinInfo(int cx, int cy);
  SIZE GetMaxInfo() const { return m_szMaxWindow; }
  void SetMaxInfo(int cx, int cy);

  CDPI* GetDPIObj() { return &m_dpi; }
  void SetDPI(int percent);

  DWORD GetDefaultDisabledColor() const { return m_dwDefaultDisabledColor; }
  void SetDefaultDisabledColor(DWORD c) { m_dwDefaultDisabledColor = c; }
  DWORD GetDefaultFontColor() const { return m_dwDefaultFontColor; }
  void SetDefaultFontColor(DWORD c) { m_dwDefaultFontColor = c; }
  DWORD GetDefaultSelectedBkColor() const { return m_dwDefaultSelectedBkColor; }
  void SetDefaultSelectedBkColor(DWORD c) { m_dwDefaultSelectedBkColor = c; }

  // Fonts by index; -1 or an unknown index gives the default font.
  TFontInfo* GetDefaultFontInfo() { return &m_defaultFont; }
  void SetDefaultFont(LPCTSTR pStrFontName, int nSize, bool bBold, bool bUnderline, bool bItalic);
  void AddFont(int id, LPCTSTR pStrFontName, int nSize, bool bBold, bool bUnderline, bool bItalic);
  TFontInfo* GetFontInfo(int id);
  bool HasFont(int id) const { return m_fonts.count(id) != 0; }

  // Attribute lists applied to every control of a tag before its own attributes.
  void AddDefaultAttributeList(LPCTSTR pStrControlName, LPCTSTR pStrControlAttrList);
  LPCTSTR GetDefaultAttributeList(LPCTSTR pStrControlName) const;

  bool AttachDialog(CControlUI* pControl);
  bool InitControls(CControlUI* pControl, CControlUI* pParent = nullptr);
  // Forgets every reference to a control that goes away.
  void ReapObjects(CControlUI* pControl);
  CControlUI* GetRoot() const { return m_pRoot; }

  bool AddOptionGroup(LPCTSTR pStrGroupName, CControlUI* pControl);
  std::vector<CControlUI*>* GetOptionGroup(LPCTSTR pStrGroupName);
  void RemoveOptionGroup(LPCTSTR pStrGroupName, CControlUI* pControl);
  void RemoveAllOptionGroups();

  CControlUI* GetFocus() const { return m_pFocus; }
  void SetFocus(CControlUI* pControl, bool bFocusWnd = true);
  void SetFocusNeeded(CControlUI* pControl);
  bool SetNextTabControl(bool bForward = true);

  // Timers on the program clock: the real interval is elapse / clock speed.
  bool SetTimer(CControlUI* pControl, UINT nTimerID, UINT uElapse);
  bool KillTimer(CControlUI* pControl, UINT nTimerID);
  void KillTimer(CControlUI* pControl);
  void RemoveAllTimers();

  void SetCapture();
  void ReleaseCapture();
  bool IsCaptured() const { return m_bMouseCapture; }

  bool AddNotifier(INotifyUI* pControl);
  bool RemoveNotifier(INotifyUI* pControl);
  void SendNotify(TNotifyUI& Msg, bool bAsync = false);
  void SendNotify(CControlUI* pControl, LPCTSTR pstrMessage, WPARAM wParam = 0, LPARAM lParam = 0, bool bAsync = false);

  bool AddPreMessageFilter(IMessageFilterUI* pFilter);
  bool RemovePreMessageFilter(IMessageFilterUI* pFilter);
  bool AddMessageFilter(IMessageFilterUI* pFilter);
  bool RemoveMessageFilter(IMessageFilterUI* pFilter);

  bool AddPostPaint(CControlUI* pControl);
  bool RemovePostPaint(CControlUI* pControl);

  // Lays the tree out again before the next paint (or at once with DoLayout).
  void NeedUpdate();
  void Invalidate();
  void Invalidate(const RECT& rcItem);
  void DoLayout();
  bool IsUpdateNeeded() const { return m_bUpdateNeeded; }

  CControlUI* FindControl(POINT pt) const;
  CControlUI* FindControl(LPCTSTR pstrName) const;
  CControlUI* FindSubControlByPoint(CControlUI* pParent, POINT pt) const;
  CControlUI* FindSubControlByName(CControlUI* pParent, LPCTSTR pstrName) const;
  CControlUI* FindSubControlByClass(CControlUI* pParent, LPCTSTR pstrClass, int iIndex = 0);

  // Cursor shown while the pointer is over the window (IDC_* ids), and the last one set.
  void SetCursor(UINT cursorId);
  UINT GetCursor() const { return m_uCursor; }

  bool PreMessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes);
  bool MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes);

  // Paints the tree into a context (called by the window's host).
  void Paint(HDC hDC, const RECT& rcPaint);
  // Sends "windowinit" once, after the first layout.
  void EnsureFirstLayout();

private:
  struct Timer;
  void DeliverTimer(CControlUI* pControl, UINT id);
  void SendAsyncNotifies();

  // Input (UIManagerInput.cpp).
  TEventUI MakeEvent(int type, CControlUI* sender, WPARAM wParam, LPARAM lParam) const;
  void SendEvent(CControlUI* pControl, int type, WPARAM wParam, LPARAM lParam);
  void SendKeyEvent(CControlUI* pControl, int type, WPARAM wParam, LPARAM lParam);
  // Notes the pointer of a mouse message and answers the control of this window under it.
  CControlUI* HitTest(LPARAM lParam);
  void Hover(CControlUI* pControl, WPARAM wParam, LPARAM lParam);
  void Unhover();
  void UpdateCursor(WPARAM wParam, LPARAM lParam);
  bool InCaption(POINT pt) const;
  void StartWindowMove();
  void OnSize(WPARAM wParam, LPARAM lParam);
  void OnMouseMove(WPARAM wParam, LPARAM lParam);
  void OnButtonDown(WPARAM wParam, LPARAM lParam);
  void OnDoubleClick(WPARAM wParam, LPARAM lParam);
  void OnButtonUp(WPARAM wParam, LPARAM lParam);
  void OnRightButtonDown(WPARAM wParam, LPARAM lParam);
  void OnRightButtonUp(WPARAM wParam, LPARAM lParam);
  void OnWheel(WPARAM wParam, LPARAM lParam);
  bool OnKeyDown(WPARAM wParam, LPARAM lParam);
  void OnKeyUp(WPARAM wParam, LPARAM lParam);

  CControlUI* m_pEventHover = nullptr;
  CControlUI* m_pEventClick = nullptr;
  CControlUI* m_pEventKey = nullptr;

  CWindowWnd* m_pWindow = nullptr;
  CDuiString m_sName;
  CControlUI* m_pRoot = nullptr;
  CControlUI* m_pFocus = nullptr;
  bool m_bMouseCapture = false;
  bool m_bMouseTracking = false;
  bool m_bUpdateNeeded = true;
  bool m_bFirstLayout = true;
  bool m_bFocusNeeded = false;
  POINT m_ptLastMousePos;
  SIZE m_szInitWindowSize;
  SIZE m_szMinWindow;
  SIZE m_szMaxWindow;
  SIZE m_szRoundCorner;
  RECT m_rcSizeBox;
  RECT m_rcCaption;
  CDPI m_dpi;
  UINT m_uCursor = IDC_ARROW;
  DWORD m_dwDefaultDisabledColor = 0xFFA7A6AA;
  DWORD m_dwDefaultFontColor = 0xFF000000;
  DWORD m_dwDefaultSelectedBkColor = 0xFFBAE4FF;
  TFontInfo m_defaultFont;
  std::map<int, TFontInfo> m_fonts;
  std::map<CDuiString, CDuiString> m_defaultAttrs;  // keys lower-cased
  std::map<CDuiString, std::vector<CControlUI*>> m_optionGroups;
  std::vector<INotifyUI*> m_notifiers;
  std::vector<IMessageFilterUI*> m_preFilters;
  std::vector<IMessageFilterUI*> m_filters;
  std::vector<CControlUI*> m_postPaint;
  std::vector<std::unique_ptr<Timer>> m_timers;
  std::vector<TNotifyUI> m_asyncNotify;
  bool m_asyncScheduled = false;
  std::shared_ptr<bool> m_alive;
};

}  // namespace DuiLib
