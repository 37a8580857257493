/*
 * Loads the window module from the executable's folder, finds its entry by name and runs it; if
 * the loader fails, it prints the loader's error and refuses the start.
 */
#include "app/WindowModule.h"

#include "platform/core/LoadableModule.h"
#include "platform/core/Paths.h"

#include <cstdio>
#include <string>

int RunWindowModule(CQuenmarkDlg&) {
  std::string error;
  void* entry = qm::LoadModuleSymbol(qm::ExecutableDir() + WINDOW_MODULE_FILE, WINDOW_MODULE_ENTRY, &error);
  if (!entry) {
    std::fprintf(stderr, "The window is not available: %s\n", error.c_str());
    return EXIT_REFUSED;
  }
  return reinterpret_cast<WindowModuleEntry>(entry)();
}
