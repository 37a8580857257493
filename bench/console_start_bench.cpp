// The console's start: `Quenmark -s` listing 64 module ports (16 modules of four ports
// in a device tree laid out as the kernel lays it out) beside spawning /bin/true, both
// started the same way by this harness, interleaved, medians of many runs. Also shows
// which shared libraries a console run loads (none of the window's).
#include "bench/support/ChildRun.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr int kModules = 16;
constexpr int kPortsPerModule = 4;  // Diagnostics, NMEA, AT, Modem
constexpr int kListedPerModule = 3; // NMEA ports are not module ports in the list
constexpr int kWarmUpRounds = 5;
constexpr int kRounds = 201;

void Write(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << text << "\n";
}

// <root>/sys/bus/usb/devices/1-<m> with its interfaces 1-<m>:1.<i>/ttyUSB<k>, and the
// device nodes <root>/dev/ttyUSB<k>.
void MakeDeviceTree(const fs::path& root) {
  const fs::path devices = root / "sys/bus/usb/devices";
  for (int m = 0; m < kModules; ++m) {
    const std::string sys = "1-" + std::to_string(m + 1);
    Write(devices / sys / "idVendor", "05c6");
    Write(devices / sys / "idProduct", "908b");
    Write(devices / sys / "serial", "bench" + std::to_string(m));
    for (int i = 0; i < kPortsPerModule; ++i) {
      const std::string tty = "ttyUSB" + std::to_string(m * kPortsPerModule + i);
      const fs::path intf = devices / (sys + ":1." + std::to_string(i));
      Write(intf / "bInterfaceNumber", std::string{'0', static_cast<char>('0' + i)});
      fs::create_directories(intf / tty / "tty" / tty);
      Write(root / "dev" / tty, "");
    }
  }
}

int CountListed(const std::string& output) {
  int n = 0;
  for (std::size_t at = output.find("   |_"); at != std::string::npos; at = output.find("   |_", at + 1)) ++n;
  return n;
}

// The shared libraries the dynamic loader brought in for one run, by LD_DEBUG.
void ShowLoadedLibraries(const std::string& program) {
  ::setenv("LD_DEBUG", "libs", 1);
  const bench::ChildRun run = bench::RunChild({program, "-s"});
  ::unsetenv("LD_DEBUG");
  int libraries = 0, windowLibraries = 0;
  for (std::size_t at = run.output.find("calling init: "); at != std::string::npos;
       at = run.output.find("calling init: ", at + 1)) {
    const std::string line = run.output.substr(at, run.output.find('\n', at) - at);
    ++libraries;
    if (line.find("libQt") != std::string::npos || line.find("QuenmarkWindow") != std::string::npos) {
      ++windowLibraries;
      std::printf("  window library loaded: %s\n", line.c_str());
    }
  }
  std::printf("  shared objects initialised by `Quenmark -s`: %d, of the window: %d\n", libraries, windowLibraries);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string bin = fs::absolute(fs::path(argv[0]).parent_path()).string() + "/";
  // --program=PATH measures another build of the tool; other arguments are not this
  // program's (./bench.sh hands the same ones to every benchmark).
  std::string program = bin + "Quenmark";
  for (int i = 1; i < argc; ++i)
    if (std::string(argv[i]).rfind("--program=", 0) == 0) program = argv[i] + std::string("--program=").size();
  const fs::path dir = fs::temp_directory_path() / ("qm-console-start-" + std::to_string(::getpid()));
  fs::create_directories(dir / "run");
  MakeDeviceTree(dir / "root");
  ::setenv("QUENMARK_DEVICE_ROOT", (dir / "root").c_str(), 1);
  ::setenv("XDG_RUNTIME_DIR", (dir / "run").c_str(), 1);  // the single-instance lock
  ::unsetenv("QUENMARK_CLOCK_SPEED");
  if (::chdir(dir.c_str()) != 0) return 1;

  std::printf("Console start: %s -s with %d ports beside /bin/true (load %s)\n", program.c_str(),
              kModules * kPortsPerModule, bench::LoadAverage().c_str());
  const bench::ChildRun check = bench::RunChild({program, "-s"});
  if (check.status != 0 || CountListed(check.output) != kModules * kListedPerModule) {
    std::printf("  `Quenmark -s` did not list the %d module ports (status %d):\n%s\n", kModules * kListedPerModule,
                check.status, check.output.c_str());
    fs::remove_all(dir);
    return 1;
  }
  ShowLoadedLibraries(program);

  std::vector<double> tool, trueTimes;
  for (int round = 0; round < kWarmUpRounds + kRounds; ++round) {
    // Alternating which goes first, so that neither always meets the other's after-effects.
    bench::ChildRun a, b;
    if (round % 2) {
      a = bench::RunChild({program, "-s"});
      b = bench::RunChild({"/bin/true"});
    } else {
      b = bench::RunChild({"/bin/true"});
      a = bench::RunChild({program, "-s"});
    }
    if (round < kWarmUpRounds) continue;
    tool.push_back(a.wallSeconds);
    trueTimes.push_back(b.wallSeconds);
  }
  fs::remove_all(dir);

  const double ratio = bench::Median(tool) / bench::Median(trueTimes);
  std::printf("  %-36s %7.2f ms median %7.2f ms fastest (%d runs)\n", "Quenmark -s, 64 ports",
              bench::Median(tool) * 1e3, bench::Fastest(tool) * 1e3, kRounds);
  std::printf("  %-36s %7.2f ms median %7.2f ms fastest (%d runs)\n", "/bin/true", bench::Median(trueTimes) * 1e3,
              bench::Fastest(trueTimes) * 1e3, kRounds);
  std::printf("  load after: %s\n", bench::LoadAverage().c_str());
  std::printf("goal 3: Quenmark -s with 64 ports / spawning /bin/true (medians) = %.2f (target <= 3)\n", ratio);
  return 0;
}
