/*
 * Composite controls create parts, keep them in a CPartList until a container accepts them, and
 * can forward a part's events to another control. The list deletes only the parts that no
 * container took.
 */
#include "controls/ControlParts.h"

#include "platform/dui/UIManager.h"

#include <algorithm>
#include <memory>

using namespace DuiLib;

CPartList::~CPartList() {
  for (CControlUI* part : m_unplaced) delete part;
}

bool CPartList::Placed(CControlUI* part, bool taken) {
  // Returns `taken`, so a container's Add result can be passed straight through. A refused part
  // stays listed and is deleted with the list.
  if (taken) m_unplaced.erase(std::remove(m_unplaced.begin(), m_unplaced.end(), part), m_unplaced.end());
  return taken;
}

void PrepareChild(CContainerUI& owner, CControlUI* control) {
  if (CPaintManagerUI* pm = owner.GetManager()) pm->InitControls(control, &owner);
  // A visible owner lays out again; under a hidden owner the child starts hidden too.
  if (owner.IsVisible()) owner.NeedUpdate();
  else control->SetInternVisible(false);
}

int IndexOfName(const CDuiString& name, const LPCTSTR* names, int count) {
  for (int i = 0; i < count; ++i)
    if (name == names[i]) return i;
  // Returns -1 when no name matches; the first match wins.
  return -1;
}

namespace {

class CForwardToTarget : public CDelegateBase {
public:
  explicit CForwardToTarget(CControlUI* target) : m_target(target) {}
  bool Invoke(void* param) override {
    m_target->DoEvent(*static_cast<TEventUI*>(param));
    return true;
  }
  bool Equals(const CDelegateBase& other) const override {
    auto* o = dynamic_cast<const CForwardToTarget*>(&other);
    // Two forwarders are equal when they forward to the same control.
    return o && o->m_target == m_target;
  }
  std::unique_ptr<CDelegateBase> Copy() const override { return std::make_unique<CForwardToTarget>(m_target); }

private:
  CControlUI* m_target;
};

}  // namespace

void ForwardPartEvents(CControlUI* part, CControlUI* target) { part->OnEvent += CForwardToTarget(target); }
