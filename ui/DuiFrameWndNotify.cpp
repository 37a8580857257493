/*
 * Shows the update result and counts down on its OK button, driven by a window timer that starts
 * at windowinit and is killed on each close path. Notify and OnTimer share m_nCountdown and
 * m_bOkEnabled. OnTimer returns early until windowinit has looked up m_pOk.
 */
#include "ui/DuiFrameWndNotify.h"

#include "platform/dui/UIControls.h"

#include <cwchar>

using namespace DuiLib;

const std::vector<RequiredControl>& CDuiFrameWndNotify::RequiredControls() {
  static const std::vector<RequiredControl> controls = {
    {L"notify_warnmsg", L"Label", IsControlOf<CLabelUI>},
    {L"notify_okbtn", L"Button", IsControlOf<CButtonUI>},
  };
  return controls;
}

void CDuiFrameWndNotify::ShowResultText() {
  m_pMessage->SetText(m_nResult == 1 ? L"Update SUCCESS!!!" : L"Update FAIL!!!");
}

void CDuiFrameWndNotify::Notify(TNotifyUI& msg) {
  const CDuiString name = msg.pSender ? msg.pSender->GetName() : CDuiString();
  if (msg.sType == L"windowinit") {
    m_bOkEnabled = false;
    m_nCountdown = POPUP_COUNTDOWN_START;
    m_pMessage = static_cast<CLabelUI*>(m_pm.FindControl(L"notify_warnmsg"));
    m_pOk = static_cast<CButtonUI*>(m_pm.FindControl(L"notify_okbtn"));
    m_pOk->SetText(L"5(s)");
    m_pOk->SetEnabled(false);
    ShowResultText();
    SetTimer(m_hSelfWnd, TIMER_POPUP_COUNTDOWN, POPUP_TICK_MS);
  } else if (msg.sType == L"click" && name == L"notify_closebtn") {
    KillTimer(m_hSelfWnd, TIMER_POPUP_COUNTDOWN);
    PostMessage(WM_CLOSE, 0, 0);
    return;
  } else if (msg.sType == L"click" && name == L"notify_okbtn" && m_bOkEnabled) {
    KillTimer(m_hSelfWnd, TIMER_POPUP_COUNTDOWN);
    PostMessage(WM_CLOSE, 0, 0);
  }
  WindowImplBase::Notify(msg);
}

LRESULT CDuiFrameWndNotify::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  if (uMsg == WM_TIMER) return OnTimer(uMsg, wParam, lParam);
  return WindowImplBase::HandleMessage(uMsg, wParam, lParam);
}

LRESULT CDuiFrameWndNotify::OnTimer(UINT, WPARAM wParam, LPARAM) {
  if (wParam != TIMER_POPUP_COUNTDOWN || !m_pOk) return 0;
  // Post-decrement means the label shows the old value. From 5 the ticks read 5, 4, 3, 2, 1, and
  // the sixth tick, about 5.4 s at 900 ms each, drops the count to -1 and closes.
  const int shown = m_nCountdown--;
  if (m_nCountdown < 0) {
    m_bOkEnabled = true;
    m_pOk->SetText(L"OK");
    m_pOk->SetEnabled(true);
    KillTimer(m_hSelfWnd, TIMER_POPUP_COUNTDOWN);
    PostMessage(WM_CLOSE, 0, 0);
  } else {
    wchar_t text[16];
    std::swprintf(text, 16, L"%d(s)", shown);
    m_pOk->SetText(text);
  }
  ShowResultText();
  return 0;
}
