/*
 * Joins a strip of pop tabs to a page area and shows one page for each tab. SetAttribute mostly
 * stores the setup: the container's name picks a preset of open tabs, "p<k>n" names the page of
 * tab k, "c<k>t" gives its caption, and "adjb", "h_full" and "Tab_H_max" shape the border and
 * height. Add records each page and puts it in the page area. BuildTabs, run from DoInit, collects
 * the page numbers, applies the looks, hides the numbered pages, shows the current tab's page, and
 * names and captions the titles. After that, DoEvent switches pages on title presses.
 */
#include "controls/TabContainer.h"

#include <cwchar>
#include <cwctype>
#include <string>

using namespace DuiLib;

namespace {

constexpr LPCTSTR kPanelColor = L"#FF333333";

struct Preset {
  LPCTSTR name;
  int open[CCst_TabCoUI::kTabs];
};
// A name not listed leaves every tab as it was, which is closed unless it was opened elsewhere.
constexpr Preset kPresets[] = {
    {L"tab_set", {1, 1, 0, 0}},      {L"tab_dest", {1, 0, 0, 0}},   {L"P2_input_tab", {1, 0, 0, 0}},
    {L"P2_edit_tab", {1, 1, 1, 1}}, {L"P2_pre_tab", {1, 0, 0, 0}},
};

// The attribute names "<prefix><k><suffix>" for k 1 to 4 ("p1n", "c3t"): k - 1, else -1.
int TabOfAttribute(LPCTSTR name, wchar_t prefix, wchar_t suffix) {
  // Only three-character names with a digit 1-4 in the middle match. "p3n" and "P3N" both give 2,
  // because both ends are lowered before the comparison.
  if (std::wcslen(name) != 3 || name[1] < L'1' || name[1] > L'4') return -1;
  if (std::towlower(name[0]) != static_cast<wint_t>(prefix) || std::towlower(name[2]) != static_cast<wint_t>(suffix))
    return -1;
  return name[1] - L'1';
}

}  // namespace

CCst_TabCoUI::CCst_TabCoUI() {
  m_pStrip = m_owned.Make<CCst_HPopCardUI>();
  m_pPageArea = m_owned.Make<CVerticalLayoutUI>();
  // The base Add is used so the strip and the page area become the container's own children
  // instead of recorded pages.
  m_owned.Placed(m_pStrip, CContainerUI::Add(m_pStrip));
  m_owned.Placed(m_pPageArea, CContainerUI::Add(m_pPageArea));
}

CCst_TabCoUI::~CCst_TabCoUI() = default;

LPCTSTR CCst_TabCoUI::GetClass() const { return L"CCst_TabCoUI"; }

LPVOID CCst_TabCoUI::GetInterface(LPCTSTR pstrName) {
  if (EqualsNoCase(pstrName, L"Cst_TabCo")) return this;
  return CCst_VerticalLayoutUI::GetInterface(pstrName);
}

void CCst_TabCoUI::ApplyPreset(LPCTSTR preset) {
  for (const Preset& p : kPresets) {
    if (!EqualsNoCase(preset, p.name)) continue;
    // SetPopState counts tabs from 1, hence k + 1.
    for (int k = 0; k < kTabs; ++k) m_pStrip->SetPopState(k + 1, p.open[k]);
    return;
  }
}

void CCst_TabCoUI::SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) {
  auto is = [&](LPCTSTR n) { return EqualsNoCase(pstrName, n); };
  int k = -1;
  if (is(L"name")) {
    ApplyPreset(pstrValue);
  } else if (is(L"adjb")) {
    // Only "true" sets this flag; nothing clears it.
    if (EqualsNoCase(pstrValue, L"true")) m_bAdjb = 1;
  } else if ((k = TabOfAttribute(pstrName, L'p', L'n')) >= 0) {
    // A null value stores an empty name, which ShowPageOf treats as no page.
    m_strPageName[k] = pstrValue ? pstrValue : L"";
  } else if ((k = TabOfAttribute(pstrName, L'c', L't')) >= 0) {
    m_strCaption[k] = pstrValue ? pstrValue : L"";
  } else if (is(L"h_full")) {
    if (EqualsNoCase(pstrValue, L"false")) m_bHFull = 0;
    else if (EqualsNoCase(pstrValue, L"true")) m_bHFull = 1;
  } else if (is(L"Tab_H_max")) {
    m_nMaxHeight = ParseInt(pstrValue);
    SetMaxHeight(m_nMaxHeight);
  }
  // Every attribute reaches the base, handled or not, so "name" also names the control.
  CCst_VerticalLayoutUI::SetAttribute(pstrName, pstrValue);
}

