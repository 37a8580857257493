// The windowed front end as a module beside the executable ("QuenmarkWindow.so"), loaded
// only when the window is opened: console runs load none of the window's libraries.
//
// The module holds the windowed program whole (the window and its own copy of
// everything it uses) and shares nothing with the executable but the process: its entry
// takes no arguments and runs the host dialog with the window, as the executable would.
#pragma once
#include "app/QuenmarkDlg.h"

// File name of the module and the name of its entry, an `int ()` function with C linkage
// that returns the exit status.
constexpr const char* WINDOW_MODULE_FILE = "QuenmarkWindow.so";
constexpr const char* WINDOW_MODULE_ENTRY = "QuenmarkRunWindow";
using WindowModuleEntry = int (*)();

// The executable's windowed front end: loads the module from the executable's folder and
// runs its entry (the executable's own host dialog is not used further). A module that
// cannot be loaded is reported on standard error and the start is refused.
int RunWindowModule(CQuenmarkDlg& host);
