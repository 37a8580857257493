// Centring layouts: one child held in the middle of four flexible parts. The horizontal
// one is a row of a left part, a centre column and a right part; in the centre column a
// top margin, the child and a bottom margin. The vertical one is the same turned: a
// column of a top part, a centre row and a bottom part, the row holding a left margin,
// the child and a right margin. The flexible parts share the free space, which centres
// the child; attributes set their lower bounds and the child's size.
#pragma once
#include "controls/ControlParts.h"
#include "controls/CustomLayouts.h"

// The parts both centring layouts hold, and what they do alike with them.
class CCenterParts {
public:
  // `horizontal`: the parts of the horizontal layout (plain vertical layouts around a
  // custom vertical centre column), else those of the vertical one.
  explicit CCenterParts(bool horizontal);
  // Before, centre and after into `owner` (its base container's Add), then the leading
  // margin into the centre part.
  void AddParts(DuiLib::CContainerUI& owner);
  // Takes the first child only: into the centre part, followed by the trailing margin.
  bool Add(DuiLib::CContainerUI& owner, DuiLib::CControlUI* control);
  // Applies one attribute to the five parts.
  void ApplyToParts(DuiLib::LPCTSTR name, DuiLib::LPCTSTR value);
  // The default looks of initialisation, unless "adjcolor" was given.
  void InitLooks(DuiLib::CContainerUI& owner);

  CPartList m_owned;
  DuiLib::CContainerUI* m_pBefore;
  DuiLib::CContainerUI* m_pCentre;
  DuiLib::CContainerUI* m_pAfter;
  DuiLib::CContainerUI* m_pLeadMargin;
  DuiLib::CControlUI* m_pChild = nullptr;
  DuiLib::CContainerUI* m_pTrailMargin;
  int m_nCapacity = 1;
  int m_nCount = 0;
  int m_bAdjColor = 0;
};

class CCst_H_CenterLayoutUI : public DuiLib::CHorizontalLayoutUI {
public:
  CCst_H_CenterLayoutUI();
  ~CCst_H_CenterLayoutUI() override;
  DuiLib::LPCTSTR GetClass() const override;
  DuiLib::LPVOID GetInterface(DuiLib::LPCTSTR pstrName) override;
  void DoInit() override;
  void SetAttribute(DuiLib::LPCTSTR pstrName, DuiLib::LPCTSTR pstrValue) override;
  bool Add(DuiLib::CControlUI* pControl) override;
  virtual void AddParts();

  const CCenterParts& Parts() const { return m_parts; }

private:
  CCenterParts m_parts{true};
};

class CCst_V_CenterLayoutUI : public CCst_VerticalLayoutUI {
public:
  CCst_V_CenterLayoutUI();
  ~CCst_V_CenterLayoutUI() override;
  DuiLib::LPCTSTR GetClass() const override;
  DuiLib::LPVOID GetInterface(DuiLib::LPCTSTR pstrName) override;
  void DoInit() override;
  void SetAttribute(DuiLib::LPCTSTR pstrName, DuiLib::LPCTSTR pstrValue) override;
  bool Add(DuiLib::CControlUI* pControl) override;
  virtual void AddParts();
  virtual void SetAdjColor(DuiLib::LPCTSTR color);

  const CCenterParts& Parts() const { return m_parts; }

private:
  CCenterParts m_parts{false};
};
