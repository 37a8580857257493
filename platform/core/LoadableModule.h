// Code loaded at run time from a shared module beside the executable, so that what only
// one front end needs (the window's libraries) is not loaded by every start.
#pragma once
#include <string>

namespace qm {

// Loads the module at `path` (all its references resolved now, against the executable
// among others) and returns the address of its symbol `name`. The module stays loaded
// for the life of the process. Null, with the loader's reason in *error, when the module
// cannot be loaded or lacks the symbol.
void* LoadModuleSymbol(const std::string& path, const char* name, std::string* error);

}  // namespace qm
