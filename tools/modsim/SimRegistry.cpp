// The registry of protocol services and AT extensions (filled by static objects).
#include "tools/modsim/SimApi.h"

#include <map>

namespace modsim {
namespace {
// A function-local static is built on first use, so static registrars in other files can register
// whatever order those files initialise in.
std::map<std::string, ServiceFactory>& Services() {
  static std::map<std::string, ServiceFactory> services;
  return services;
}
std::vector<AtExtensionFactory>& Extensions() {
  static std::vector<AtExtensionFactory> extensions;
  return extensions;
}
}  // namespace

void RegisterService(const std::string& portKind, ServiceFactory factory) {
  // Registering a kind again replaces the earlier factory.
  Services()[portKind] = std::move(factory);
}

void RegisterAtExtension(AtExtensionFactory factory) { Extensions().push_back(std::move(factory)); }

ServiceFactory FindService(const std::string& portKind) {
  auto it = Services().find(portKind);
  // An unknown kind gives an empty function, which the caller must test before calling.
  return it == Services().end() ? ServiceFactory() : it->second;
}

const std::vector<AtExtensionFactory>& AtExtensions() { return Extensions(); }

}  // namespace modsim
