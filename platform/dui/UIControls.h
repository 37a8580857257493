// The stock controls: label, button, option and check box (with groups), progress
// bar and slider.
#pragma once
#include "platform/dui/UIControl.h"

#include <functional>

namespace DuiLib {

class CLabelUI;

// Called on the GUI thread after each change of a label's text (buttons and options
// are labels), with the label; empty for none. Tests record what a timer shows with
// it: sampling the screen misses texts when the clock runs fast.
using LabelTextObserver = std::function<void(CLabelUI*)>;
// Replaces the single observer used by every label; SetText calls it only when the text actually
// changes.
void SetLabelTextObserver(LabelTextObserver observer);

// A text control: colours left at zero take the manager's defaults at paint time, and the padding
// is in unscaled units.
class CLabelUI : public CControlUI {
public:
  CLabelUI();
  LPCTSTR GetClass() const override;
  LPVOID GetInterface(LPCTSTR pstrName) override;

  // Replaces the entire style mask, alignment bits included.
  void SetTextStyle(UINT uStyle);
  UINT GetTextStyle() const { return m_uTextStyle; }
  void SetTextColor(DWORD dwTextColor);
  DWORD GetTextColor() const { return m_dwTextColor; }
  void SetDisabledTextColor(DWORD dwTextColor);
  DWORD GetDisabledTextColor() const { return m_dwDisabledTextColor; }
  void SetFont(int index);
  int GetFont() const { return m_iFont; }
  RECT GetTextPadding() const { return m_rcTextPadding; }
  void SetTextPadding(RECT rc);
  bool IsShowHtml() const { return m_bShowHtml; }
  void SetShowHtml(bool bShowHtml = true);
  bool GetAutoCalcWidth() const { return m_bAutoCalcWidth; }
  // When on, EstimateSize overwrites the fixed width with the measured text width on each layout.
  void SetAutoCalcWidth(bool bAutoCalcWidth);
  void SetText(LPCTSTR pstrText) override;

  SIZE EstimateSize(SIZE szAvailable) override;
  void DoEvent(TEventUI& event) override;
  void SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) override;
  void PaintText(HDC hDC) override;

protected:
  // Zero means unset; the first paint with a manager writes the default colour in here.
  DWORD m_dwTextColor = 0;
  DWORD m_dwDisabledTextColor = 0;
  int m_iFont = -1;
  // The button, progress bar and slider constructors each replace this default mask.
  UINT m_uTextStyle = DT_VCENTER | DT_SINGLELINE;
  RECT m_rcTextPadding;
  bool m_bShowHtml = false;
  // Drives EstimateSize to write m_cxyFixed.cx from the text.
  bool m_bAutoCalcWidth = false;
};

// A clickable label: the mouse and the keyboard drive its hot, pushed and captured state bits, and
// activation sends "click".
class CButtonUI : public CLabelUI {
public:
  CButtonUI();
  LPCTSTR GetClass() const override;
  LPVOID GetInterface(LPCTSTR pstrName) override;
  UINT GetControlFlags() const override;

  bool Activate() override;
  void DoEvent(TEventUI& event) override;

  CDuiString GetNormalImage() const { return m_sNormalImage; }
  void SetNormalImage(LPCTSTR s);
  CDuiString GetHotImage() const { return m_sHotImage; }
  void SetHotImage(LPCTSTR s);
  CDuiString GetPushedImage() const { return m_sPushedImage; }
  void SetPushedImage(LPCTSTR s);
  CDuiString GetFocusedImage() const { return m_sFocusedImage; }
  void SetFocusedImage(LPCTSTR s);
  CDuiString GetDisabledImage() const { return m_sDisabledImage; }
  void SetDisabledImage(LPCTSTR s);
  // These colour setters do not repaint; the new colour shows at the next paint.
  void SetHotBkColor(DWORD c) { m_dwHotBkColor = c; }
  DWORD GetHotBkColor() const { return m_dwHotBkColor; }
  void SetPushedBkColor(DWORD c) { m_dwPushedBkColor = c; }
  void SetHotTextColor(DWORD c) { m_dwHotTextColor = c; }
  DWORD GetHotTextColor() const { return m_dwHotTextColor; }
  void SetPushedTextColor(DWORD c) { m_dwPushedTextColor = c; }
  void SetFocusedTextColor(DWORD c) { m_dwFocusedTextColor = c; }

  SIZE EstimateSize(SIZE szAvailable) override;
  void SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) override;
  void PaintText(HDC hDC) override;
  void PaintStatusImage(HDC hDC) override;

protected:
  // Each colour is used only when nonzero; zero makes painting fall through to the next state or
  // the normal image.
  DWORD m_dwHotBkColor = 0;
  DWORD m_dwPushedBkColor = 0;
  DWORD m_dwHotTextColor = 0;
  DWORD m_dwPushedTextColor = 0;
  DWORD m_dwFocusedTextColor = 0;
  CDuiString m_sNormalImage;
  CDuiString m_sHotImage;
  CDuiString m_sPushedImage;
  CDuiString m_sFocusedImage;
  CDuiString m_sDisabledImage;
};

// A selectable button. A nonempty group name registers it with the manager, so selecting it
// unselects the group's other options.
class COptionUI : public CButtonUI {
public:
  ~COptionUI() override;
  LPCTSTR GetClass() const override;
  LPVOID GetInterface(LPCTSTR pstrName) override;

