// Small pieces shared by the services that serve the stand-in loaders.
#pragma once
#include "tools/loaders/LoaderWire.h"
#include "tools/modsim/SimApi.h"
#include <chrono>
#include <thread>

namespace modsim {

// True when --fault loader-fail:STEP names this step.
inline bool LoaderStepFails(SimModule& module, const std::string& step) {
  std::string arg;
  return module.HasFault("loader-fail", &arg) && arg == step;
}

// Answers, then reboots. The host is given a moment of real time to take the answer
// before the port vanishes: a closing pseudo-terminal drops what is still unread.
inline void ReplyThenReboot(SimModule& module, SimPort& port, const std::string& reply, Mode next) {
  port.Write(reply);
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  module.Reboot(next);
}

// A request's numeric argument; nothing when it is no plain decimal number.
inline std::optional<unsigned long long> NumberArg(const std::string& text) {
  if (text.empty() || text.size() > 19) return std::nullopt;
  unsigned long long value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  return value;
}

}  // namespace modsim
