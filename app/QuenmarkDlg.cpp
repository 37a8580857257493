/*
 * Runs the host dialog. A non-blank command line takes the console road; a blank one takes the
 * windowed front end handed in through SetWindowedFrontEnd. The console road loads settings, posts
 * a hide and installs the stop-signal reports. ParseAndRun then settles help, exit, scan and
 * refusals before listing the module ports and detecting the platform, and RunUpdate checks the
 * inputs and starts the whole-package or FOTA workflow. At the end a WM_CLOSE is posted and
 * messages are pumped until HandleMessage sees it. The port watcher is started only for an update
 * and is stopped before DoModal returns.
 */
#include "app/QuenmarkDlg.h"

#include "app/CommandLine.h"
#include "app/ConsoleChecks.h"
#include "app/ConsoleText.h"
#include "app/ConsoleWorkflows.h"
#include "device/AnsiText.h"
#include "device/ComThreadProcess.h"
#include "device/Messages.h"
#include "device/PortDiscovery.h"
#include "device/SharedTypes.h"
#include "app/StartChecks.h"
#include "device/WorkflowRun.h"
#include "engine/InputFiles.h"
#include "platform/core/StopSignals.h"
#include "platform/core/Text.h"
#include "platform/devices/Devices.h"
#include "settings/ConfigUpdater.h"

#include <atomic>
#include <cstdio>

using qm::console::ConsoleMode;

namespace {

// Null until SetWindowedFrontEnd is called; while it stays null, DoModal refuses a blank command
// line.
WindowedFrontEnd g_windowedFrontEnd = nullptr;
// The log of the update that runs (None before it starts), for the stop signals' line.
std::atomic<LogTarget> g_runningLog{LogTarget::None};

// Flushes after each text so the step shows before the next, possibly long, step begins.
void Print(const std::string& text) {
  std::fputs(text.c_str(), stdout);
  std::fflush(stdout);
}

void RefuseUnreadDeviceList(const std::string& failure) {
  qm::console::PrintRefusal("[Error]---->: ", "cannot read the device list " + failure);
}

// True for an empty text or one made only of blanks, tabs and line ends, so a command line of a
// single blank argument still opens the window.
bool IsBlank(const std::wstring& text) {
  return text.find_first_not_of(L" \t\r\n") == std::wstring::npos;
}

}  // namespace

void SetWindowedFrontEnd(WindowedFrontEnd frontEnd) { g_windowedFrontEnd = frontEnd; }

// m_arguments is declared before m_strCmdLine, so it is moved in first and the join reads the
// moved-in vector.
CQuenmarkDlg::CQuenmarkDlg(std::vector<std::string> arguments)
    : m_arguments(std::move(arguments)), m_strCmdLine(qm::console::JoinArguments(m_arguments)) {}

// Stops the watcher, whose callback holds this dialog, on any path where DoModal did not already
// stop it.
CQuenmarkDlg::~CQuenmarkDlg() {
  if (m_portWatcher) m_portWatcher->Stop();
}

int CQuenmarkDlg::DoModal() {
  int status;
  // Any non-blank argument, even an unknown one, takes the console road; refusals are made there.
  if (!IsBlank(m_strCmdLine)) {
    status = RunConsoleMode();
    // RunConsoleMode has posted the hide and WM_CLOSE, so this pump ends once both are handled.
    PumpUntilClosed();
  } else if (g_windowedFrontEnd) {
    status = g_windowedFrontEnd(*this);
  } else {
    std::fputs("The window is not available yet in this build: start the program with options "
               "(for example -h) to use the console.\n", stderr);
    status = EXIT_REFUSED;
  }
  // Once the front end has returned, no further port arrivals are recorded; the destructor checks
  // the watcher again.
  if (m_portWatcher) m_portWatcher->Stop();
  return status;
}

// Starts at most one watcher; later calls keep the first. Its callback captures this, which is why
// the dialog stops the watcher before it goes.
void CQuenmarkDlg::WatchPortArrivals() {
  if (m_portWatcher) return;
  m_portWatcher = std::make_unique<qm::PortArrivalWatcher>(
      [this](const std::wstring& portName) { OnPortArrival(portName); });
}

