// The stand-in loaders' line to the module: the port opened raw for exclusive use,
// one request at a time (tools/loaders/LoaderWire.h), each answered within a limit.
#pragma once
#include <string>
#include <vector>

namespace loaders {

// A guard against a module that never answers, in real time: the loaders are outside
// programs with their own patience, not waits of the system.
constexpr int REPLY_LIMIT_REAL_MS = 15000;

struct Reply {
  bool ok = false;
  std::string payload;  // OK: the payload; otherwise the reason
};

class ModuleLink {
public:
  ModuleLink() = default;
  ~ModuleLink();
  ModuleLink(const ModuleLink&) = delete;
  ModuleLink& operator=(const ModuleLink&) = delete;

  // False with the reason in *error.
  bool Open(const std::string& devicePath, std::string* error);
  // Sends one request and waits for its reply. Arguments must be tokens (LoaderWire).
  Reply Request(const std::string& verb, const std::vector<std::string>& args, const std::string& payload = "");

private:
  int m_fd = -1;
};

}  // namespace loaders
