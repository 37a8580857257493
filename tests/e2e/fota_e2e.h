// Shared by the FOTA end-to-end tests: runs the FOTA workflow against modsim (GUI form
// through StartWorkflow and a recording window, console form on the test thread), or its
// transfer alone, and gathers what it reported.
#pragma once
#include "app/StartChecks.h"
#include "device/AnsiText.h"
#include "device/ComThreadProcess.h"
#include "device/Messages.h"
#include "device/Reporter.h"
#include "device/SharedTypes.h"
#include "device/WorkflowRun.h"
#include "tests/support/WorkflowRuns.h"
#include "engine/FotaProtocol.h"
#include "engine/FotaTransfer.h"
#include "engine/FotaWorkflow.h"
#include "platform/core/Clock.h"
#include "platform/core/Dialogs.h"
#include "platform/core/Threads.h"
#include "platform/core/Window.h"
#include "settings/ConfigUpdater.h"
#include "tests/e2e/support/HostArrivals.h"
#include "tests/e2e/support/Modsim.h"
#include "tests/support/TempDir.h"
#include "tests/support/WorkflowMessageText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fota_e2e {

constexpr int kAtPortCom = 3;
constexpr double kClockSpeed = 10;  // reply windows stay long enough on a busy machine
const std::string kVersionBefore = "QM100_FW_V01.00.00";
const std::string kVersionAfter = "QM100_FW_V02.00.00";

inline std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

inline std::string RandomPackage(std::size_t size, unsigned seed) {
  std::mt19937 rng(seed);
  std::string data(size, '\0');
  for (auto& c : data) c = static_cast<char>(rng() & 0xFF);
  return data;
}

