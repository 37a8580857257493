// A drawer: a thin bar along one side of its place (left, up, right or down) with a
// handle button in the middle of two plain bar buttons. A click on any of them toggles
// the drawer between out and back and tells the window "DrawerOut" or "DrawerBack"; the
// handle's images point the way the next click goes. The buttons exist once "Cst_style"
// has been applied.
#pragma once
#include "controls/Buttons.h"
#include "controls/ControlParts.h"
#include "platform/dui/UIContainer.h"

class CCst_DrawerUI : public DuiLib::CVerticalLayoutUI {
public:
  enum Style { kLeft = 1, kUp = 2, kRight = 3, kDown = 4 };

  ~CCst_DrawerUI() override;
  DuiLib::LPCTSTR GetClass() const override;
  DuiLib::LPVOID GetInterface(DuiLib::LPCTSTR pstrName) override;
  // "Cst_style": "left", "up", "right" or "down" (any case) builds the bar; every
  // attribute also goes to the vertical layout.
  void SetAttribute(DuiLib::LPCTSTR pstrName, DuiLib::LPCTSTR pstrValue) override;

  int GetStyle() const { return m_nStyle; }
  bool IsOut() const { return m_bOpen == 1; }
  // The buttons top to bottom or left to right (1-3; 2 is the handle), null before "Cst_style".
  CCst_ButtonUI* GetButton(int k) const;
  // The button holder of the styles up and down, and that of left and right.
  DuiLib::CHorizontalLayoutUI* GetRow() const { return m_pHBox; }
  DuiLib::CVerticalLayoutUI* GetColumn() const { return m_pVBox; }

private:
  void BuildDrawer();
  // Sees every event of the three buttons before their own handling, which always follows.
  bool OnButtonEvent(void* param);
  void ReleaseButton(CCst_ButtonUI* button);
  void SetHandleImages(bool out);

  CPartList m_owned;
  DuiLib::CHorizontalLayoutUI* m_pHBox = nullptr;
  DuiLib::CVerticalLayoutUI* m_pVBox = nullptr;
  CCst_ButtonUI* m_pBtn1 = nullptr;
  CCst_ButtonUI* m_pBtn2 = nullptr;
  CCst_ButtonUI* m_pBtn3 = nullptr;
  int m_nStyle = kLeft;
  int m_bOpen = 1;
};