// Only records the two flags that the pump and IsHidden/IsClosed read; every message returns 0.
LRESULT CQuenmarkDlg::HandleMessage(UINT msg, WPARAM, LPARAM) {
  if (msg == UM_HIDE_DIALOG) {
    m_bHidden = true;
  } else if (msg == WM_CLOSE) {
    m_bClosed = true;
  }
  return 0;
}

// The dialog's own loop after a console run: hide, then close. Serial chunks that
// arrived after the workflow stopped listening are freed on the way.
void CQuenmarkDlg::PumpUntilClosed() {
  auto freeLeftover = [](const MSG& msg) { FreeCommMessage(msg.message, msg.wParam, msg.lParam); };
  while (!m_bClosed) {
    // PumpPendingMessages reports how many messages it handled; when none were waiting, the loop
    // waits 10 ms between looks instead of spinning.
    if (PumpPendingMessages(freeLeftover) == 0) WaitMessageRealMs(10);
  }
}

void CQuenmarkDlg::OnPortArrival(const std::wstring& portName) {
  ComThread_Process::GetInstance()->AddArrivedPort(portName);
}

int CQuenmarkDlg::RunConsoleMode() {
  CConfigUpdater::GetInstance()->LoadSettings();
  // Posted, not sent, so the hide is handled by the pump after the run, ahead of the WM_CLOSE
  // posted later.
  PostMessage(this, UM_HIDE_DIALOG, 0, 0);
  // Progress lines show at once also when the output goes through a pipe.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  // The thread that receives the serial replies; it is handed to the workflow as
  // run.ownerThreadId.
  m_dwCmdLineThreadId = GetCurrentThreadId();
  // The first handler reports a stop that ended the run: it picks the text by whether outside
  // programs were ended, then adds each StopNote and StopWorkSaid line that is not empty. The
  // second handler says that a stop waits for the NV write-back. Neither lambda captures anything,
  // so both reach the log target through the atomic g_runningLog.
  qm::EndOnStopSignals(
      [](int signalNumber, bool programsEnded) {
        const ConsoleReporter report(g_runningLog.load());
        report.Say(programsEnded ? qm::console::StoppedBySignal : qm::console::StoppedBySignalNoProgram,
                   qm::StopSignalName(signalNumber));
        for (const std::string& left : {qm::StopNote(), qm::StopWorkSaid()})
          if (!left.empty()) report.Say(qm::console::StopLeaves, left);
      },
      [](int signalNumber) {
        ConsoleReporter(g_runningLog.load()).Say(qm::console::StopHeldForNvWriteBack, qm::StopSignalName(signalNumber));
      },
      EXIT_UPDATE_FAILED);
  int status = ParseAndRun(m_arguments);
  std::fflush(stdout);
  // Posted after the run, behind the hide, so PumpUntilClosed handles the hide first and then
  // ends.
  PostMessage(this, WM_CLOSE, 0, 0);
  return status;
}

