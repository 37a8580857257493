// Shared by the whole-package end-to-end tests: runs the whole-package update against
// modsim and the stand-in loaders (windowed form through StartWorkflow and a recording
// window, console form on the test thread) and gathers what it reported.
#pragma once
#include "device/AnsiText.h"
#include "device/ComThreadProcess.h"
#include "device/SharedTypes.h"
#include "device/WorkflowRun.h"
#include "engine/WholePackage.h"
#include "platform/core/Dialogs.h"
#include "platform/core/Paths.h"
#include "platform/core/Threads.h"
#include "platform/core/Window.h"
#include "settings/ConfigUpdater.h"
#include "tests/e2e/support/Modsim.h"
#include "tests/support/FileTimes.h"
#include "tests/support/TempDir.h"
#include "tests/support/WorkflowRuns.h"
#include "tests/support/WorkflowMessageText.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace wholepackage_e2e {

namespace fs = std::filesystem;

// Pauses run far faster. The shortest reply window the checks depend on (the serial
// number's, 800 ms) is then 80 ms of real time: at 20 a busy machine running two suites
// at once missed it, and the dumps were named after the time instead.
constexpr double kClockSpeed = 10;
const std::string kAtPort = "USB AT Port [ttyUSB2] (COM3)";
const std::string kDiagPort = "USB Diagnostics Port [ttyUSB0] (COM1)";
const std::string kQdlPort = "QDLoader 9008 [ttyUSB0] (COM1)";
const std::string kSn = "8640";

inline std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The kept names carry the earlier file's time: a fixed one.
inline void DateTheFile(const std::string& path) { ASSERT_TRUE(qmtest::DateTheFile(path)) << path; }

inline bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

struct Outcome {
  std::vector<std::string> status;
  std::vector<std::string> toolOutput;
  std::vector<int> progress;
  std::vector<WPARAM> succeededReboot;  // wParam of each UM_UPDATE_SUCCEEDED_REBOOT
  std::vector<LPARAM> failedRetry;      // lParam of each UM_UPDATE_FAILED_RETRY
  int childStarted = 0;
  int childEnded = 0;
  bool slotCleared = false;

  bool Said(const std::string& text) const {
    for (const auto& t : status)
      if (t == text) return true;
    return false;
  }
};

class WholePackageE2e : public ::testing::Test {
protected:
  void SetUp() override {
    ComThread_Process::RegisterWorkflow(MODE_WHOLE_PACKAGE, &WholePackageUpdate);
    // No test name in the path: a loader's output that names it must not read as a failure.
    m_dir = qmtest::MakeTempDir("qm-wp-e2e");
    fs::create_directories(m_dir / "work");
    fs::copy(std::string(std::getenv("QM_SOURCE_DIR")) + "/tests/fixtures/firmware", m_dir / "fw",
             fs::copy_options::recursive);
    m_oldDir = fs::current_path();
    fs::current_path(m_dir / "work");  // generated XML files, dumps, backups and the log land here
    qm::SetExecutableDirForTests(Modsim::BinDir());
    UseSettings({});
    choices = RunInputs{};
    choices.portType = PORT_TYPE_AT;
    qm::SetMessageBoxHandler([this](HWND, const std::wstring& text, const std::wstring&, UINT) {
      boxes.push_back(WideToAnsi(text));
      return IDOK;
    });
  }
  void TearDown() override {
    link->m_Port.ClosePort();
    qm::SetMessageBoxHandler({});
    qm::SetExecutableDirForTests("");
    fs::current_path(m_oldDir);
    fs::remove_all(m_dir);
  }

  // The example settings with some lines replaced ("KEY=value" each).
  void UseSettings(const std::vector<std::string>& changes) {
    std::string text = ReadBytes(Modsim::BinDir() + "ATSettings.ini");
    for (const std::string& change : changes) {
      std::string key = change.substr(0, change.find('=') + 1);
      std::size_t at = text.find("\n" + key);
      ASSERT_NE(at, std::string::npos) << key;
      std::size_t end = text.find('\n', at + 1);
      text.replace(at + 1, end - at - 1, change);
    }
    std::string path = (m_dir / "ATSettings.ini").string();
    std::ofstream(path, std::ios::binary) << text;
    CConfigUpdater::GetInstance()->Load(AnsiToWide(path));
  }

  std::string Programmer() const { return (m_dir / "fw/prog_firehose_nand.mbn").string(); }
  std::string FlashXml() const { return (m_dir / "fw/mtk/flash.xml").string(); }
  std::string Work(const std::string& name) const { return (m_dir / "work" / name).string(); }

