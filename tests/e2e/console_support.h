// Shared by the console end-to-end tests: runs the built Quenmark as a process in a
// working folder of its own and gathers what it printed (standard output and error
// together, in order) and its exit status.
#pragma once
#include "platform/core/Process.h"
#include "tests/e2e/support/Modsim.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace console_e2e {

constexpr double kClockSpeed = 20;

struct ToolRun {
  int status = -1;
  std::string output;

  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  bool Says(const std::string& text) const { return output.find(text) != std::string::npos; }
  int Count(const std::string& text) const {
    int n = 0;
    for (auto at = output.find(text); at != std::string::npos; at = output.find(text, at + 1)) ++n;
    return n;
  }
};

inline std::string SourceDir() {
  const char* dir = std::getenv("QM_SOURCE_DIR");
  return dir ? dir : ".";
}
inline std::string Fixture(const std::string& relative) {
  return SourceDir() + "/tests/fixtures/" + relative;
}
inline std::string Blanks() { return std::string(72, ' '); }
inline std::string Stars() { return "  " + std::string(70, '*'); }

// A folder per test for the tool's working directory and its single-instance lock, so
// that tests running side by side do not meet. Without a simulator the device root holds
// an empty device list: no module is present.
class ConsoleTest : public testing::Test {
protected:
  void SetUp() override {
    m_dir = qmtest::MakeTempDir("qm_console");
    std::filesystem::create_directories(m_dir / "work");
    std::filesystem::create_directories(m_dir / "no_devices/dev");
    std::filesystem::create_directories(m_dir / "no_devices/sys/bus/usb/devices");
    setenv("XDG_RUNTIME_DIR", m_dir.c_str(), 1);
    setenv("QUENMARK_DEVICE_ROOT", (m_dir / "no_devices").c_str(), 1);
    setenv("QUENMARK_CLOCK_SPEED", std::to_string(kClockSpeed).c_str(), 1);
  }
  void TearDown() override { std::filesystem::remove_all(m_dir); }

  std::string WorkDir() const { return (m_dir / "work").string(); }

  // Runs the tool from a folder of its own (a copy of the program) whose settings are the
  // example's with some lines replaced ("KEY=value" each).
  void UsePrivateBinDir(const std::vector<std::string>& settingChanges) {
    m_binDir = (m_dir / "bin/").string();
    std::filesystem::create_directories(m_binDir);
    std::filesystem::copy_file(Modsim::BinDir() + "Quenmark", m_binDir + "Quenmark");
    std::ifstream in(Modsim::BinDir() + "ATSettings.ini", std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (const std::string& change : settingChanges) {
      const std::string key = "\n" + change.substr(0, change.find('=') + 1);
      const std::size_t at = text.find(key);
      ASSERT_NE(at, std::string::npos) << key;
      text.replace(at + 1, text.find('\n', at + 1) - at - 1, change);
    }
    std::ofstream(m_binDir + "ATSettings.ini", std::ios::binary) << text;
  }

  // Starts the tool; the caller reads its output.
  std::unique_ptr<qm::Process> Start(const std::vector<std::string>& args) const {
    std::vector<std::string> argv = {(m_binDir.empty() ? Modsim::BinDir() : m_binDir) + "Quenmark"};
    argv.insert(argv.end(), args.begin(), args.end());
    return qm::Process::Start(argv, WorkDir());
  }

  static std::string ReadAll(qm::Process& process) {
    std::string output;
    char buffer[4096];
    for (std::size_t n; (n = process.Read(buffer, sizeof buffer)) > 0;) output.append(buffer, n);
    return output;
  }

  // Reads a started tool's output to its end, and how it ended.
  static ToolRun Finish(qm::Process& process) {
    ToolRun run;
    run.output = ReadAll(process);
    run.status = process.Wait();
    return run;
  }

  // Runs the tool to its end.
  ToolRun Run(const std::vector<std::string>& args) const {
    auto process = Start(args);
    if (!process) {
      ADD_FAILURE() << "Quenmark did not start";
      return ToolRun();
    }
    return Finish(*process);
  }

  std::filesystem::path m_dir;
  std::string m_binDir;  // "" for the build's
};

// Exit statuses of the tool.
constexpr int kDone = 0;
constexpr int kUpdateFailed = 1;
constexpr int kRefused = 2;
constexpr int kAlreadyRunning = 3;

// What every update run prints before its own part: the port list and the platform.
inline std::string ScanBlock(const std::vector<std::string>& ports) {
  std::string text = Blanks() + "\n" + Stars() + "\n" + Blanks() + "\n" +
                     "[Info]---->: Current local COM devices are:\n";
  for (const std::string& port : ports) text += "   |_" + port + ". \n";
  text += Blanks() + "\n" + Stars() + "\n";
  return text;
}
inline std::string PlatformBlock(const std::string& platformLine) {
  return Blanks() + "\n" + Stars() + "\n" + Blanks() + "\n" +
         "[Info]---->: Prepare get current plat information...\n" + platformLine;
}

const std::vector<std::string> kQualcommPorts = {"USB Diagnostics Port [ttyUSB0] (COM1)",
                                                 "USB AT Port [ttyUSB2] (COM3)",
                                                 "USB Modem [ttyUSB3] (COM4)"};

// The blank, star and blank lines that stand between the console's blocks.
inline std::string Separator() { return Blanks() + "\n" + Stars() + "\n" + Blanks() + "\n"; }

// What a Qualcomm update run prints up to its own title line (a banner line as given).
inline std::string QualcommUpdateHead(const std::string& titleLine) {
  return ScanBlock(kQualcommPorts) + PlatformBlock("[Info]---->: Current plat is: QualComm! \n") + Separator() +
         Stars() + "\n" + titleLine;
}

}  // namespace console_e2e
