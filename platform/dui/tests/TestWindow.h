// A skinned window for the library's tests: records notifications and messages.
#pragma once
#include "platform/core/Clock.h"
#include "platform/core/Text.h"
#include "platform/dui/testing/UITestDriver.h"
#include "platform/dui/UIlib.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace duitest {

using namespace DuiLib;

// Aborts the whole test run when the GUI thread cannot be set up, since no test could go on. Skins
// are read from the directory named by QM_DUI_TEST_SKINS, converted from UTF-8, or from the
// current directory when it is unset.
inline void SetUpGui() {
  if (!InitGuiThread()) std::abort();  // the tests set QT_QPA_PLATFORM
  const char* skins = std::getenv("QM_DUI_TEST_SKINS");
  CPaintManagerUI::SetResourcePath(qm::Utf8ToWide(skins ? skins : ".").c_str());
}

// One notification as Notify saw it; sender is empty when the notification had no sender.
struct Note {
  std::wstring type;
  std::wstring sender;
  WPARAM wParam;
};

class TestWindow : public WindowImplBase {
public:
  explicit TestWindow(std::wstring skin = L"test_main.xml") : m_skin(std::move(skin)) {}
  LPCTSTR GetWindowClassName() const override { return L"DuiTestWindow"; }
  CDuiString GetSkinFile() override { return m_skin; }

  // Every class name the builder asks about is kept in `asked`. Only "CustomThing", in any case,
  // becomes a label; any other class gets null here.
  CControlUI* CreateControl(LPCTSTR pstrClass) override {
    asked.push_back(pstrClass);
    if (EqualsNoCase(pstrClass, L"CustomThing")) return new CLabelUI;
    return nullptr;
  }

  void Notify(TNotifyUI& msg) override {
    notes.push_back(Note{msg.sType, msg.pSender ? msg.pSender->GetName() : L"", msg.wParam});
    WindowImplBase::Notify(msg);
  }

  // User messages, timers and double clicks are recorded with the thread they arrived on. WM_USER
  // + 6 returns 77 without reaching the base, so a test can see a result travel back to the
  // sender.
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override {
    if (uMsg >= WM_USER || uMsg == WM_TIMER || uMsg == WM_LBUTTONDBLCLK) {
      messages.push_back(uMsg);
      messageThreads.push_back(GetCurrentThreadId());
      if (uMsg == WM_USER + 6) return 77;
    }
    if (uMsg == WM_KEYDOWN) keys.push_back(static_cast<UINT>(wParam));
    // The close is sent before the double click reaches the base handler.
    if (uMsg == WM_LBUTTONDBLCLK && closeOnDoubleClick) SendMessage(WM_CLOSE, 0, 0);
    return WindowImplBase::HandleMessage(uMsg, wParam, lParam);
  }

  // An empty sender matches notifications from any sender.
  int Count(const std::wstring& type, const std::wstring& sender = L"") const {
    int n = 0;
    for (auto& note : notes)
      if (note.type == type && (sender.empty() || note.sender == sender)) ++n;
    return n;
  }
  int CountMessages(UINT msg) const {
    int n = 0;
    for (UINT m : messages)
      if (m == msg) ++n;
    return n;
  }
  template <class T>
  T* Find(LPCTSTR name) {
    return dynamic_cast<T*>(m_pm.FindControl(name));
  }

  std::vector<Note> notes;
  std::vector<std::wstring> asked;
  std::vector<UINT> messages;
  std::vector<DWORD> messageThreads;
  std::vector<UINT> keys;
  bool closeOnDoubleClick = false;

private:
  std::wstring m_skin;
};

}  // namespace duitest
