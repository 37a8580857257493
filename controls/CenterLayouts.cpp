/*
 * Builds the two centring layouts around a shared CCenterParts. The parts are created with
 * CCenterParts and stay in m_owned until a container takes them. AddParts places them: the
 * horizontal layout does so in its constructor, the vertical one in DoInit. Each layout's own Add
 * routes the single child into the centre part. SetAttribute maps the child and margin attributes
 * onto the parts, then passes every attribute on to the base.
 */
#include "controls/CenterLayouts.h"

#include <string>

using namespace DuiLib;

namespace {
// Default backgrounds of the owner and of its five parts, used by InitLooks only while no
// "adjcolor" was given.
constexpr LPCTSTR kOwnColor = L"#FFF00000";
constexpr LPCTSTR kPartColor = L"#FF000000";
}  // namespace

CCenterParts::CCenterParts(bool horizontal) {
  // The flexible parts run across the owner: vertical layouts inside a horizontal owner,
  // horizontal ones inside a vertical owner.
  auto flexible = [&]() -> CContainerUI* {
    if (horizontal) return m_owned.Make<CVerticalLayoutUI>();
    return m_owned.Make<CHorizontalLayoutUI>();
  };
  m_pBefore = flexible();
  if (horizontal) m_pCentre = m_owned.Make<CCst_VerticalLayoutUI>();
  else m_pCentre = m_owned.Make<CCst_HorizontalLayoutUI>();
  m_pAfter = flexible();
  m_pLeadMargin = flexible();
  m_pTrailMargin = flexible();
}

void CCenterParts::AddParts(CContainerUI& owner) {
  // The base container's Add is called because the owner's overriding Add would treat each part as
  // the child and push it into the centre.
  for (CContainerUI* part : {m_pBefore, m_pCentre, m_pAfter}) m_owned.Placed(part, owner.CContainerUI::Add(part));
  // First in the centre part, also when the child came before (the skin builder adds
  // the children before it initialises a control), so the child stays in the middle.
  m_owned.Placed(m_pLeadMargin, m_pCentre->AddAt(m_pLeadMargin, 0));
}

bool CCenterParts::Add(CContainerUI& owner, CControlUI* control) {
  // m_nCapacity is 1, so a null control, or any Add after one child was accepted, returns false.
  if (!control || m_nCount >= m_nCapacity) return false;
  PrepareChild(owner, control);
  m_pChild = control;
  bool childTaken = m_pCentre->Add(control);
  // The trailing margin follows the child, so the child sits between the two margins. Both must be
  // taken for the count to grow.
  bool marginTaken = m_owned.Placed(m_pTrailMargin, m_pCentre->Add(m_pTrailMargin));
  if (!childTaken || !marginTaken) return false;
  ++m_nCount;
  return true;
}

void CCenterParts::ApplyToParts(LPCTSTR name, LPCTSTR value) {
  for (CContainerUI* part : {m_pBefore, m_pCentre, m_pAfter, m_pLeadMargin, m_pTrailMargin})
    part->SetAttribute(name, value);
}

void CCenterParts::InitLooks(CContainerUI& owner) {
  if (!m_bAdjColor) owner.SetAttribute(L"bkcolor", kOwnColor);
  owner.EnableScrollBar(true, true);
  if (!m_bAdjColor) ApplyToParts(L"bkcolor", kPartColor);
}

// ---------------- CCst_H_CenterLayoutUI ----------------

CCst_H_CenterLayoutUI::CCst_H_CenterLayoutUI() { AddParts(); }
CCst_H_CenterLayoutUI::~CCst_H_CenterLayoutUI() = default;

LPCTSTR CCst_H_CenterLayoutUI::GetClass() const { return L"CCst_H_CenterLayoutUI"; }

LPVOID CCst_H_CenterLayoutUI::GetInterface(LPCTSTR pstrName) {
  if (EqualsNoCase(pstrName, L"Cst_H_CenterLayout")) return this;
  return CHorizontalLayoutUI::GetInterface(pstrName);
}

void CCst_H_CenterLayoutUI::AddParts() { m_parts.AddParts(*this); }

bool CCst_H_CenterLayoutUI::Add(CControlUI* pControl) { return m_parts.Add(*this, pControl); }

void CCst_H_CenterLayoutUI::DoInit() { m_parts.InitLooks(*this); }

