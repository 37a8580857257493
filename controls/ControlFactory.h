// The factory of the custom controls: the skin builder asks it for every tag the
// library does not know.
#pragma once
#include "platform/dui/UIControl.h"

// A new control for a custom tag (compared without regard to case), owned by the caller;
// null for any other tag, so the library builds its own control or skips the element.
DuiLib::CControlUI* CreateCustomControl(DuiLib::LPCTSTR tag);
