// Entry of the window module, which the executable loads when the window is opened: the
// host dialog with the window, in the module's own copy of the program.
#include "app/QuenmarkApp.h"
#include "app/WindowModule.h"
#include "ui/HostDialog.h"

extern "C" int QuenmarkRunWindow() {
  SetWindowedFrontEnd(&RunWindowedFrontEnd);
  return CQuenmarkApp::RunDialog({});
}
