// Shared by the manual NV end-to-end tests: runs modes 3, 4 and 5 against modsim and the
// stand-in loaders through StartWorkflow and a recording window, in a temporary working
// folder (the generated lists, the dumps under ZVAK and the log land there).
#pragma once
#include "engine/EngineWorkflows.h"
#include "engine/ManualNv.h"
#include "platform/diag/DiagFrames.h"
#include "tests/support/WorkflowRuns.h"
#include "tests/e2e/wholepackage_e2e.h"

#include <fcntl.h>
#include <utility>

namespace manualnv_e2e {

using wholepackage_e2e::Has;
using wholepackage_e2e::kAtPort;
using wholepackage_e2e::kDiagPort;
using wholepackage_e2e::kQdlPort;
using wholepackage_e2e::ReadBytes;
namespace fs = std::filesystem;

const std::string kModemPort = "USB Modem [ttyUSB3] (COM4)";
// Slow enough that a loaded machine still brings the module up within the 30 s (clock)
// that the workflows wait for the QDLoader port.
constexpr double kClockSpeed = 20;

inline std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// True when the parts occur in this order.
inline bool InOrder(const std::string& text, const std::vector<std::string>& parts) {
  std::size_t at = 0;
  for (const std::string& part : parts) {
    at = text.find(part, at);
    if (at == std::string::npos) return false;
    at += part.size();
  }
  return true;
}

// Waits (real time) until the journal holds `part` `times` times.
inline bool WaitForCount(const Modsim& sim, const std::string& part, std::size_t times, int realMs = 20000) {
  for (int waited = 0; waited < realMs; waited += 20) {
    if (Count(sim.Journal(), part) >= times) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

// Writes the DIAG download-switch frame to the module's Diagnostics port and waits
// until the module is in download mode.
inline bool EnterDownloadMode(const Modsim& sim) {
  const int fd = ::open((sim.Root() + "dev/ttyUSB0").c_str(), O_RDWR | O_NOCTTY);
  if (fd < 0) return false;
  const qm::diag::Bytes frame = qm::diag::EncodeFrame(qm::diag::DownloadSwitchPacket());
  const bool written = ::write(fd, frame.data(), frame.size()) == static_cast<ssize_t>(frame.size());
  ::close(fd);
  return written && sim.WaitForJournal("ports up: download mode");
}

struct Outcome {
  std::vector<std::string> status;
  std::vector<std::string> output;  // the lines of the output view
  std::vector<std::pair<WPARAM, LPARAM>> failedRetry;
  int childStarted = 0;
  bool slotCleared = false;

  bool Said(const std::string& text) const {
    for (const auto& t : status)
      if (t == text) return true;
    return false;
  }
};

inline Outcome Gather(const qm::RecordingWindow& window) {
  window.WaitFor(0xFFFF, 1, 200);  // let the window take the last posts
  Outcome out;
  for (const auto& r : window.Records()) {
    if (r.message == UM_STATUS_TEXT) out.status.push_back(r.text);
    if (r.message == UM_TOOL_OUTPUT) out.output.push_back(r.text);
    if (r.message == UM_UPDATE_FAILED_RETRY) out.failedRetry.emplace_back(r.wParam, r.lParam);
    if (r.message == UM_CHILD_STARTED) ++out.childStarted;
  }
  return out;
}

// The whole-package fixture (temporary working folder, firmware copy, settings, the
// loaders beside the executable) with the manual modes registered and a scripted answer.
class ManualNvE2e : public wholepackage_e2e::WholePackageE2e {
protected:
  void SetUp() override {
    WholePackageE2e::SetUp();
    RegisterEngineWorkflows();
    qm::SetMessageBoxHandler([this](HWND, const std::wstring& text, const std::wstring&, UINT) {
      boxes.push_back(WideToAnsi(text));
      return boxAnswer;
    });
  }

  // The inputs of a manual run as the main window gathers them.
  static RunInputs ManualInputs(const std::string& port, const std::string& firmware, const std::string& nvFile) {
    RunInputs inputs;
    inputs.portName = AnsiToWide(port);
    inputs.fwFile = AnsiToWide(firmware);
    inputs.nvFile = AnsiToWide(nvFile);
    inputs.platform = PLAT_QUALCOMM;
    return inputs;
  }
  // Starts `mode` for `target` as the main window does; true when the run started.
  bool Begin(int mode, const std::string& port, const std::string& firmware, const std::string& nvFile,
             const qm::RecordingWindow& target) {
    return link->StartWorkflow(
        qmtest::WindowRun(ManualInputs(port, firmware, nvFile), target.Handle(), LogTarget::WholePackage), mode);
  }
  // Waits (real time) for the end of the run of `mode`.
  bool WaitForEnd(int mode, int realSeconds = 120) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(realSeconds);
    while (link->IsBusy(mode) && std::chrono::steady_clock::now() < end)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return !link->IsBusy(mode);
  }
  Outcome RunMode(int mode, const std::string& port, const std::string& nvFile = "") {
    window.Clear();
    EXPECT_TRUE(Begin(mode, port, Programmer(), nvFile, window)) << "mode " << mode << " did not start";
    const bool ended = WaitForEnd(mode);
    EXPECT_TRUE(ended) << "mode " << mode << " did not end";
    Outcome out = Gather(window);
    const ThreadSlot& slot = link->Slot(mode);
    out.slotCleared = ended && slot.threadId == 0 && slot.hThread == 0;
    return out;
  }

  // Runs `mode` on this thread as its worker would, from the QDLoader port, the stand-in
  // loaders playing `loaderFault` when one is given; the run's code.
  int RunHere(int mode, const std::string& nvFile, const char* loaderFault = nullptr) {
    window.Clear();
    link->Slot(mode) = ThreadSlot{GetCurrentThreadId(), 1};
    WorkflowRun run = qmtest::WindowRun(ManualInputs(kQdlPort, Programmer(), nvFile), window.Handle(),
                                        LogTarget::WholePackage);
    run.ownerThreadId = GetCurrentThreadId();
    if (loaderFault) ::setenv("QUENMARK_LOADER_FAULT", loaderFault, 1);
    const int result = RunManualWorkflow(link, mode, run);
    if (loaderFault) ::unsetenv("QUENMARK_LOADER_FAULT");
    return result;
  }

  // The dumps that the read list names, with their partition labels.
  std::vector<std::pair<std::string, std::string>> DumpsOfReadList() const {
    std::vector<std::pair<std::string, std::string>> dumps;
    const std::string xml = ReadBytes(Work("Zorvane_NVBak_Read.xml"));
    auto attribute = [&xml](std::size_t from, const std::string& name) {
      std::size_t at = xml.find(" " + name + "=\"", from);
      if (at == std::string::npos) return std::string();
      at += name.size() + 3;
      return xml.substr(at, xml.find('"', at) - at);
    };
    for (std::size_t row = xml.find("<read "); row != std::string::npos; row = xml.find("<read ", row + 1))
      dumps.emplace_back(attribute(row, "filename"), attribute(row, "label"));
    return dumps;
  }

  // A manual backup through the Diagnostics port, to the module's return: the dump it
  // made of efs2, in the working folder ("" when the backup failed or made none).
  std::string BackUpEfs2(const Modsim& sim) {
    const Outcome out = RunMode(MODE_NV_BACKUP, kDiagPort);
    if (out.status.empty() || out.status.back() != "Manual backup NV success!!!") return "";
    if (!WaitForCount(sim, "ports up: normal mode", 2)) return "";
    for (const auto& [file, label] : DumpsOfReadList())
      if (label == "efs2") return Work(file);
    return "";
  }

  int boxAnswer = IDYES;
};

}  // namespace manualnv_e2e
