// A window for the custom controls' tests: builds a skin of controls/tests/skins through
// the library's builder, records its notifications, and offers spies: containers that
// record the events reaching them under a class name the skin gives ("spyclass").
#pragma once
#include "controls/ControlFactory.h"
#include "controls/EditControls.h"
#include "platform/core/Text.h"
#include "platform/dui/testing/UITestDriver.h"
#include "platform/dui/UIlib.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace ctltest {

using namespace DuiLib;

constexpr int kWaitRealMs = 10000;

inline void SetUpGui() {
  if (!InitGuiThread()) std::abort();  // the tests set QT_QPA_PLATFORM
  const char* skins = std::getenv("QM_CONTROLS_TEST_SKINS");
  CPaintManagerUI::SetResourcePath(qm::Utf8ToWide(skins ? skins : ".").c_str());
}

// What happened, in order: notifications ("notify") and events at spies ("event").
struct Record {
  std::wstring kind;
  std::wstring name;  // notification type, or the spy's name for an event
  int type;           // event type (0 for notifications)
  CControlUI* sender;
  WPARAM wParam;
};
inline std::vector<Record> g_log;

class SpyLayout : public CVerticalLayoutUI {
public:
  LPCTSTR GetClass() const override { return m_class.c_str(); }
  void SetAttribute(LPCTSTR name, LPCTSTR value) override {
    if (EqualsNoCase(name, L"spyclass")) m_class = value;
    else CVerticalLayoutUI::SetAttribute(name, value);
  }
  void DoEvent(TEventUI& event) override {
    if (event.Type >= 500 || event.Type == UIEVENT_SCROLLWHEEL)
      g_log.push_back(Record{L"event", GetName(), event.Type, event.pSender, event.wParam});
    if (event.Type < 500) CVerticalLayoutUI::DoEvent(event);
  }

private:
  std::wstring m_class = L"SpyLayoutUI";
};

class ControlsTestWindow : public WindowImplBase {
public:
  explicit ControlsTestWindow(std::wstring skin) : m_skin(std::move(skin)) {}
  LPCTSTR GetWindowClassName() const override { return L"ControlsTestWindow"; }
  CDuiString GetSkinFile() override { return m_skin; }

  CControlUI* CreateControl(LPCTSTR pstrClass) override {
    if (EqualsNoCase(pstrClass, L"Spy")) return new SpyLayout;
    // The edit control has no tag of its own in the product's skins.
    if (EqualsNoCase(pstrClass, L"VrexEdit")) return new Vrex_CEditUI;
    return CreateCustomControl(pstrClass);
  }

  void Notify(TNotifyUI& msg) override {
    g_log.push_back(Record{L"notify", msg.sType, 0, msg.pSender, msg.wParam});
    WindowImplBase::Notify(msg);
  }

  template <class T>
  T* Find(LPCTSTR name) {
    return dynamic_cast<T*>(m_pm.FindControl(name));
  }

  // Creates, shows and lays out the window, and waits until it is active.
  bool Open() {
    g_log.clear();
    Create(nullptr, L"controls", WS_POPUP | WS_VISIBLE, 0, 0, 0, 0);
    if (!IsCreated()) return false;
    uitest::Layout(this);
    return uitest::WaitUntilActive(this, kWaitRealMs);
  }

  static int Count(const std::wstring& kind, const std::wstring& name, int type = 0) {
    int n = 0;
    for (auto& r : g_log)
      if (r.kind == kind && r.name == name && r.type == type) ++n;
    return n;
  }

private:
  std::wstring m_skin;
};

}  // namespace ctltest
