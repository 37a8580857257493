// A window for the control tests: a skin fragment built by the library's builder with
// the control factory, shown offscreen and laid out; mouse input goes through the
// window's own message handling, and notifications and probe events are recorded.
#pragma once
#include "controls/ControlFactory.h"
#include "platform/core/Text.h"
#include "platform/dui/testing/UITestDriver.h"
#include "platform/dui/UIlib.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace ctltest {

using namespace DuiLib;

struct Note {
  std::wstring type;
  CControlUI* sender;
  WPARAM wParam;
};

struct ProbeEvent {
  int type;
  CControlUI* sender;
  WPARAM wParam;
};

// Tags of the test host besides the factory's: "TestHLayout", "TestVLayout" and
// "TestOptionBK" give controls that the product's skins never name, "Probe" a recorder
// of custom events.
// A vertical layout (tag "Probe") that keeps the custom events it receives and notes
// the types of the library's events that reach it.
class CProbeUI : public CVerticalLayoutUI {
public:
  void DoEvent(TEventUI& event) override;
  bool Received(int type) const;
  std::vector<ProbeEvent> events;
  std::vector<int> libraryEvents;
};

// The window's own part of a host's skin: the attributes of its <Window> tag (its
// size among them) and the settings (fonts, defaults) that come before its controls.
struct WindowSkin {
  std::wstring attributes;
  std::wstring settings;
};

class SkinHost : public WindowImplBase {
public:
  // `fragment`: the controls, placed in a plain vertical layout (the library initialises
  // every control but the root) filling the window.
  SkinHost(const std::wstring& fragment, const WindowSkin& window);
  LPCTSTR GetWindowClassName() const override { return L"ControlsTestHost"; }
  CDuiString GetSkinFile() override { return L""; }
  LRESULT OnCreate(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) override;
  CControlUI* CreateControl(LPCTSTR pstrClass) override;
  void Notify(TNotifyUI& msg) override;

  template <class T>
  T* Find(LPCTSTR name) {
    return dynamic_cast<T*>(m_pm.FindControl(name));
  }
  // The first control of the fragment.
  CControlUI* First() { return static_cast<CContainerUI*>(m_pm.GetRoot())->GetItemAt(0); }
  void Layout() { uitest::Layout(this); }

  // Left-button input and the pointer, at window coordinates.
  void Press(POINT pt);
  void MoveTo(POINT pt);
  void Release(POINT pt);
  void DoubleClick(POINT pt);
  // One notch of the wheel; `down` turns it towards the user.
  void Wheel(POINT pt, bool down);
  UINT Cursor() { return m_pm.GetCursor(); }
  int Count(const std::wstring& type) const;

  std::vector<Note> notes;

private:
  std::wstring m_xml;
};

// Starts the GUI thread once and opens a host with the fragment, laid out, in a window
// of the given size or of the skin's own window part.
std::unique_ptr<SkinHost> OpenSkin(const std::wstring& fragment, int cx = 400, int cy = 300);
std::unique_ptr<SkinHost> OpenSkin(const std::wstring& fragment, const WindowSkin& window);

POINT Centre(CControlUI* c);

}  // namespace ctltest
