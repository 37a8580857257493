// Lists: CListUI with an optional header of columns and a scrolling body of rows;
// rows are CListLabelElementUI (one text) or CListTextElementUI (a text per column).
// A click selects a row ("itemselect"), a double click activates it ("itemactivate").
#pragma once
#include "platform/dui/UIContainer.h"
#include "platform/dui/UIControls.h"

namespace DuiLib {

// Caps both the header columns the list records in SetPos and the column texts a text row stores.
constexpr int UILIST_MAX_COLUMNS = 32;

// Display settings shared by all rows of one list; the list owns them and rows read them through
// their owner on each paint.
struct TListInfoUI {
  // Only the first nColumns entries of rcColumn hold rectangles; CListUI::SetPos fills them from
  // the header's items.
  int nColumns = 0;
  RECT rcColumn[UILIST_MAX_COLUMNS];
  int nFont = -1;
  UINT uTextStyle = DT_VCENTER | DT_SINGLELINE;
  RECT rcTextPadding;
  DWORD dwTextColor = 0xFF000000;
  DWORD dwBkColor = 0;
  DWORD dwSelectedTextColor = 0xFF000000;
  DWORD dwSelectedBkColor = 0xFFC1E3FF;
  DWORD dwHotTextColor = 0xFF000000;
  DWORD dwHotBkColor = 0xFFE9F5FF;
  DWORD dwDisabledTextColor = 0xFFCCCCCC;
  DWORD dwLineColor = 0;
  bool bShowHtml = false;
};

// What a row sees of its list: the shared settings, the selection, and a handler for the keys and
// wheel events the row passes on.
class IListOwnerUI {
public:
  virtual ~IListOwnerUI() = default;
  virtual TListInfoUI* GetListInfo() = 0;
  virtual int GetCurSel() const = 0;
  virtual bool SelectItem(int iIndex, bool bTakeFocus = false) = 0;
  virtual void DoEvent(TEventUI& event) = 0;
};

class CListHeaderUI : public CHorizontalLayoutUI {
public:
  LPCTSTR GetClass() const override;
  LPVOID GetInterface(LPCTSTR pstrName) override;
  SIZE EstimateSize(SIZE szAvailable) override;
};

class CListHeaderItemUI : public CControlUI {
public:
  LPCTSTR GetClass() const override;
  LPVOID GetInterface(LPCTSTR pstrName) override;
  void SetTextColor(DWORD c) { m_dwTextColor = c; Invalidate(); }
  void SetFont(int index) { m_iFont = index; Invalidate(); }
  SIZE EstimateSize(SIZE szAvailable) override;
  void SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) override;
  void PaintStatusImage(HDC hDC) override;
  void PaintText(HDC hDC) override;

protected:
  // 0 means the manager's default font color is used.
  DWORD m_dwTextColor = 0;
  int m_iFont = -1;
  // Header text is centered by default, while row text defaults to the left.
  UINT m_uTextStyle = DT_VCENTER | DT_CENTER | DT_SINGLELINE;
  RECT m_rcTextPadding;
  CDuiString m_sNormalImage;
};

// The scrolling part of a list that holds the rows; it hands the wheel to its parent when it
// cannot scroll.
class CListBodyUI : public CVerticalLayoutUI {
public:
  void DoEvent(TEventUI& event) override;
};

// Base of list rows: keeps its index in the list, its selected state and its owner, and turns
// clicks into selection requests.
class CListElementUI : public CControlUI {
public:
  LPCTSTR GetClass() const override;
  LPVOID GetInterface(LPCTSTR pstrName) override;
  UINT GetControlFlags() const override;

  int GetIndex() const { return m_iIndex; }
  void SetIndex(int iIndex) { m_iIndex = iIndex; }
  IListOwnerUI* GetOwner() const { return m_pOwner; }
  void SetOwner(CControlUI* pOwner);
  bool IsSelected() const { return m_bSelected; }
  virtual bool Select(bool bSelect = true);
  bool Activate() override;
  void SetVisible(bool bVisible = true) override;

  void DoEvent(TEventUI& event) override;
  void SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) override;
  void DrawItemBk(HDC hDC, const RECT& rcItem);
  void PaintBkColor(HDC hDC) override;

protected:
  // Position of the row in the body, rewritten by CListUI's renumbering; -1 until the row is added
  // to a list.
  int m_iIndex = -1;
  bool m_bSelected = false;
  // Set by SetOwner when the row joins a list; while null the row draws no list background and no
  // text.
  IListOwnerUI* m_pOwner = nullptr;
  int m_iFont = -2;  // -2: the list's item font
};

class CListLabelElementUI : public CListElementUI {
public:
  LPCTSTR GetClass() const override;
  LPVOID GetInterface(LPCTSTR pstrName) override;
  SIZE EstimateSize(SIZE szAvailable) override;
  void PaintText(HDC hDC) override;

protected:
  int FontIndex() const;
  DWORD TextColor() const;
};

// A row with one text per column, each drawn inside the matching header column.
class CListTextElementUI : public CListLabelElementUI {
public:
  LPCTSTR GetClass() const override;
  LPVOID GetInterface(LPCTSTR pstrName) override;
  // Text of a column (0 based).
  CDuiString GetText(int iIndex) const;
  void SetText(int iIndex, LPCTSTR pstrText);
  // The single-text accessors read and write column 0.
  CDuiString GetText() const override { return GetText(0); }
  void SetText(LPCTSTR pstrText) override { SetText(0, pstrText); }
  void PaintText(HDC hDC) override;

protected:
  // Column texts indexed from 0, grown by SetText.
  std::vector<CDuiString> m_aTexts;
};

// A vertical layout with exactly two children, header then body, whose item methods act on the
// body's rows.
class CListUI : public CVerticalLayoutUI, public IListOwnerUI {
public:
  CListUI();
  LPCTSTR GetClass() const override;
  LPVOID GetInterface(LPCTSTR pstrName) override;
  UINT GetControlFlags() const override;

  CListHeaderUI* GetHeader() const { return m_pHeader; }
  CListBodyUI* GetList() const { return m_pList; }
  TListInfoUI* GetListInfo() override { return &m_ListInfo; }

  int GetCurSel() const override { return m_iCurSel; }
  bool SelectItem(int iIndex, bool bTakeFocus = false) override;
  void EnsureVisible(int iIndex);
  bool IsFocused() const override;

  CControlUI* GetItemAt(int iIndex) const override;
  int GetItemIndex(CControlUI* pControl) const override;
  bool SetItemIndex(CControlUI* pControl, int iIndex) override;
  int GetCount() const override;
  bool Add(CControlUI* pControl) override;
  bool AddAt(CControlUI* pControl, int iIndex) override;
  bool Remove(CControlUI* pControl, bool bDoNotDestroy = false) override;
  bool RemoveAt(int iIndex, bool bDoNotDestroy = false) override;
  void RemoveAll() override;

  void SetPos(RECT rc, bool bNeedInvalidate = true) override;
  void DoEvent(TEventUI& event) override;
  void SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) override;

protected:
  void Renumber();
  // Index of the selected row in the body, -1 when none.
  int m_iCurSel = -1;
  // Swapped for any header control later added to the list.
  CListHeaderUI* m_pHeader;
  CListBodyUI* m_pList;
  TListInfoUI m_ListInfo;
};

}  // namespace DuiLib