// The order of the checks decides which request wins. A refused argument beats everything, then
// come help, exit, scan and a missing file. For example, "-e -h" prints the usage, "-h -x" is
// refused with status 2, and "-s -p=27" lists the ports and ignores the port. Only after these is
// the path checked, the watcher started and the platform read.
int CQuenmarkDlg::ParseAndRun(const std::vector<std::string>& arguments) {
  const qm::console::ConsoleOptions options = qm::console::ParseOptions(arguments);
  // Copied before any refusal so that RunUpdate and RefusedBeforeStart read the parsed values; the
  // mode stays "1" when -m was not given.
  m_strMode = options.mode;
  m_strFile = options.file;
  m_strPort = options.port;

  // An argument the tool cannot use is refused before anything is done.
  if (!options.refused.empty()) {
    qm::console::RefuseBeforeStart(options.refused);
    return EXIT_REFUSED;
  }
  if (options.help) {
    Print(qm::console::UsageText());
    return EXIT_DONE;
  }
  if (options.exit) return EXIT_DONE;
  if (options.scan) {
    ListModulePorts();
    // Scan succeeds only when the device list was read; an empty but readable list still gives
    // status 0.
    if (m_deviceListFailure.empty()) return EXIT_DONE;
    RefuseUnreadDeviceList(m_deviceListFailure);
    return EXIT_REFUSED;
  }
  // Without -f nothing else can run: even -p or -m on their own get the short help and status 2.
  if (!options.fileGiven) {
    Print(qm::console::ShortHelp());
    return EXIT_REFUSED;
  }
  // A path the tool could not name is refused before anything is looked at.
  if (const std::string fault = qm::PathTextFault(options.fileBytes, /*pathIsArgumentBytes=*/true); !fault.empty()) {
    qm::console::RefuseBeforeStart(fault);
    return EXIT_REFUSED;
  }

  WatchPortArrivals();
  ListModulePorts();
  Print(qm::console::Separator() + "[Info]---->: Prepare get current plat information...\n");

  int platform = PLAT_NONE;
  DetectPlatformOfDevicesCmdLine(&platform);
  if (platform == PLAT_QUALCOMM) {
    Print("[Info]---->: Current plat is: QualComm! \n");
  } else if (platform == PLAT_MTK) {
    Print("[Info]---->: Current plat is: MTK! \n");
  } else {
    qm::console::PrintRefusal("[Info]---->: ", "Please check module is or not!!!");
    if (!m_deviceListFailure.empty()) RefuseUnreadDeviceList(m_deviceListFailure);
    return EXIT_REFUSED;
  }
  return RunUpdate(platform);
}

// The mode comes from the leading number of -m, and CheckParams refuses a mode outside 1 to 3 or a
// file type that does not fit the platform. Qualcomm needs -p on both roads. SSCOM is looked for
// on every run and QPSTServer only on a Qualcomm whole-package run; both only warn.
int CQuenmarkDlg::RunUpdate(int platform) {
  Print(qm::console::Separator());
  const ConsoleMode mode = qm::console::ConsoleModeOf(m_strMode);
  if (qm::console::CheckParams(static_cast<int>(mode), m_strFile, platform) == -1) return EXIT_REFUSED;
  if (platform == PLAT_QUALCOMM && m_strPort.empty()) {
    Print(qm::console::Separator());
    qm::console::PrintRefusal("[Error]---->: ", "In Qualcomm plat, please enter the port number!!!");
    return EXIT_REFUSED;
  }
  qm::console::WarnIfProcessRunningCmdLine(qm::console::kToolSscom);
  if (platform == PLAT_QUALCOMM && mode != ConsoleMode::Fota) {
    qm::console::WarnIfProcessRunningCmdLine(qm::console::kToolQpstServer);
  }

  ComThread_Process* link = ComThread_Process::GetInstance();
  WorkflowRun run;
  run.ownerThreadId = m_dwCmdLineThreadId;
  if (mode == ConsoleMode::Fota) {
    // -p=36 and -p=COM36 both give 36.
    run.inputs.fotaComNumber = qm::console::PortNumberOf(m_strPort);
    // The FOTA path length is checked before the platform is.
    if (qm::SetFotaFilePath(&run.inputs, WideToAnsi(m_strFile)) == -1) {
      qm::console::PrintRefusal("[Error]---->: ", qm::kFotaPathTooLongText);
      return EXIT_REFUSED;
    }
    if (platform != PLAT_QUALCOMM) {
      qm::console::PrintRefusal("[Info]---->: ", "Foat update only use in Qualcomm platform!!!");
      return EXIT_REFUSED;
    }
    const std::wstring portName = FindPortName(m_strPort);
    if (RefusedBeforeStart(platform, /*fota=*/true, portName)) return EXIT_REFUSED;
    run.inputs.portType = PortTypeFromText(portName);
    run.inputs.platform = PLAT_QUALCOMM;
    // The console's FOTA run logs nothing: it prints its steps.
    run.report = std::make_shared<ConsoleReporter>(LogTarget::None);
    // Set right before the run, so a stop from here on is reported under the FOTA target, while
    // the run's own reporter logs nothing.
    g_runningLog = LogTarget::Fota;
    bool done = qm::console::RunFotaUpdate(link, run);
    // A false result becomes status 1, which scripts can tell apart from a refusal's 2.
    return done ? EXIT_DONE : EXIT_UPDATE_FAILED;
  }

  const std::wstring portName = FindPortName(m_strPort);
  if (RefusedBeforeStart(platform, /*fota=*/false, portName)) return EXIT_REFUSED;
  // Only -m=2 erases all; -m=1 leaves it off.
  run.inputs.eraseAll = mode == ConsoleMode::WholePackageEraseAll;
  run.inputs.backupNv = true;
  run.inputs.portType = PortTypeFromText(portName);
  run.inputs.portName = portName;
  run.inputs.fwFile = m_strFile;
  run.inputs.platform = platform;
  run.report = std::make_shared<ConsoleReporter>(LogTarget::WholePackage);
  // Set just before the run, so a stop that comes during the checks above reports with no log
  // target.
  g_runningLog = LogTarget::WholePackage;
  bool done = qm::console::RunWholePackageUpdate(link, run);
  return done ? EXIT_DONE : EXIT_UPDATE_FAILED;
}