  static std::vector<std::string> ModsimArgs(std::vector<std::string> extra) {
    std::vector<std::string> args = {"--sn", kSn, "--imei", "866000111222333", "--reboot-ms", "1500"};
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
  }

  // The inputs of a run of `firmware` through `portName` with the test's choices.
  RunInputs InputsOf(const std::string& portName, const std::string& firmware, int platform) const {
    RunInputs inputs = choices;
    inputs.portName = AnsiToWide(portName);
    inputs.fwFile = AnsiToWide(firmware);
    inputs.platform = platform;
    return inputs;
  }

  // The windowed form: started as mode 1 for the recording window, run to its end.
  Outcome RunGui(const std::string& portName, const std::string& firmware, int platform = PLAT_QUALCOMM) {
    StartGui(portName, firmware, platform);
    return FinishGui();
  }
  void StartGui(const std::string& portName, const std::string& firmware, int platform = PLAT_QUALCOMM) {
    window.Clear();
    EXPECT_TRUE(link->StartWorkflow(
        qmtest::WindowRun(InputsOf(portName, firmware, platform), window.Handle(), LogTarget::WholePackage),
        MODE_WHOLE_PACKAGE))
        << "the run did not start";
  }
  Outcome FinishGui() {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(240);
    while (link->IsBusy(MODE_WHOLE_PACKAGE) && std::chrono::steady_clock::now() < end)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    window.WaitFor(0xFFFF, 1, 300);  // let the window take the last posts
    Outcome out;
    out.slotCleared = !link->IsBusy(MODE_WHOLE_PACKAGE) && link->Slot(MODE_WHOLE_PACKAGE).threadId == 0;
    for (const auto& r : window.Records()) {
      if (r.message == UM_STATUS_TEXT) out.status.push_back(r.text);
      if (r.message == UM_TOOL_OUTPUT) out.toolOutput.push_back(r.text);
      if (r.message == UM_PROGRESS) out.progress.push_back(static_cast<int>(r.wParam));
      if (r.message == UM_UPDATE_SUCCEEDED_REBOOT) out.succeededReboot.push_back(r.wParam);
      if (r.message == UM_UPDATE_FAILED_RETRY) out.failedRetry.push_back(r.lParam);
      if (r.message == UM_CHILD_STARTED) ++out.childStarted;
      if (r.message == UM_CHILD_ENDED) ++out.childEnded;
    }
    return out;
  }

  // Puts a module in normal mode into its download mode over its AT port.
  void SwitchToDownloadMode(const Modsim& sim) {
    DWORD self = GetCurrentThreadId();
    ASSERT_EQ(OpenPort(3, &self, &link->m_Port), 1);
    std::string command = "AT+QSYSCMD=\"sys_reboot edl\"\r\n";
    char* buffer = new char[command.size() + 1]();
    command.copy(buffer, command.size());
    link->SendExpect(ConsoleReporter(LogTarget::None), &link->m_Port, 15000, buffer, static_cast<int>(command.size()), nullptr);
    link->m_Port.ClosePort();
    PumpPendingMessages([](const MSG& msg) { FreeCommMessage(msg.message, msg.wParam, msg.lParam); });
    ASSERT_TRUE(sim.WaitForJournal("ports up: download mode")) << sim.Journal();
  }

  // The console form on this thread; returns its result and what it printed.
  int RunConsole(const std::string& portName, const std::string& firmware, std::string* printed,
                 int platform = PLAT_QUALCOMM) {
    testing::internal::CaptureStdout();
    int result = WholePackageUpdateForCmdLine(
        link, qmtest::ConsoleRun(InputsOf(portName, firmware, platform), LogTarget::WholePackage));
    *printed = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(link->IsBusy(MODE_WHOLE_PACKAGE));
    return result;
  }

  std::string Partition(const Modsim& sim, const std::string& label) const {
    return ReadBytes(sim.StateDir() + "partitions/" + label + ".bin");
  }
  std::string NvItemBytes(const Modsim& sim, int id) const {
    return ReadBytes(sim.StateDir() + "nv/" + std::to_string(id) + ".bin");
  }

  ComThread_Process* link = ComThread_Process::GetInstance();
  RunInputs choices;  // the front end's choices for the test's runs (port type, erase-all, NV backup)
  qm::RecordingWindow window{&WorkflowMessageText};
  std::vector<std::string> boxes;
  fs::path m_dir, m_oldDir;
};

}  // namespace wholepackage_e2e