void CCst_H_CenterLayoutUI::SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) {
  auto is = [&](LPCTSTR n) { return EqualsNoCase(pstrName, n); };
  if (is(L"childminheight")) {
    m_parts.m_pCentre->SetAttribute(L"minheight", pstrValue);
  } else if (is(L"childminwidth")) {
    m_parts.m_pCentre->SetAttribute(L"minwidth", pstrValue);
  } else if (is(L"childheight")) {
    if (m_parts.m_pChild) m_parts.m_pChild->SetAttribute(L"height", pstrValue);
  } else if (is(L"childwidth")) {
    // In the horizontal layout the centre column's width is the child's width, and the column's
    // minimum sizes are the child's.
    m_parts.m_pCentre->SetAttribute(L"width", pstrValue);
  } else if (is(L"adjcolor")) {
    // Goes through this SetAttribute, where "bkcolor" reaches the base. The flag then keeps
    // InitLooks from overwriting these colours.
    SetAttribute(L"bkcolor", pstrValue);
    m_parts.ApplyToParts(L"bkcolor", pstrValue);
    m_parts.m_bAdjColor = 1;
  }
  CHorizontalLayoutUI::SetAttribute(pstrName, pstrValue);
}

// ---------------- CCst_V_CenterLayoutUI ----------------

CCst_V_CenterLayoutUI::CCst_V_CenterLayoutUI() = default;
CCst_V_CenterLayoutUI::~CCst_V_CenterLayoutUI() = default;

LPCTSTR CCst_V_CenterLayoutUI::GetClass() const { return L"CCst_V_CenterLayoutUI"; }

LPVOID CCst_V_CenterLayoutUI::GetInterface(LPCTSTR pstrName) {
  if (EqualsNoCase(pstrName, L"Cst_V_CenterLayout")) return this;
  return CCst_VerticalLayoutUI::GetInterface(pstrName);
}

void CCst_V_CenterLayoutUI::AddParts() { m_parts.AddParts(*this); }

bool CCst_V_CenterLayoutUI::Add(CControlUI* pControl) { return m_parts.Add(*this, pControl); }

void CCst_V_CenterLayoutUI::SetAdjColor(LPCTSTR color) {
  SetAttribute(L"bkcolor", color);
  m_parts.ApplyToParts(L"bkcolor", color);
}

void CCst_V_CenterLayoutUI::DoInit() {
  AddParts();
  m_parts.InitLooks(*this);
}

void CCst_V_CenterLayoutUI::SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) {
  auto is = [&](LPCTSTR n) { return EqualsNoCase(pstrName, n); };
  if (is(L"childminheight")) {
    m_parts.m_pCentre->SetAttribute(L"minheight", pstrValue);
  } else if (is(L"childminwidth")) {
    // The centre row's minimum width is the child's plus both margins' minimums. For example,
    // "childminwidth" 100 with margin minimums 10 and 20 gives 130. Margin minimums set afterwards
    // are not added in.
    int width = SaturatingAdd(SaturatingAdd(ParseInt(pstrValue), m_parts.m_pLeadMargin->GetMinWidth()),
                              m_parts.m_pTrailMargin->GetMinWidth());
    m_parts.m_pCentre->SetAttribute(L"minwidth", std::to_wstring(width).c_str());
  } else if (is(L"childheight")) {
    m_parts.m_pCentre->SetAttribute(L"height", pstrValue);
  } else if (is(L"childwidth")) {
    if (m_parts.m_pChild) m_parts.m_pChild->SetAttribute(L"width", pstrValue);
  } else if (is(L"adjcolor")) {
    SetAdjColor(pstrValue);
    m_parts.m_bAdjColor = 1;
  } else if (is(L"adj_min_top")) {
    // The four adj_min_ attributes set lower bounds: on the top and bottom parts, and on the two
    // margins inside the centre row.
    m_parts.m_pBefore->SetAttribute(L"minheight", pstrValue);
  } else if (is(L"adj_min_bottom")) {
    m_parts.m_pAfter->SetAttribute(L"minheight", pstrValue);
  } else if (is(L"adj_min_left")) {
    m_parts.m_pLeadMargin->SetAttribute(L"minwidth", pstrValue);
  } else if (is(L"adj_min_right")) {
    m_parts.m_pTrailMargin->SetAttribute(L"minwidth", pstrValue);
  }
  CCst_VerticalLayoutUI::SetAttribute(pstrName, pstrValue);
}
