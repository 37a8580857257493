// Entry of the executable.
#include "app/QuenmarkApp.h"

#include "app/WindowModule.h"

int main(int argc, char** argv) {
#ifdef QM_WITH_WINDOWED_FRONT_END
  // When built in, opening the window goes through the module loaded at that moment.
  SetWindowedFrontEnd(&RunWindowModule);
#endif
  CQuenmarkApp app;
  // Passes the arguments without argv[0].
  return app.InitInstance(std::vector<std::string>(argv + 1, argv + argc));
}
