#include "platform/core/LoadableModule.h"

#include <dlfcn.h>

namespace qm {

void* LoadModuleSymbol(const std::string& path, const char* name, std::string* error) {
  // Never closed: the module's code may have left callbacks and threads behind.
  void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module) {
    if (error) *error = ::dlerror();
    return nullptr;
  }
  ::dlerror();
  void* symbol = ::dlsym(module, name);
  if (!symbol && error) {
    const char* reason = ::dlerror();
    *error = reason ? reason : std::string(name) + " is null in " + path;
  }
  return symbol;
}

}  // namespace qm
