/*
 * Finds the nearest ancestor of a control by class name or by name, walking GetParent upward, and
 * delivers a hand-built event record straight to a receiver's DoEvent.
 */
#include "controls/CustomEvents.h"

#include <cwchar>

using namespace DuiLib;

CControlUI* FindAncestorOfClass(CControlUI* control, std::initializer_list<LPCTSTR> classes) {
  // The walk starts at the parent, so the control itself never matches; a null control yields
  // null.
  for (CControlUI* c = control ? control->GetParent() : nullptr; c; c = c->GetParent()) {
    for (LPCTSTR cls : classes)
      if (std::wcscmp(c->GetClass(), cls) == 0) return c;
  }
  return nullptr;
}

CControlUI* FindAncestorNamed(CControlUI* control, std::initializer_list<LPCTSTR> names, int* which) {
  for (CControlUI* c = control ? control->GetParent() : nullptr; c; c = c->GetParent()) {
    CDuiString name = c->GetName();
    int index = 0;
    for (LPCTSTR n : names) {
      if (name == n) {
        if (which) *which = index;
        return c;
      }
      ++index;
    }
  }
  return nullptr;
}

bool SendCustomEvent(CControlUI* receiver, int type, CControlUI* sender, WPARAM wParam) {
  if (!receiver) return false;
  TEventUI event;
  event.Type = type;
  event.pSender = sender;
  event.wParam = wParam;
  receiver->DoEvent(event);
  return true;
}
