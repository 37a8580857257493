// The port chooser: lists the module ports that are present; the user takes one by
// the confirm button or by a double-click, and the opener reads m_strPort afterwards.
#pragma once
#include "platform/dui/UIWindow.h"
#include "ui/SkinCheck.h"

#include <string>
#include <vector>

namespace DuiLib {
class CButtonUI;
class CListUI;
class CListTextElementUI;
}  // namespace DuiLib

class CDuiFrameWndComSelect : public DuiLib::WindowImplBase {
public:
  CDuiFrameWndComSelect() = default;
  ~CDuiFrameWndComSelect() override = default;

  DuiLib::LPCTSTR GetWindowClassName() const override { return L"DUIMainFrame"; }
  DuiLib::CDuiString GetSkinFile() override { return L"skin/xml/duilib_ComSelect.xml"; }
  DuiLib::CDuiString GetSkinFolder() override { return L""; }
  // The controls it takes from its skin by name (checked when the main window starts).
  static const std::vector<RequiredControl>& RequiredControls();
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
  void InitWindow() override;
  void Notify(DuiLib::TNotifyUI& msg) override;
  DuiLib::CControlUI* CreateControl(DuiLib::LPCTSTR) override { return nullptr; }

  // Adds one row with the texts of its columns.
  void AddListRow(DuiLib::CListUI* list, const std::vector<std::wstring>& columns);

  std::vector<std::wstring> m_astrPorts;
  std::wstring m_strPort;

private:
  // The column-0 text of the selected row; false when no row, or a row this window did
  // not add, is selected.
  bool SelectedPort(std::wstring* text) const;

  DuiLib::CButtonUI* m_pConfirm = nullptr;
  DuiLib::CListUI* m_pList = nullptr;
  // The rows AddListRow added (the list owns them).
  std::vector<DuiLib::CListTextElementUI*> m_ownRows;
};
