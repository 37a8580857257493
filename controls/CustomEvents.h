// Custom UI events: event types above the library's own, carried in the library's event
// record from one control to an ancestor found by its class name or by its name.
#pragma once
#include "platform/dui/UIControl.h"

#include <initializer_list>

enum CustomEventType {
  CSTEVENT_SEPARATOR_MOVED = 323,
  CSTEVENT_SEPARATOR_RELEASED = 324,
  CSTEVENT_MODULE_SET_VALUE = 500,  // a module stores and shows the value (no control here sends it)
  CSTEVENT_EDIT_COMMIT = 501,
  CSTEVENT_VALUEEDIT_CHANGED = 502,
  CSTEVENT_SLIDER_CHANGED = 550,
  CSTEVENT_MODULE_CHANGED = 560,
  CSTEVENT_EDIT_RETURN = 600,
  CSTEVENT_EDIT_RETURN_FWD = 602,
  CSTEVENT_EDIT_WHEEL_STEP = 650,
  CSTEVENT_EDIT_KEY_STEP = 652,
};

// The nearest ancestor of `control` (its parent first) whose class name equals one of
// `classes` exactly; null when there is none.
DuiLib::CControlUI* FindAncestorOfClass(DuiLib::CControlUI* control, std::initializer_list<DuiLib::LPCTSTR> classes);
// The nearest ancestor whose name equals one of `names` exactly, each ancestor tested
// against the names in the order given; `which` receives the index of the name matched.
DuiLib::CControlUI* FindAncestorNamed(DuiLib::CControlUI* control, std::initializer_list<DuiLib::LPCTSTR> names,
                                      int* which = nullptr);
// Hands `receiver` an event of `type` from `sender` with `wParam` (the other fields 0)
// through its DoEvent. False, with nothing sent, when there is no receiver.
bool SendCustomEvent(DuiLib::CControlUI* receiver, int type, DuiLib::CControlUI* sender, WPARAM wParam = 0);
