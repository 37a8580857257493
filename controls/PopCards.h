// Pop tabs: a pop is a small column whose title can be raised (highlighted) and coloured
// open or closed; a pop card is a strip of four pops side by side that raises the tab
// clicked, provided that tab is open. The tab container names, captions and opens them.
#pragma once
#include "controls/Buttons.h"
#include "controls/ControlParts.h"
#include "controls/CustomLayouts.h"

class CCst_VPopUI : public CCst_VerticalLayoutUI {
public:
  // `height`: the reference height from which the title's height follows.
  explicit CCst_VPopUI(int height = 40);
  ~CCst_VPopUI() override;
  DuiLib::LPCTSTR GetClass() const override;
  DuiLib::LPVOID GetInterface(DuiLib::LPCTSTR pstrName) override;
  void DoInit() override;
  // With a parent every event goes to it (the pop card decides); alone it acts as a layout.
  void DoEvent(DuiLib::TEventUI& event) override;

  // 1 raises the title, anything else lowers it.
  void SetHighlight(int on);
  // 1 gives the title the open colour, anything else the closed one; a raised title stays raised.
  void SetOpen(int open);
  void SetTitleName(DuiLib::LPCTSTR name);
  CCst_LabelUI* GetTitle() const { return m_pTitle; }
  bool IsHighlighted() const { return m_bHighlight == 1; }

private:
  CPartList m_owned;
  DuiLib::CVerticalLayoutUI* m_pInner;
  CCst_LabelUI* m_pTitle;
  int m_nHeight;
  int m_bHighlight = 0;
  DuiLib::CDuiString m_strColor = L"#FF2a2a2a";
};

class CCst_HPopCardUI : public CCst_HorizontalLayoutUI {
public:
  static constexpr int kTabs = 4;

  CCst_HPopCardUI();
  ~CCst_HPopCardUI() override;
  DuiLib::LPCTSTR GetClass() const override;
  DuiLib::LPVOID GetInterface(DuiLib::LPCTSTR pstrName) override;
  void DoInit() override;
  void DoEvent(DuiLib::TEventUI& event) override;
  void SetAttribute(DuiLib::LPCTSTR pstrName, DuiLib::LPCTSTR pstrValue) override;

  void UnhighlightAll();
  // Tab k (1-4) coloured open or closed; other numbers are ignored.
  void SetPopOpen(int k, int open);
  // Tab k (1-4) accepts clicks (state 1) or not, and is coloured to match.
  void SetPopState(int k, int state);
  // The tab k (1-4), or null.
  CCst_VPopUI* GetPop(int k) const;
  bool IsPopOpen(int k) const { return k >= 1 && k <= kTabs && m_bOpen[k - 1] == 1; }
  int GetCurrent() const { return m_nCurrent; }

private:
  CPartList m_owned;
  CCst_VPopUI* m_pPops[kTabs];
  int m_nHeight = 40;
  int m_nCurrent = 1;
  int m_bOpen[kTabs] = {};
};
