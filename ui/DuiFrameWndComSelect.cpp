/*
 * Fills a list with one row per port from SearchModulePorts and turns a confirm click or a list
 * double-click into m_strPort, then closes. Both paths go through SelectedPort, which accepts only
 * rows recorded in m_ownRows. InitWindow must run first, since it resets that state and finds the
 * list the other methods use.
 */
#include "ui/DuiFrameWndComSelect.h"

#include "device/PortDiscovery.h"
#include "platform/core/Dialogs.h"
#include "platform/dui/UIControls.h"
#include "platform/dui/UIList.h"

using namespace DuiLib;

namespace {
constexpr int ROW_HEIGHT = 30;
const wchar_t* const kRowFont = L"7";
}  // namespace

const std::vector<RequiredControl>& CDuiFrameWndComSelect::RequiredControls() {
  static const std::vector<RequiredControl> controls = {
    {L"ComPortConfirm", L"Button", IsControlOf<CButtonUI>},
    {L"SelectPo_List", L"List", IsControlOf<CListUI>},
  };
  return controls;
}

void CDuiFrameWndComSelect::InitWindow() {
  // Cleared so that closing by the close button leaves the opener an empty port.
  m_strPort.clear();
  m_ownRows.clear();
  m_pConfirm = static_cast<CButtonUI*>(m_pm.FindControl(L"ComPortConfirm"));
  m_pList = static_cast<CListUI*>(m_pm.FindControl(L"SelectPo_List"));
  m_astrPorts = SearchModulePorts();
  for (const std::wstring& port : m_astrPorts) AddListRow(m_pList, {port});
}

void CDuiFrameWndComSelect::AddListRow(CListUI* list, const std::vector<std::wstring>& columns) {
  auto* row = new CListTextElementUI();
  row->SetFixedHeight(ROW_HEIGHT);
  list->Add(row);  // the list owns the row from here on
  // Kept only for the pointer comparison in SelectedPort; the list, not this vector, owns the row.
  m_ownRows.push_back(row);
  for (std::size_t i = 0; i < columns.size(); ++i) {
    row->SetAttribute(L"font", kRowFont);
    row->SetText(static_cast<int>(i), columns[i].c_str());
  }
}

bool CDuiFrameWndComSelect::SelectedPort(std::wstring* text) const {
  const int index = m_pList->GetCurSel();
  if (index < 0) return false;
  // A row the skin holds itself is no port.
  CControlUI* selected = m_pList->GetItemAt(index);
  // Matched by pointer. With two skin rows ahead of one added port row, selecting index 0 finds no
  // match and returns false.
  for (CListTextElementUI* row : m_ownRows) {
    if (row != selected) continue;
    *text = row->GetText(0);
    return true;
  }
  return false;
}

LRESULT CDuiFrameWndComSelect::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  // Acts only while the list has focus, so double-clicks elsewhere pick nothing; the message still
  // goes on to the base handler.
  if (uMsg == WM_LBUTTONDBLCLK && m_pList && m_pList->IsFocused()) {
    std::wstring port;
    if (SelectedPort(&port)) {
      m_strPort = port;
      SendMessage(WM_CLOSE, 0, 0);
    }
  }
  return WindowImplBase::HandleMessage(uMsg, wParam, lParam);
}

void CDuiFrameWndComSelect::Notify(TNotifyUI& msg) {
  const CDuiString name = msg.pSender ? msg.pSender->GetName() : CDuiString();
  if (msg.sType == L"click" && name == L"closebtn") {
    SendMessage(WM_CLOSE, 0, 0);
    return;
  }
  if (msg.sType == L"click" && name == L"ComPortConfirm") {
    std::wstring port;
    if (SelectedPort(&port)) {
      m_strPort = port;
      SendMessage(WM_CLOSE, 0, 0);
    } else {
      // The window stays open so the user can still pick a row.
      MessageBox(nullptr, L"Please Choose Port!", L"", MB_OK);
    }
    return;
  }
  if (msg.sType == L"itemdbclick") MessageBox(nullptr, L"55", L"", MB_OK);
  WindowImplBase::Notify(msg);
}
