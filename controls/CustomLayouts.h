// The horizontal and vertical layouts most custom containers stand on: the library's
// layouts with a layout pass that takes each child's size across the line from its
// maximum size, and a scroll wheel that they never take themselves (it goes on to the
// nearest ancestor that scrolls).
#pragma once
#include "platform/dui/UIContainer.h"

class CCst_HorizontalLayoutUI : public DuiLib::CHorizontalLayoutUI {
public:
  ~CCst_HorizontalLayoutUI() override;
  void SetPos(DuiLib::RECT rc, bool bNeedInvalidate = true) override;
  void DoEvent(DuiLib::TEventUI& event) override;
};

class CCst_VerticalLayoutUI : public DuiLib::CVerticalLayoutUI {
public:
  ~CCst_VerticalLayoutUI() override;
  DuiLib::LPCTSTR GetClass() const override;
  DuiLib::LPVOID GetInterface(DuiLib::LPCTSTR pstrName) override;
  void SetPos(DuiLib::RECT rc, bool bNeedInvalidate = true) override;
  void DoEvent(DuiLib::TEventUI& event) override;
  void SetAttribute(DuiLib::LPCTSTR pstrName, DuiLib::LPCTSTR pstrValue) override;
};
