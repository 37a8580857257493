#include "controls/Drawer.h"

#include <string>

using namespace DuiLib;

namespace {

struct StyleLooks {
  LPCTSTR name;        // the value of "Cst_style"
  bool column;         // the buttons stand in a column (left and right) or a row
  LPCTSTR outFamily;   // the handle's images while the drawer is out, and while back
  LPCTSTR backFamily;
};
// Indexed by style - 1.
constexpr StyleLooks kStyles[] = {
    {L"left", true, L"VL", L"VR"},
    {L"up", false, L"HU", L"HD"},
    {L"right", true, L"VR", L"VL"},
    {L"down", false, L"HD", L"HU"},
};

// An image of the family ("BK" for the bar parts) in a state ('N', 'H' or 'P').
std::wstring DrawerImage(LPCTSTR family, wchar_t state) {
  return std::wstring(L"file='skin/res/") + family + state + L"Drawer.png' ";
}

void SetImages(CButtonUI* button, LPCTSTR family) {
  button->SetAttribute(L"normalimage", DrawerImage(family, L'N').c_str());
  button->SetAttribute(L"hotimage", DrawerImage(family, L'H').c_str());
  button->SetAttribute(L"pushedimage", DrawerImage(family, L'P').c_str());
}

}  // namespace

CCst_DrawerUI::~CCst_DrawerUI() = default;

LPCTSTR CCst_DrawerUI::GetClass() const { return L"CCst_DrawerUI"; }

LPVOID CCst_DrawerUI::GetInterface(LPCTSTR pstrName) {
  if (EqualsNoCase(pstrName, L"Cst_Drawer")) return this;
  return CVerticalLayoutUI::GetInterface(pstrName);
}

CCst_ButtonUI* CCst_DrawerUI::GetButton(int k) const {
  switch (k) {
    case 1: return m_pBtn1;
    case 2: return m_pBtn2;
    case 3: return m_pBtn3;
    default: return nullptr;
  }
}

void CCst_DrawerUI::SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) {
  if (EqualsNoCase(pstrName, L"Cst_style")) {
    for (int i = 0; i < 4; ++i)
      if (EqualsNoCase(pstrValue, kStyles[i].name)) m_nStyle = i + 1;
    BuildDrawer();
  }
  CVerticalLayoutUI::SetAttribute(pstrName, pstrValue);
}

// Each call builds a new set of buttons in a new holder, beside any built before.
void CCst_DrawerUI::BuildDrawer() {
  if (m_nStyle < kLeft || m_nStyle > kDown) return;
  const StyleLooks& looks = kStyles[m_nStyle - 1];
  CVerticalLayoutUI::SetAttribute(looks.column ? L"width" : L"height", L"13");

  m_pBtn1 = m_owned.Make<CCst_ButtonUI>();
  m_pBtn2 = m_owned.Make<CCst_ButtonUI>();
  m_pBtn3 = m_owned.Make<CCst_ButtonUI>();
  m_pBtn1->SetAttribute(L"name", L"btn1");
  m_pBtn2->SetAttribute(L"name", L"btn2");
  m_pBtn3->SetAttribute(L"name", L"btn3");
  for (CCst_ButtonUI* bar : {m_pBtn1, m_pBtn3}) {
    bar->SetAttribute(L"bkcolor", L"#FF333333");
    SetImages(bar, L"BK");
  }
  m_pBtn2->SetAttribute(L"bkcolor", L"#FF228899");
  m_pBtn2->SetAttribute(looks.column ? L"height" : L"width", L"30");
  SetImages(m_pBtn2, looks.outFamily);

  CContainerUI* holder;
  if (looks.column) holder = m_pVBox = m_owned.Make<CVerticalLayoutUI>();
  else holder = m_pHBox = m_owned.Make<CHorizontalLayoutUI>();
  m_owned.Placed(holder, Add(holder));
  for (CCst_ButtonUI* button : {m_pBtn1, m_pBtn2, m_pBtn3}) {
    m_owned.Placed(button, holder->Add(button));
    button->OnEvent += MakeDelegate(this, &CCst_DrawerUI::OnButtonEvent);
  }
}

// The three buttons act as one: they light up, press and release together, and a
// release anywhere on them toggles the drawer.
bool CCst_DrawerUI::OnButtonEvent(void* param) {
  const TEventUI& event = *static_cast<TEventUI*>(param);
  CCst_ButtonUI* buttons[] = {m_pBtn1, m_pBtn2, m_pBtn3};
  auto setBits = [&](UINT bits, bool on) {
    for (CCst_ButtonUI* b : buttons) {
      if (!b->IsEnabled()) continue;
      UINT state = b->GetButtonState();
      b->SetButtonState(on ? state | bits : state & ~bits);
    }
  };
  switch (event.Type) {
    case UIEVENT_MOUSEENTER: setBits(UISTATE_HOT, true); break;
    case UIEVENT_MOUSELEAVE: setBits(UISTATE_HOT, false); break;
    case UIEVENT_BUTTONDOWN:
    case UIEVENT_DBLCLICK: setBits(UISTATE_CAPTURED | UISTATE_PUSHED, true); break;
    case UIEVENT_BUTTONUP: {
      for (CCst_ButtonUI* b : buttons) ReleaseButton(b);
      bool out = m_bOpen != 1;
      m_bOpen = out ? 1 : 0;
      SetHandleImages(out);
      if (m_pManager) m_pManager->SendNotify(this, out ? L"DrawerOut" : L"DrawerBack", 0, 0, false);
      Invalidate();
      break;
    }
    default: break;
  }
  return true;
}

void CCst_DrawerUI::ReleaseButton(CCst_ButtonUI* button) {
  UINT state = button->GetButtonState();
  if ((state & UISTATE_CAPTURED) == 0) return;
  button->SetButtonState(state & ~(UISTATE_CAPTURED | UISTATE_PUSHED));
  button->Activate();
}

void CCst_DrawerUI::SetHandleImages(bool out) {
  const StyleLooks& looks = kStyles[m_nStyle - 1];
  SetImages(m_pBtn2, out ? looks.outFamily : looks.backFamily);
}
