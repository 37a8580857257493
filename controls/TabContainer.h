// A tab container: a strip of four pop tabs above a page area. The skin places the pages
// as children of the container; the container shows the page named for the tab clicked
// and hides the pages named "P_<n>". The container's "name" picks a preset of open
// (clickable) tabs; it can get a bottom edge that the user drags to resize it.
#pragma once
#include "controls/ControlParts.h"
#include "controls/PopCards.h"

class CCst_TabCoUI : public CCst_VerticalLayoutUI {
public:
  static constexpr int kTabs = CCst_HPopCardUI::kTabs;
  static constexpr int kMaxPages = 80;

  CCst_TabCoUI();
  ~CCst_TabCoUI() override;
  DuiLib::LPCTSTR GetClass() const override;
  DuiLib::LPVOID GetInterface(DuiLib::LPCTSTR pstrName) override;
  void DoInit() override;
  void DoEvent(DuiLib::TEventUI& event) override;
  void SetAttribute(DuiLib::LPCTSTR pstrName, DuiLib::LPCTSTR pstrValue) override;
  // Pages go into the page area.
  bool Add(DuiLib::CControlUI* pControl) override;

  CCst_HPopCardUI* GetStrip() const { return m_pStrip; }
  DuiLib::CContainerUI* GetPageArea() const { return m_pPageArea; }

private:
  void BuildTabs();
  void CollectPages();
  void ApplyLooks();
  void HideAllPages();
  // Hides every page and shows the one named for tab k (0-3), if there is one.
  void ShowPageOf(int k);
  void ApplyPreset(DuiLib::LPCTSTR preset);

  CPartList m_owned;
  CCst_HPopCardUI* m_pStrip;
  DuiLib::CVerticalLayoutUI* m_pPageArea;
  int m_bHFull = 0;
  int m_nMaxHeight = 720;
  DuiLib::CDuiString m_strPageName[kTabs];
  DuiLib::CDuiString m_strTabName[kTabs] = {L"tab_p1", L"tab_p2", L"tab_p3", L"tab_p4"};
  DuiLib::CDuiString m_strCaption[kTabs];
  int m_bAdjb = 0;
  DuiLib::CControlUI* m_pPages[kMaxPages] = {};
  int m_nPageNumbers[kMaxPages] = {};  // 0 ends the list
};