inline int Count(const std::string& text, const std::string& part) {
  int n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// The progress the transfer must post for a package of `packets` packets: after each
// packet, then after the MD5 check.
inline std::vector<int> TransferProgress(int packets) {
  std::vector<int> progress;
  for (int i = 1; i <= packets; ++i) progress.push_back(i * 80 / packets);
  int last = progress.empty() ? 0 : progress.back();
  progress.push_back(last + 1);
  return progress;
}

// The progress the workflow must post: the transfer's, then after the delta start, then 100.
inline std::vector<int> ExpectedProgress(int packets) {
  std::vector<int> progress = TransferProgress(packets);
  progress.push_back(progress.back() + 1);
  progress.push_back(100);
  return progress;
}

struct Outcome {
  std::vector<std::string> statusTexts;
  std::vector<int> progress;
  int succeeded = 0;
  int failed = 0;
  bool slotCleared = false;

  bool Said(const std::string& text) const {
    for (const auto& t : statusTexts)
      if (t == text) return true;
    return false;
  }
  // Index of the first status text equal to `text`, or -1.
  int IndexOf(const std::string& text) const {
    for (std::size_t i = 0; i < statusTexts.size(); ++i)
      if (statusTexts[i] == text) return static_cast<int>(i);
    return -1;
  }
};

class FotaE2e : public ::testing::Test {
protected:
  void SetUp() override {
    ComThread_Process::RegisterWorkflow(MODE_FOAT, &FoatUpdate);
    LoadSettings(Modsim::BinDir() + "ATSettings.ini");
    qm::SetMessageBoxHandler([](HWND, const std::wstring&, const std::wstring&, UINT) { return IDOK; });
    m_dir = qmtest::MakeTempDir("qm-fota-e2e");
    std::filesystem::create_directories(m_dir);
  }
  void TearDown() override {
    arrivals.Stop();
    link->m_Port.ClosePort();
    qm::SetMessageBoxHandler({});
    std::filesystem::remove_all(m_dir);
  }

  // Port arrivals under the device root of the modsim now running.
  void WatchArrivals() { arrivals.Start(); }

  void LoadSettings(const std::string& path) { CConfigUpdater::GetInstance()->Load(AnsiToWide(path)); }

  // A copy of the example settings whose module name selects the "575" variant.
  std::string Settings575() {
    std::string text = ReadFileBytes(Modsim::BinDir() + "ATSettings.ini");
    std::size_t at = text.find("MODULE=Common");
    text.replace(at, std::string("MODULE=Common").size(), "MODULE=ZX575LT");
    std::string path = (m_dir / "ATSettings575.ini").string();
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }

  std::string WritePackage(const std::string& bytes, const std::string& name = "update_diff.zip") {
    std::string path = (m_dir / name).string();
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  // The module applies the package for longer than the host's restart countdown, as a
  // real one does, so its ports are seen vanishing; shorter than modsim's own default,
  // which one test keeps, to spare real time.
  static std::vector<std::string> ModsimArgs(std::vector<std::string> extra,
                                             const std::string& newVersion = kVersionAfter) {
    std::vector<std::string> args = {"--version", kVersionBefore, "--new-version", newVersion, "--reboot-ms", "10000"};
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
  }

  // The inputs of a FOTA run of `package` through the AT port COM<com>.
  static RunInputs FotaInputs(const std::string& package, int com = kAtPortCom) {
    RunInputs inputs;
    inputs.fotaComNumber = com;
    EXPECT_EQ(qm::SetFotaFilePath(&inputs, package), 1);
    inputs.portType = PORT_TYPE_AT;
    inputs.platform = PLAT_QUALCOMM;
    return inputs;
  }

  // The GUI form: started as mode 2 for a recording window, run to its end.
  Outcome RunGui(const std::string& package, int com = kAtPortCom) {
    window.Clear();
    WatchArrivals();
    EXPECT_TRUE(link->StartWorkflow(qmtest::WindowRun(FotaInputs(package, com), window.Handle(), LogTarget::Fota),
                                    MODE_FOAT))
        << "the run did not start";
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(180);
    while (link->IsBusy(MODE_FOAT) && std::chrono::steady_clock::now() < end)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // The watcher reads the device root from the environment, which the next modsim sets.
    arrivals.Stop();
    // The result is posted just before the slot is cleared: let the window take it.
    for (int i = 0; i < 100 && window.RecordsOf(UM_UPDATE_SUCCEEDED).empty() &&
                    window.RecordsOf(UM_UPDATE_FAILED).empty(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    Outcome out;
    out.slotCleared = !link->IsBusy(MODE_FOAT) && link->Slot(MODE_FOAT).threadId == 0;
    for (const auto& r : window.Records()) {
      if (r.message == UM_STATUS_TEXT) out.statusTexts.push_back(r.text);
      if (r.message == UM_PROGRESS) out.progress.push_back(static_cast<int>(r.wParam));
      if (r.message == UM_UPDATE_SUCCEEDED) ++out.succeeded;
      if (r.message == UM_UPDATE_FAILED) ++out.failed;
    }
    return out;
  }

  // The transfer alone, as the GUI run makes it, on the AT port opened by the test
  // thread: true when the module accepted the MD5 check; `progress` gets what was posted.
  bool RunTransfer(const std::string& package, std::vector<int>* progress) {
    window.Clear();
    FotaFileFacts facts;
    EXPECT_EQ(Get_File_Info(WindowReporter(window.Handle(), LogTarget::Fota), package.c_str(), &facts), 0);
    DWORD self = GetCurrentThreadId();
    if (OpenPort(kAtPortCom, &self, &link->m_Port) != 1) {
      ADD_FAILURE() << "the AT port did not open";
      return false;
    }
    const WindowReporter report(window.Handle(), LogTarget::Fota);
    std::FILE* file = std::fopen(package.c_str(), "rb");
    int lastProgress = 0;
    const bool accepted = SendFotaPackage(link, report, file, facts, &lastProgress);
    if (file) std::fclose(file);
    link->m_Port.ClosePort();
    PumpPendingMessages([](const MSG& msg) { FreeCommMessage(msg.message, msg.wParam, msg.lParam); });
    // The window takes the posts on its own thread: the last one may still be on its way.
    window.WaitUntil([&](const std::vector<qm::RecordingWindow::Record>& records) {
      for (const auto& r : records)
        if (r.message == UM_PROGRESS && static_cast<int>(r.wParam) == lastProgress) return true;
      return false;
    });
    progress->clear();
    for (const auto& r : window.RecordsOf(UM_PROGRESS)) progress->push_back(static_cast<int>(r.wParam));
    return accepted;
  }

  ComThread_Process* link = ComThread_Process::GetInstance();
  qm::RecordingWindow window{&WorkflowMessageText};
  HostArrivals arrivals;
  std::filesystem::path m_dir;
};

}  // namespace fota_e2e