  // Joins the option's group only when bInit is true.
  void SetManager(CPaintManagerUI* pManager, CControlUI* pParent, bool bInit = true) override;
  bool Activate() override;
  void SetEnabled(bool bEnable = true) override;

  CDuiString GetGroup() const { return m_sGroupName; }
  // A null or empty name leaves the current group without joining another one.
  void SetGroup(LPCTSTR pStrGroupName = nullptr);
  bool IsSelected() const { return m_bSelected; }
  // Selects or unselects; in a group, selecting unselects the others. Notifies "selectchanged".
  virtual void Selected(bool bSelected, bool bTriggerEvent = true);

  void SetSelectedImage(LPCTSTR s) { m_sSelectedImage = s ? s : L""; Invalidate(); }
  void SetSelectedTextColor(DWORD c) { m_dwSelectedTextColor = c; }
  void SetSelectedBkColor(DWORD c) { m_dwSelectedBkColor = c; }
  void SetForeImage(LPCTSTR s) { m_sForeImage = s ? s : L""; Invalidate(); }

  SIZE EstimateSize(SIZE szAvailable) override;
  void SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) override;
  void PaintStatusImage(HDC hDC) override;
  void PaintText(HDC hDC) override;

protected:
  // Mirrored into the UISTATE_SELECTED bit of the button state by Selected and by painting.
  bool m_bSelected = false;
  CDuiString m_sGroupName;
  DWORD m_dwSelectedBkColor = 0;
  DWORD m_dwSelectedTextColor = 0;
  CDuiString m_sSelectedImage;
  CDuiString m_sSelectedHotImage;
  CDuiString m_sForeImage;
};

// An option reached by the "CheckBox" interface name; group rules still apply if a group is set.
class CCheckBoxUI : public COptionUI {
public:
  LPCTSTR GetClass() const override;
  LPVOID GetInterface(LPCTSTR pstrName) override;
  // Notifies "selectchanged" because Selected is called with its default argument.
  void SetCheck(bool bCheck) { Selected(bCheck); }
  bool GetCheck() const { return IsSelected(); }
};

// A label that fills part of its rectangle in proportion to its value, and can show that value as
// its text.
class CProgressUI : public CLabelUI {
public:
  CProgressUI();
  LPCTSTR GetClass() const override;
  LPVOID GetInterface(LPCTSTR pstrName) override;

  bool IsHorizontal() const { return m_bHorizontal; }
  void SetHorizontal(bool bHorizontal = true);
  int GetMinValue() const { return m_nMin; }
  void SetMinValue(int nMin);
  int GetMaxValue() const { return m_nMax; }
  void SetMaxValue(int nMax);
  int GetValue() const { return m_nValue; }
  void SetValue(int nValue);
  CDuiString GetForeImage() const { return m_sForeImage; }
  void SetForeImage(LPCTSTR pStrImage);
  void SetForeColor(DWORD c) { m_dwForeColor = c; Invalidate(); }
  bool IsShowText() const { return m_bShowText; }
  void SetShowText(bool bShowText = true);
  // Shows the value as the text when "showtext" is on.
  virtual void UpdateText();

  void SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) override;
  void PaintStatusImage(HDC hDC) override;

protected:
  bool m_bHorizontal = true;
  bool m_bShowText = false;
  // The setters do not keep min, max and value consistent with one another; painting clamps the
  // value and can raise max.
  int m_nMax = 100;
  int m_nMin = 0;
  int m_nValue = 0;
  DWORD m_dwForeColor = 0;
  CDuiString m_sForeImage;
};

// A progress bar with a draggable thumb that the mouse and the wheel move and that sends value
// notifications.
class CSliderUI : public CProgressUI {
public:
  CSliderUI();
  LPCTSTR GetClass() const override;
  LPVOID GetInterface(LPCTSTR pstrName) override;
  UINT GetControlFlags() const override;

  int GetChangeStep() const { return m_nStep; }
  void SetChangeStep(int step) { m_nStep = step; }
  void SetThumbSize(SIZE szXY) { m_szThumb = szXY; }
  SIZE GetThumbSize() const { return m_szThumb; }
  RECT GetThumbRect() const;
  bool IsSendMove() const { return m_bSendMove; }
  void SetCanSendMove(bool bCanSend) { m_bSendMove = bCanSend; }
  // The value at a pointer position (clamped only at the ends of the track).
  int ValueFromPoint(POINT pt) const;

  void DoEvent(TEventUI& event) override;
  void SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) override;
  void PaintStatusImage(HDC hDC) override;

protected:
  // The thumb size in unscaled units, scaled by DPI whenever it is measured.
  SIZE m_szThumb;
  // The amount one wheel event moves the value.
  int m_nStep = 1;
  // Lets a drag send "movevaluechanged" on each captured mouse move.
  bool m_bSendMove = false;
  CDuiString m_sThumbImage;
  CDuiString m_sThumbHotImage;
  CDuiString m_sThumbPushedImage;
  CDuiString m_sThumbDisabledImage;
  // The fill used for the thumb when no thumb image draws.
  DWORD m_dwThumbColor = 0xFF3A7BD5;
};

}  // namespace DuiLib
