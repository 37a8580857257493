// modsim: plays one cellular module on pseudo-terminals under a device root.
//
//   modsim --root DIR [--family qualcomm|mediatek] [--settings ATSettings.ini]
//          [--model TEXT] [--version TEXT] [--new-version TEXT] [--sn TEXT] [--imei TEXT]
//          [--reboot-ms N] [--renumber] [--fault NAME[:ARG]]...
//
// --reboot-ms: how long every reboot keeps the ports away; without it a switch of mode
// takes 3000 ms and applying a delta package 30000 ms (on the sped-up clock).
#include "tools/modsim/SimCore.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>

namespace modsim {

bool ParseOptions(int argc, char** argv, Options* options, std::string* error) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&](std::string* out) {
      if (i + 1 >= argc) {
        *error = arg + " needs a value";
        return false;
      }
      *out = argv[++i];
      return true;
    };
    std::string text;
    if (arg == "--root") {
      if (!value(&options->root)) return false;
    } else if (arg == "--family") {
      if (!value(&options->family)) return false;
      if (options->family != "qualcomm" && options->family != "mediatek") {
        *error = "unknown family " + options->family;
        return false;
      }
    } else if (arg == "--settings") {
      if (!value(&options->settingsPath)) return false;
    } else if (arg == "--model") {
      if (!value(&options->model)) return false;
    } else if (arg == "--version") {
      if (!value(&options->version)) return false;
    } else if (arg == "--new-version") {
      if (!value(&options->newVersion)) return false;
    } else if (arg == "--sn") {
      if (!value(&options->sn)) return false;
    } else if (arg == "--imei") {
      if (!value(&options->imei)) return false;
    } else if (arg == "--reboot-ms") {
      if (!value(&text)) return false;
      char* end = nullptr;
      long ms = std::strtol(text.c_str(), &end, 10);
      if (text.empty() || *end || ms < 0) {
        *error = "bad --reboot-ms " + text;
        return false;
      }
      options->rebootMs = static_cast<unsigned>(ms);
    } else if (arg == "--renumber") {
      options->renumber = true;
    } else if (arg == "--fault") {
      if (!value(&text)) return false;
      std::size_t colon = text.find(':');
      options->faults.emplace_back(text.substr(0, colon),
                                   colon == std::string::npos ? "" : text.substr(colon + 1));
    } else {
      *error = "unknown argument " + arg;
      return false;
    }
  }
  if (options->root.empty()) {
    *error = "--root is required";
    return false;
  }
  if (options->root.back() != '/') options->root += '/';
  return true;
}

}  // namespace modsim

namespace {
std::atomic<bool> g_stop{false};
void OnStopSignal(int) { g_stop = true; }
}  // namespace

int main(int argc, char** argv) {
  modsim::Options options;
  std::string error;
  if (!modsim::ParseOptions(argc, argv, &options, &error)) {
    std::fprintf(stderr, "modsim: %s\n", error.c_str());
    return 2;
  }
  struct sigaction action{};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
  std::signal(SIGPIPE, SIG_IGN);

  modsim::Module module(options);
  if (!module.Start(&error)) {
    std::fprintf(stderr, "modsim: %s\n", error.c_str());
    module.RemoveAll();
    return 1;
  }
  std::printf("modsim ready\n");
  std::fflush(stdout);
  module.Run(g_stop);
  module.Journal("stopped");
  module.RemoveAll();
  return 0;
}
