// modsim: plays one cellular module on pseudo-terminals under a device root.
//
//   modsim --root DIR [--family qualcomm|mediatek] [--settings ATSettings.ini]
//          [--model TEXT] [--version TEXT] [--new-version TEXT] [--sn TEXT] [--imei TEXT]
//          [--reboot-ms N] [--renumber] [--layout FILE] [--fault NAME[:ARG]]...
//   modsim --help      (the options and every fault, from the table the parser uses)
//
// --reboot-ms: how long every reboot keeps the ports away; without it a switch of mode
// takes 3000 ms and applying a delta package 30000 ms (on the sped-up clock).
#include "tools/modsim/SimCore.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/signalfd.h>
#include <thread>
#include <unistd.h>

int main(int argc, char** argv) {
  modsim::Options options;
  std::string error;
  if (!modsim::ParseOptions(argc, argv, &options, &error)) {
    std::fprintf(stderr, "modsim: %s\n", error.c_str());
    return 2;
  }
  if (options.help) {
    std::fputs(modsim::HelpText().c_str(), stdout);
    return 0;
  }
  if (!options.layoutPath.empty() && !modsim::flash::LoadLayout(options.layoutPath, &options.layout, &error)) {
    std::fprintf(stderr, "modsim: %s\n", error.c_str());
    return 2;
  }
  // SIGTERM and SIGINT are never delivered to a handler: blocked in every thread (the
  // mask is set before any thread starts), they are read from a descriptor, and reading
  // one wakes the main loop at once, whatever it waits for.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGTERM);
  sigaddset(&stopSignals, SIGINT);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  const int stopFd = signalfd(-1, &stopSignals, SFD_CLOEXEC);
  if (stopFd < 0) {
    std::perror("modsim: signalfd");
    return 1;
  }
  std::signal(SIGPIPE, SIG_IGN);

  modsim::Module module(options);
  if (!module.Start(&error)) {
    std::fprintf(stderr, "modsim: %s\n", error.c_str());
    module.RemoveAll();
    return 1;
  }
  std::thread stopWatch([&module, stopFd] {
    signalfd_siginfo info;
    while (read(stopFd, &info, sizeof info) < 0 && errno == EINTR) {
    }
    module.RequestStop();
  });
  std::printf("modsim ready\n");
  std::fflush(stdout);
  module.Run();
  stopWatch.join();
  close(stopFd);
  module.Journal("stopped");
  module.RemoveAll();
  return 0;
}