// Three checks, in order: a -p that names no listed port on Qualcomm, then a Qualcomm programmer
// path with no '/', then the files the road reads, checked through FirstInputFault. For example,
// -f=prog_firehose_nand.elf is refused with the hint -f=./prog_firehose_nand.elf.
bool CQuenmarkDlg::RefusedBeforeStart(int platform, bool fota, const std::wstring& portName) {
  // Only the Qualcomm roads use the port; the MediaTek download finds its module itself.
  if (platform == PLAT_QUALCOMM && !m_strPort.empty() && portName.empty()) {
    qm::console::RefuseBeforeStart("-p=" + WideToAnsi(m_strPort) + " names no listed module port");
    return true;
  }
  // The Firehose sequence looks for the partition lists in the programmer's folder.
  if (platform == PLAT_QUALCOMM && !fota && m_strFile.find(L'/') == std::wstring::npos) {
    qm::console::RefuseBeforeStart("the programmer is given without a folder; give its path, e.g. -f=./" +
                                   WideToAnsi(m_strFile));
    return true;
  }
  // Re-read from m_strMode, and never set on the FOTA road.
  const bool eraseAll = !fota && qm::console::ConsoleModeOf(m_strMode) == ConsoleMode::WholePackageEraseAll;
  // A console whole-package run always backs up the NV partitions.
  qm::RunInputs inputs = qm::GatherRunInputs(platform, fota, portName, m_strFile, eraseAll, /*backupNv=*/true);
  // The path is treated as the argument's bytes, as the path check in ParseAndRun also does.
  inputs.pathIsArgumentBytes = true;
  const std::string fault = qm::FirstInputFault(inputs);
  if (fault.empty()) {
    // Warnings are given only when no fault refuses the run, and only on the whole-package road.
    if (!fota) qm::SayInputWarnings(ConsoleReporter(LogTarget::WholePackage), inputs);
    return false;
  }
  qm::console::RefuseBeforeStart(fault);
  return true;
}

void CQuenmarkDlg::ListModulePorts() {
  Print(qm::console::Separator() + "[Info]---->: Current local COM devices are:\n");
  // Cleared first so that it reports on this read alone.
  m_deviceListFailure.clear();
  m_astrPorts = ModulePortEntries(kConsolePortList, &m_deviceListFailure);
  std::string listed;  // printed at once: one write for the whole list
  // Each entry prints as "   |_<entry>. "; an empty list prints only the rules.
  for (const std::wstring& entry : m_astrPorts) listed += "   |_" + WideToAnsi(entry) + ". \n";
  if (!listed.empty()) Print(listed);
  Print(qm::console::ClosingRule());
}

std::wstring CQuenmarkDlg::FindPortName(const std::wstring& text) const {
  // An empty -p falls back to the first listed port, or "" when no port is listed.
  if (text.empty()) return m_astrPorts.empty() ? std::wstring() : m_astrPorts.front();
  // The COM number must match exactly: -p=27 is COM27, never COM127.
  const int wanted = qm::console::PortNumberOf(text);
  for (const std::wstring& entry : m_astrPorts) {
    // A number of 0 or less matches no entry; the first listed match wins.
    if (wanted > 0 && ComNumberFromName(entry) == wanted) return entry;
  }
  return std::wstring();
}