bool CCst_TabCoUI::Add(CControlUI* pControl) {
  if (!pControl) return false;
  PrepareChild(*this, pControl);
  // The first empty slot takes the page. After 80 pages, a page still joins the page area but is
  // not recorded.
  for (CControlUI*& page : m_pPages) {
    if (!page) {
      page = pControl;
      break;
    }
  }
  return m_pPageArea->Add(pControl);
}

void CCst_TabCoUI::DoInit() { BuildTabs(); }

// The number of each page named "P_<n>" (n 1 to 80: its digits after the first two
// characters), in the order the pages came.
void CCst_TabCoUI::CollectPages() {
  int collected = 0;
  for (CControlUI* page : m_pPages) {
    if (!page) continue;
    if (collected == kMaxPages) break;
    CDuiString name = page->GetName();
    if (name.size() < 2) continue;
    // A page named "P_12" gives 12. The first two characters are skipped without being checked,
    // and numbers outside 1-80 are left out.
    int n = ParseInt(name.c_str() + 2);
    if (n >= 1 && n <= kMaxPages) m_nPageNumbers[collected++] = n;
  }
}

void CCst_TabCoUI::ApplyLooks() {
  SetAttribute(L"bkcolor", kPanelColor);
  // The draggable bottom edge is set up only for "adjb" without "h_full"; the minimum height
  // applies to every "adjb" container.
  if (m_bAdjb && !m_bHFull) {
    SetAttribute(L"bordersize", L"0,0,0,8");
    SetAttribute(L"bordercolor", L"#FF666666");
    SetAttribute(L"inset", L"0,0,0,8");
    SetAttribute(L"sepheight", L"8");
    SetAttribute(L"sepimm", L"true");
    SetMaxHeight(m_nMaxHeight);
  }
  if (m_bAdjb) SetAttribute(L"minheight", L"230");
  m_pPageArea->SetAttribute(L"bkcolor", kPanelColor);
  // Only the vertical scroll bar is enabled.
  m_pPageArea->EnableScrollBar(true, false);
}

void CCst_TabCoUI::HideAllPages() {
  for (int n : m_nPageNumbers) {
    if (n == 0) break;
    // The number is turned back into a name, so 12 is looked up as "P_12".
    if (CControlUI* page = FindSubControl((L"P_" + std::to_wstring(n)).c_str())) page->SetVisible(false);
  }
}

void CCst_TabCoUI::ShowPageOf(int k) {
  // The page is found first, then every numbered page is hidden and this one is shown alone. An
  // empty name leaves all numbered pages hidden.
  CControlUI* page = m_strPageName[k].empty() ? nullptr : FindSubControl(m_strPageName[k].c_str());
  HideAllPages();
  if (page) page->SetVisible(true);
}

void CCst_TabCoUI::BuildTabs() {
  CollectPages();
  ApplyLooks();
  HideAllPages();
  int current = m_pStrip->GetCurrent();
  if (current >= 1 && current <= kTabs) ShowPageOf(current - 1);
  // The titles take the names in m_strTabName, which match kTabTitles in the strip, so the strip
  // recognises presses on them.
  for (int k = 0; k < kTabs; ++k)
    if (CCst_VPopUI* pop = m_pStrip->GetPop(k + 1)) pop->SetTitleName(m_strTabName[k].c_str());
  for (int k = 0; k < kTabs; ++k) {
    CCst_VPopUI* pop = m_pStrip->GetPop(k + 1);
    if (pop && pop->GetTitle()) pop->GetTitle()->SetText(m_strCaption[k].c_str());
  }
}

// A press on a tab title shows its page (the strip lets only open tabs' presses through).
void CCst_TabCoUI::DoEvent(TEventUI& event) {
  if (event.Type == UIEVENT_BUTTONDOWN) {
    CDuiString sender = event.pSender ? event.pSender->GetName() : CDuiString();
    for (int k = 0; k < kTabs; ++k)
      if (sender == m_strTabName[k]) ShowPageOf(k);
    CVerticalLayoutUI::DoEvent(event);
  } else if (event.Type == UIEVENT_SCROLLWHEEL) {
    // The wheel skips the vertical layout's handling and goes to the plain container's handling.
    CContainerUI::DoEvent(event);
  } else {
    CVerticalLayoutUI::DoEvent(event);
  }
}
