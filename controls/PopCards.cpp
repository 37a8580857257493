/*
 * Defines two cooperating controls. A pop has a title label that can be raised (made taller and
 * lighter) and coloured open or closed. A strip of four pops decides which pop may be raised. Each
 * pop passes every event to its parent, so title presses reach the strip, which checks the
 * sender's name against kTabTitles and its open flags in m_bOpen. The open flags start at zero, so
 * no press raises a tab until SetPopState opens it.
 */
#include "controls/PopCards.h"

using namespace DuiLib;

namespace {
constexpr LPCTSTR kOpenColor = L"#FF2a2a2a";
constexpr LPCTSTR kClosedColor = L"#FF202020";
constexpr LPCTSTR kRaisedColor = L"#FF333333";
// The names the tab container gives the pops' titles; clicks come from them.
constexpr LPCTSTR kTabTitles[] = {L"tab_p1", L"tab_p2", L"tab_p3", L"tab_p4"};
}  // namespace

// ---------------- CCst_VPopUI ----------------

CCst_VPopUI::CCst_VPopUI(int height) : m_nHeight(height) {
  m_pInner = m_owned.Make<CVerticalLayoutUI>();
  m_pTitle = m_owned.Make<CCst_LabelUI>();
}

CCst_VPopUI::~CCst_VPopUI() = default;

LPCTSTR CCst_VPopUI::GetClass() const { return L"CCst_VPopUI"; }

LPVOID CCst_VPopUI::GetInterface(LPCTSTR pstrName) {
  if (EqualsNoCase(pstrName, L"Cst_VPop")) return this;
  return CCst_VerticalLayoutUI::GetInterface(pstrName);
}

void CCst_VPopUI::DoInit() {
  m_owned.Placed(m_pInner, Add(m_pInner));
  // The inner column is added first, so the title sits below it.
  m_owned.Placed(m_pTitle, Add(m_pTitle));
  SetAttribute(L"bkcolor", kClosedColor);
  SetAttribute(L"mouse", L"false");
  m_pInner->SetAttribute(L"bkcolor", kClosedColor);
  m_pInner->SetAttribute(L"mouse", L"false");
  m_pTitle->SetAttribute(L"font", L"5");
  m_pTitle->SetAttribute(L"bkcolor", kOpenColor);
  m_pTitle->SetAttribute(L"borderround", L"3,3");
  m_pTitle->SetAttribute(L"bordercolor", L"#FF373737");
  m_pTitle->SetAttribute(L"align", L"center");
  m_pTitle->SetAttribute(L"textcolor", L"#FFFFFFFF");
  // With the default height of 40, the lowered title is 14 * 40 / 20 = 28 pixels high; raised, it
  // is 17 * 40 / 20 = 34.
  m_pTitle->SetFixedHeight(14 * m_nHeight / 20);
}

void CCst_VPopUI::DoEvent(TEventUI& event) {
  if (m_pParent) m_pParent->DoEvent(event);
  else CCst_VerticalLayoutUI::DoEvent(event);
}

void CCst_VPopUI::SetHighlight(int on) {
  if (on == 1) {
    m_pTitle->SetFixedHeight(17 * m_nHeight / 20);
    m_pTitle->SetAttribute(L"bkcolor", kRaisedColor);
    m_bHighlight = 1;
  } else {
    m_pTitle->SetFixedHeight(14 * m_nHeight / 20);
    // Lowering restores the colour last chosen by SetOpen, which is the open colour until SetOpen
    // is first called.
    m_pTitle->SetAttribute(L"bkcolor", m_strColor.c_str());
    m_bHighlight = 0;
  }
}

void CCst_VPopUI::SetOpen(int open) {
  m_strColor = open == 1 ? kOpenColor : kClosedColor;
  m_pTitle->SetAttribute(L"bkcolor", m_strColor.c_str());
  // Reapplying the highlight lets a raised title keep its raised colour over the one just set.
  SetHighlight(m_bHighlight);
}

void CCst_VPopUI::SetTitleName(LPCTSTR name) { m_pTitle->SetAttribute(L"name", name); }

// ---------------- CCst_HPopCardUI ----------------

CCst_HPopCardUI::CCst_HPopCardUI() {
  for (auto*& pop : m_pPops) pop = m_owned.Make<CCst_VPopUI>(m_nHeight);
}

CCst_HPopCardUI::~CCst_HPopCardUI() = default;

LPCTSTR CCst_HPopCardUI::GetClass() const { return L"CCst_HPopCardUI"; }

LPVOID CCst_HPopCardUI::GetInterface(LPCTSTR pstrName) {
  if (EqualsNoCase(pstrName, L"Cst_HPopCard")) return this;
  return CCst_HorizontalLayoutUI::GetInterface(pstrName);
}

void CCst_HPopCardUI::SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) {
  CCst_HorizontalLayoutUI::SetAttribute(pstrName, pstrValue);
}

CCst_VPopUI* CCst_HPopCardUI::GetPop(int k) const { return k >= 1 && k <= kTabs ? m_pPops[k - 1] : nullptr; }

void CCst_HPopCardUI::DoInit() {
  // Tab 1 is current and raised after every DoInit, whether or not it is open.
  m_nCurrent = 1;
  SetAttribute(L"bkcolor", kClosedColor);
  SetFixedHeight(m_nHeight);
  for (CCst_VPopUI* pop : m_pPops) m_owned.Placed(pop, Add(pop));
  UnhighlightAll();
  m_pPops[0]->SetHighlight(1);
}

void CCst_HPopCardUI::UnhighlightAll() {
  for (CCst_VPopUI* pop : m_pPops) pop->SetHighlight(0);
}

void CCst_HPopCardUI::SetPopOpen(int k, int open) {
  if (CCst_VPopUI* pop = GetPop(k)) pop->SetOpen(open);
}

void CCst_HPopCardUI::SetPopState(int k, int state) {
  CCst_VPopUI* pop = GetPop(k);
  if (!pop) return;
  // Any state other than 1 closes the tab. SetPopOpen changes only the colour and leaves this
  // flag, and this flag is what decides clicks.
  m_bOpen[k - 1] = state == 1 ? 1 : 0;
  pop->SetOpen(m_bOpen[k - 1]);
}

// A press on the title of an open tab raises it and goes on; on a closed tab it ends here.
void CCst_HPopCardUI::DoEvent(TEventUI& event) {
  if (event.Type == UIEVENT_BUTTONDOWN || event.Type == UIEVENT_DBLCLICK) {
    CDuiString sender = event.pSender ? event.pSender->GetName() : CDuiString();
    // k is the index of the title whose name matches the sender. For other senders k is below 0,
    // and the press passes on untouched.
    int k = IndexOfName(sender, kTabTitles, kTabs);
    if (k >= 0) {
      // A press on a closed tab returns before the base handling, so it goes no further.
      if (m_bOpen[k] != 1) return;
      UnhighlightAll();
      m_pPops[k]->SetHighlight(1);
      // m_nCurrent counts from 1, like GetPop.
      m_nCurrent = k + 1;
    }
  }
  CCst_HorizontalLayoutUI::DoEvent(event);
}
