#include "controls/ControlParts.h"

#include "platform/dui/UIManager.h"

#include <algorithm>

using namespace DuiLib;

CPartList::~CPartList() {
  for (CControlUI* part : m_unplaced) delete part;
}

bool CPartList::Placed(CControlUI* part, bool taken) {
  if (taken) m_unplaced.erase(std::remove(m_unplaced.begin(), m_unplaced.end(), part), m_unplaced.end());
  return taken;
}

void PrepareChild(CContainerUI& owner, CControlUI* control) {
  if (CPaintManagerUI* pm = owner.GetManager()) pm->InitControls(control, &owner);
  if (owner.IsVisible()) owner.NeedUpdate();
  else control->SetInternVisible(false);
}

int IndexOfName(const CDuiString& name, const LPCTSTR* names, int count) {
  for (int i = 0; i < count; ++i)
    if (name == names[i]) return i;
  return -1;
}
