// Parts of composite controls. A control creates its parts in its constructor and places
// them into containers when the library initialises it; a part belongs to the control
// until a container takes it, and to that container from then on.
#pragma once
#include "platform/dui/UIContainer.h"

#include <utility>
#include <vector>

class CPartList {
public:
  CPartList() = default;
  CPartList(const CPartList&) = delete;
  CPartList& operator=(const CPartList&) = delete;
  // Deletes the parts no container took.
  ~CPartList();

  template <class T, class... Args>
  T* Make(Args&&... args) {
    T* part = new T(std::forward<Args>(args)...);
    m_unplaced.push_back(part);
    return part;
  }
  // Records the outcome of handing `part` to a container; answers `taken`.
  bool Placed(DuiLib::CControlUI* part, bool taken);

private:
  std::vector<DuiLib::CControlUI*> m_unplaced;
};

// What a container's Add does before the control joins it: the owner's paint manager
// initialises the control with the owner as parent, and a hidden owner hides it.
void PrepareChild(DuiLib::CContainerUI& owner, DuiLib::CControlUI* control);

// The index (0 to count - 1) of `name` among `names`, compared exactly; -1 when absent.
int IndexOfName(const DuiLib::CDuiString& name, const DuiLib::LPCTSTR* names, int count);

// Hands every event that reaches `part` to `target`'s DoEvent first; the part's own
// handling follows.
void ForwardPartEvents(DuiLib::CControlUI* part, DuiLib::CControlUI* target);
