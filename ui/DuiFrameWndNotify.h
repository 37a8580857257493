// The result popup: tells whether the update succeeded, counts down on its OK button
// and closes itself after six ticks.
#pragma once
#include "platform/dui/UIWindow.h"
#include "ui/SkinCheck.h"

#include <vector>

namespace DuiLib {
class CButtonUI;
class CLabelUI;
}  // namespace DuiLib

constexpr UINT TIMER_POPUP_COUNTDOWN = 1799;
constexpr UINT POPUP_TICK_MS = 900;
constexpr int POPUP_COUNTDOWN_START = 5;

class CDuiFrameWndNotify : public DuiLib::WindowImplBase {
public:
  CDuiFrameWndNotify() = default;
  ~CDuiFrameWndNotify() override = default;

  DuiLib::LPCTSTR GetWindowClassName() const override { return L"DUIMainFrame"; }
  DuiLib::CDuiString GetSkinFile() override { return L"skin/xml/duilib_notify.xml"; }
  DuiLib::CDuiString GetSkinFolder() override { return L""; }
  // The controls it takes from its skin by name (checked when the main window starts).
  static const std::vector<RequiredControl>& RequiredControls();
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
  void InitWindow() override {}
  void OnClick(DuiLib::TNotifyUI&) override {}
  void Notify(DuiLib::TNotifyUI& msg) override;
  DuiLib::CControlUI* CreateControl(DuiLib::LPCTSTR) override { return nullptr; }
  LRESULT OnTimer(UINT uMsg, WPARAM wParam, LPARAM lParam);

  bool m_bOkEnabled = false;
  int m_nResult = 0;
  int m_nCountdown = POPUP_COUNTDOWN_START;
  HWND m_hParentWnd = nullptr;
  HWND m_hSelfWnd = nullptr;

private:
  void ShowResultText();

  DuiLib::CLabelUI* m_pMessage = nullptr;
  DuiLib::CButtonUI* m_pOk = nullptr;
};
