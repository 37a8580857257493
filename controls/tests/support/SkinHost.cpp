/*
 * Implements the test host that the control tests open. The constructor wraps a skin fragment in a
 * `<Window>` tag and a vertical layout named "host_root". OnCreate builds that text with the
 * dialog builder, which asks CreateControl for each tag; it then attaches the tree and registers
 * the host as its own notifier. OpenSkin creates the window and lays it out once before handing it
 * to a test. The input helpers send window messages with SendMessage, and Notify and
 * CProbeUI::DoEvent record what comes back for the tests to inspect.
 */
#include "controls/tests/support/SkinHost.h"

#include "controls/Buttons.h"
#include "controls/CustomLayouts.h"

#include <cstdint>
#include <cstdlib>

namespace ctltest {

// Types above UIEVENT__LAST are the custom events; they are stored and stopped here. Library
// events are only noted by type, then handled by the base layout as usual.
void CProbeUI::DoEvent(TEventUI& event) {
  if (event.Type > UIEVENT__LAST) {
    events.push_back(ProbeEvent{event.Type, event.pSender, event.wParam});
    return;
  }
  libraryEvents.push_back(event.Type);
  CVerticalLayoutUI::DoEvent(event);
}

// Linear scan of every library event type seen since the probe was built; it has no reset.
bool CProbeUI::Received(int type) const {
  for (int t : libraryEvents)
    if (t == type) return true;
  return false;
}

// The window attributes and settings go before the fragment's wrapper, so fonts and defaults given
// in `settings` are read before any control of the fragment.
SkinHost::SkinHost(const std::wstring& fragment, const WindowSkin& window)
    : m_xml(L"<Window " + window.attributes + L">" + window.settings + L"<VerticalLayout name=\"host_root\">" + fragment +
            L"</VerticalLayout></Window>") {}

// Runs when the window is created: it initialises the paint manager, builds the whole tree from
// m_xml, and returns -1 when the builder gives no root. OpenSkin checks IsCreated separately.
LRESULT SkinHost::OnCreate(UINT, WPARAM, LPARAM, bool&) {
  m_pm.Init(this);
  CDialogBuilder builder;
  CControlUI* root = builder.Create(m_xml.c_str(), nullptr, this, &m_pm);
  if (!root) return -1;
  // The tree is attached first, so it is in place when notifications start arriving at this host.
  m_pm.AttachDialog(root);
  m_pm.AddNotifier(this);
  return 0;
}

// Tag names are compared without case. Tags not matched here fall through to the product's
// factory.
CControlUI* SkinHost::CreateControl(LPCTSTR pstrClass) {
  if (EqualsNoCase(pstrClass, L"Probe")) return new CProbeUI;
  // The custom layouts have no tag of their own in the product's skins.
  if (EqualsNoCase(pstrClass, L"TestHLayout")) return new CCst_HorizontalLayoutUI;
  if (EqualsNoCase(pstrClass, L"TestVLayout")) return new CCst_VerticalLayoutUI;
  if (EqualsNoCase(pstrClass, L"TestOptionBK")) return new CCst_Option_BKUI;
  return CreateCustomControl(pstrClass);
}

void SkinHost::Notify(TNotifyUI& msg) {
  notes.push_back(Note{msg.sType, msg.pSender, msg.wParam});
  WindowImplBase::Notify(msg);
}

// Counts recorded notifications of one type across the host's whole life; `notes` is never cleared
// here.
int SkinHost::Count(const std::wstring& type) const {
  int n = 0;
  for (const Note& note : notes)
    if (note.type == type) ++n;
  return n;
}

void SkinHost::Press(POINT pt) { SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(pt.x, pt.y)); }
void SkinHost::MoveTo(POINT pt) { SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(pt.x, pt.y)); }
void SkinHost::Release(POINT pt) { SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(pt.x, pt.y)); }
// The release after the double-click leaves no button held, so later input starts from a released
// mouse.
void SkinHost::DoubleClick(POINT pt) {
  SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(pt.x, pt.y));
  Release(pt);
}
void SkinHost::Wheel(POINT pt, bool down) {
  // The wheel distance goes in the high word of wParam. For `down`, -120 is cast to 16 bits
  // (0xFF88) and shifted up, so the high word reads back as -120 when taken as signed; up gives
  // +120.
  WPARAM delta = static_cast<WPARAM>(static_cast<std::uint16_t>(down ? -120 : 120)) << 16;
  SendMessage(WM_MOUSEWHEEL, delta, MAKELPARAM(pt.x, pt.y));
}

std::unique_ptr<SkinHost> OpenSkin(const std::wstring& fragment, int cx, int cy) {
  return OpenSkin(fragment, WindowSkin{L"size=\"" + std::to_wstring(cx) + L"," + std::to_wstring(cy) + L"\"", L""});
}

std::unique_ptr<SkinHost> OpenSkin(const std::wstring& fragment, const WindowSkin& window) {
  // The GUI thread is started once per process, by the first OpenSkin. A failed start aborts every
  // later call too, because `gui` keeps its first value.
  static bool gui = InitGuiThread();
  if (!gui) std::abort();  // the tests set QT_QPA_PLATFORM
  auto host = std::make_unique<SkinHost>(fragment, window);
  host->Create(nullptr, L"controls", WS_POPUP | WS_VISIBLE, 0, 0, 0, 0);
  if (!host->IsCreated()) {
    ADD_FAILURE() << "the skin fragment did not build";
    return nullptr;
  }
  // One layout pass here gives every control its position before the test reads GetPos or aims
  // input at it.
  host->Layout();
  return host;
}

POINT Centre(CControlUI* c) {
  RECT rc = c->GetPos();
  // Integer midpoint: a control spanning 0..100 gives 50, and 0..101 also gives 50.
  return POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
}

}  // namespace ctltest
