// The road a windowed front end takes through the library: a host dialog with a skinned
// child window that a start-up timer sizes and centres, a message from a worker that
// opens a popup modally inside the dialog's loop, and the popup counting down on a
// window timer on the sped-up clock before it closes itself.
#include "platform/core/Dialogs.h"
#include "platform/dui/tests/TestWindow.h"

#include <gtest/gtest.h>

#include <cstdio>

using namespace duitest;

namespace {

constexpr UINT kShowPopup = WM_USER + 9;
constexpr UINT kCountdownTimer = 1799;
constexpr UINT kStartupTimer = 999;

class Popup : public WindowImplBase {
public:
  LPCTSTR GetWindowClassName() const override { return L"DuiTestPopup"; }
  CDuiString GetSkinFile() override { return L"test_small.xml"; }
  void OnClick(TNotifyUI&) override {}

  void Notify(TNotifyUI& msg) override {
    if (msg.sType == L"windowinit") {
      m_countdown = 5;
      Ok()->SetText(L"5(s)");
      Ok()->SetEnabled(false);
      texts.push_back(Ok()->GetText());
      DuiLib::SetTimer(GetHWND(), kCountdownTimer, 900);
    }
    WindowImplBase::Notify(msg);
  }

  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override {
    if (uMsg == WM_TIMER) {
      if (wParam == kCountdownTimer) {
        int n = m_countdown--;
        if (m_countdown < 0) {
          Ok()->SetText(L"OK");
          Ok()->SetEnabled(true);
          DuiLib::KillTimer(GetHWND(), kCountdownTimer);
          ::PostMessage(GetHWND(), WM_CLOSE, 0, 0);
        } else {
          wchar_t text[16];
          std::swprintf(text, 16, L"%d(s)", n);
          Ok()->SetText(text);
        }
        texts.push_back(Ok()->GetText());
      }
      return 0;
    }
    return WindowImplBase::HandleMessage(uMsg, wParam, lParam);
  }

  std::vector<std::wstring> texts;

private:
  CControlUI* Ok() { return m_pm.FindControl(L"okbtn"); }
  int m_countdown = 5;
};

class Frame : public WindowImplBase {
public:
  LPCTSTR GetWindowClassName() const override { return L"DuiTestFrame"; }
  CDuiString GetSkinFile() override { return L"test_main.xml"; }
  void InitWindow() override { m_pm.SetTimer(m_pm.GetRoot(), kStartupTimer, 15); }

  void Notify(TNotifyUI& msg) override {
    if (msg.sType == L"timer" && msg.wParam == kStartupTimer) {
      m_pm.KillTimer(m_pm.GetRoot(), kStartupTimer);
      CControlUI* root = m_pm.GetRoot();
      SetWindowPos(host, nullptr, 0, 0, root->GetWidth(), root->GetHeight(), SWP_NOMOVE | SWP_NOZORDER);
      AsWindow(host)->CenterWindow();
      DuiLib::GetWindowRect(host, &sizedRect);
    }
    WindowImplBase::Notify(msg);
  }

  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override {
    if (uMsg == kShowPopup) {
      Popup popup;
      popup.Create(GetHWND(), L"NotifyWnd", UI_WNDSTYLE_DIALOG, 0, 0, 200, 600);
      popup.CenterWindow();
      popupStart = GetTickCount();
      popup.ShowModal();
      popupClockMs = GetTickCount() - popupStart;
      popupTexts = popup.texts;
      ::PostMessage(host, WM_CLOSE, 0, 0);
      return 0;
    }
    return WindowImplBase::HandleMessage(uMsg, wParam, lParam);
  }

  HWND host = nullptr;
  RECT sizedRect;
  DWORD popupStart = 0;
  DWORD popupClockMs = 0;
  std::vector<std::wstring> popupTexts;
};

class Dialog : public CHostDialog {
public:
  BOOL OnInitDialog() override {
    MoveWindow(0, 0, 1620, 950);
    frame.host = GetHWND();
    frame.Create(GetHWND(), L"DUIWnd", UI_WNDSTYLE_CHILD, 0, 0, 200, 600);
    // A worker reports once the window stands.
    HWND target = frame.GetHWND();
    qm::StartThread([target] { ::PostMessage(target, kShowPopup, 0, 0); }, nullptr);
    return TRUE;
  }
  Frame frame;
};

TEST(DuiHostRoad, StartupSizingWorkerMessageAndCountdownPopup) {
  SetUpGui();
  qm::SetClockSpeed(50);
  Dialog dlg;
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  qm::SetClockSpeed(0);
  // The host took the skin's size and was centred on the work area.
  RECT work;
  SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
  EXPECT_EQ(dlg.frame.sizedRect.right - dlg.frame.sizedRect.left, 400);
  EXPECT_EQ(dlg.frame.sizedRect.bottom - dlg.frame.sizedRect.top, 300);
  EXPECT_EQ(dlg.frame.sizedRect.left, work.left + (work.right - work.left - 400) / 2);
  // Six ticks of 900 ms: 5(s) from the start and after the first tick, down to 1(s), then closed.
  EXPECT_EQ(dlg.frame.popupTexts,
            (std::vector<std::wstring>{L"5(s)", L"5(s)", L"4(s)", L"3(s)", L"2(s)", L"1(s)", L"OK"}));
  EXPECT_GE(dlg.frame.popupClockMs, 6u * 900u);
}

}  // namespace
