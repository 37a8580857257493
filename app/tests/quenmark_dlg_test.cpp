/*
 * Tests the dialog's console side. It covers port lookup by COM number, the status and output of
 * ParseAndRun for help, exit, scan, refusals and updates, and the port watcher an update starts.
 * It also covers DoModal's refusals and DoModal's console run, and how announced ports are
 * recorded. EmptyDeviceRoot points QUENMARK_DEVICE_ROOT at a temporary tree, so scans find no
 * module. The arrived-port list belongs to the ComThread_Process singleton and is shared by every
 * test, so each test that reads it clears it before and after.
 */
#include "app/QuenmarkDlg.h"

#include "app/ConsoleText.h"
#include "app/WindowModule.h"
#include "device/ComThreadProcess.h"
#include "platform/core/Dialogs.h"
#include "platform/core/Paths.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>
#include <unistd.h>

namespace {

// A device root with an empty device list, so that no module is found.
class EmptyDeviceRoot {
public:
  // Both directories exist but are empty, so a scan reads an empty list instead of failing as a
  // missing root does.
  EmptyDeviceRoot() {
    m_dir = qmtest::MakeTempDir("qm_dlg_root");
    std::filesystem::create_directories(m_dir / "dev");
    std::filesystem::create_directories(m_dir / "sys/bus/usb/devices");
    setenv("QUENMARK_DEVICE_ROOT", m_dir.c_str(), 1);
  }
  // The variable is process-wide, so it is unset before the tree is removed, leaving no stale root
  // for later tests.
  ~EmptyDeviceRoot() {
    unsetenv("QUENMARK_DEVICE_ROOT");
    std::filesystem::remove_all(m_dir);
  }

private:
  std::filesystem::path m_dir;
};

struct ConsoleRun {
  int status;
  std::string printed;
};

// The dialog is built from the same arguments it then runs, and only the run's output is captured.
ConsoleRun ParseAndRun(const std::vector<std::string>& args) {
  CQuenmarkDlg dialog(args);
  testing::internal::CaptureStdout();
  int status = dialog.ParseAndRun(args);
  return {status, testing::internal::GetCapturedStdout()};
}

}  // namespace

TEST(FindPortName, MatchesTheComNumberExactly) {
  CQuenmarkDlg dialog({"-s"});
  dialog.m_astrPorts = {L"USB AT Port [ttyUSB126] (COM127)", L"USB Modem [ttyUSB26] (COM27)",
                        L"USB AT Port [ttyUSB26] (COM27)"};
  // Two entries carry COM27; the first in list order, the modem, is returned.
  EXPECT_EQ(dialog.FindPortName(L"27"), L"USB Modem [ttyUSB26] (COM27)");
  EXPECT_EQ(dialog.FindPortName(L"127"), L"USB AT Port [ttyUSB126] (COM127)");
  // A trailing blank still reads as 27.
  EXPECT_EQ(dialog.FindPortName(L"27 "), L"USB Modem [ttyUSB26] (COM27)");
  // The number is compared whole, so "2" matches neither COM27 nor COM127.
  EXPECT_EQ(dialog.FindPortName(L"2"), L"");
  // A port named as the list names it.
  EXPECT_EQ(dialog.FindPortName(L"COM27"), L"USB Modem [ttyUSB26] (COM27)");
  EXPECT_EQ(dialog.FindPortName(L"COM127"), L"USB AT Port [ttyUSB126] (COM127)");
  EXPECT_EQ(dialog.FindPortName(L"COM2"), L"");
  // A ttyUSB name is not looked up.
  EXPECT_EQ(dialog.FindPortName(L"ttyUSB26"), L"");
  // No port option: the first listed port.
  EXPECT_EQ(dialog.FindPortName(L""), L"USB AT Port [ttyUSB126] (COM127)");
  dialog.m_astrPorts.clear();
  EXPECT_EQ(dialog.FindPortName(L""), L"");
}

TEST(ParseAndRun, DoesOneThingAndTellsByItsStatus) {
  EmptyDeviceRoot root;
  // Every box is answered at once so no run waits; the handler is reset after the cases.
  qm::SetMessageBoxHandler([](HWND, const std::wstring&, const std::wstring&, UINT) { return IDOK; });
  // A scan prints the separator and this heading, then the ports (none here), then the closing
  // rule.
  const std::string scanHead = qm::console::Separator() + "[Info]---->: Current local COM devices are:\n";
  const std::string unreadList = "cannot read the device list /nonexistent/sys/bus/usb/devices: No such file or directory";
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string printed;
    const char* deviceRoot = nullptr;  // nullptr: the empty device list
  };
  // Help beats scan and file and prints only the usage text. Exit beats scan and prints nothing.
  // Port and mode without a file print the short help and are refused.
  const Case cases[] = {
      {{"-h", "-s", "-f=/fw/prog.mbn"}, EXIT_DONE, qm::console::UsageText()},
      {{"--help"}, EXIT_DONE, qm::console::UsageText()},
      {{"-e", "-s"}, EXIT_DONE, ""},
      {{"-s"}, EXIT_DONE, scanHead + qm::console::ClosingRule()},
      {{"-s"}, EXIT_REFUSED, scanHead + qm::console::ClosingRule() + "[Error]---->: " + unreadList + " \n", "/nonexistent/"},
      // An argument the tool cannot use is refused before help, exit or scan.
      {{"-erase"}, EXIT_REFUSED,
       "[Error]---->: Unknown option \"-erase\" (the options are -h, -e, -s, -p=N, -m=N and -f=FILE)!!! \n"},
      {{"-s", "--verbose"}, EXIT_REFUSED,
       "[Error]---->: Unknown option \"--verbose\" (the options are -h, -e, -s, -p=N, -m=N and -f=FILE)!!! \n"},
      {{"-p=3", "-m=1"}, EXIT_REFUSED, qm::console::ShortHelp()},
      // A path holding "-e" is a file: the run goes on and finds no module.
      {{"-f=/data/fw-eu/prog_firehose_nand.mbn", "-p=5"}, EXIT_REFUSED,
       scanHead + qm::console::ClosingRule() + qm::console::Separator() +
           "[Info]---->: Prepare get current plat information...\n"
           "[Info]---->: Please check module is or not!!! \n"},
  };
  // Keeps the empty root so cases after the "/nonexistent/" one return to it.
  const std::string emptyRoot = std::getenv("QUENMARK_DEVICE_ROOT");
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
    setenv("QUENMARK_DEVICE_ROOT", c.deviceRoot ? c.deviceRoot : emptyRoot.c_str(), 1);
    ConsoleRun run = ParseAndRun(c.args);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.printed, c.printed);
  }
  qm::SetMessageBoxHandler({});
}

// The reboot waits of an update need the ports that arrive; the watcher starts with the
// update (the port list alone starts none).
TEST(ParseAndRun, AnUpdateRecordsThePortsThatArriveFromItsStart) {
  EmptyDeviceRoot root;
  ComThread_Process* link = ComThread_Process::GetInstance();
  link->m_arrivedPorts.Clear();
  CQuenmarkDlg dialog({});
  testing::internal::CaptureStdout();
  // The update is refused for lack of a module, but its port watcher has already started.
  EXPECT_EQ(dialog.ParseAndRun({"-f=/fw/prog_firehose_nand.mbn", "-p=3"}), EXIT_REFUSED);  // no module here
  testing::internal::GetCapturedStdout();
  // A new tty node appears, and ttyUSB6 is reported as COM7, as ttyUSB26 is listed as COM27.
  std::ofstream(std::string(std::getenv("QUENMARK_DEVICE_ROOT")) + "/dev/ttyUSB6") << "";
  std::list<PortArrival> arrivals;
  // Polls up to 5000 times at 1 ms, about five seconds, stopping at the first arrival.
  for (int i = 0; i < 5000 && arrivals.empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    link->m_arrivedPorts.CopyTo(arrivals);
  }
  ASSERT_EQ(arrivals.size(), 1u);
  EXPECT_EQ(arrivals.front().name, L"COM7");
  link->m_arrivedPorts.Clear();
}

// A command line of blanks with no windowed front end set is refused and leaves the dialog open.
TEST(DoModal, BlankCommandLineWithoutWindowIsRefused) {
  CQuenmarkDlg dialog({"  "});
  EXPECT_EQ(dialog.DoModal(), EXIT_REFUSED);
  EXPECT_FALSE(dialog.IsClosed());
}

TEST(DoModal, WindowModuleMissingBesideTheExecutableIsRefused) {
  // The directory has no module in it, so loading must fail.
  const std::string exeDir = qmtest::MakeTempDir("qm_dlg_exe");  // without the module
  qm::SetExecutableDirForTests(exeDir);
  SetWindowedFrontEnd(&RunWindowModule);
  CQuenmarkDlg dialog({});
  testing::internal::CaptureStderr();
  EXPECT_EQ(dialog.DoModal(), EXIT_REFUSED);
  const std::string told = testing::internal::GetCapturedStderr();
  // Both overrides are undone before the checks, leaving none for later tests.
  SetWindowedFrontEnd(nullptr);
  qm::SetExecutableDirForTests("");
  EXPECT_NE(told.find("The window is not available: "), std::string::npos) << told;
  // The error names the full path that was tried.
  EXPECT_NE(told.find(exeDir + WINDOW_MODULE_FILE), std::string::npos) << told;
}

// A console run records the calling thread's id and leaves the dialog hidden and closed.
TEST(DoModal, ConsoleRunHidesAndClosesTheDialog) {
  EmptyDeviceRoot root;
  CQuenmarkDlg dialog({"-e"});
  EXPECT_EQ(dialog.DoModal(), EXIT_DONE);
  EXPECT_TRUE(dialog.IsHidden());
  EXPECT_TRUE(dialog.IsClosed());
  EXPECT_EQ(dialog.m_dwCmdLineThreadId, GetCurrentThreadId());
}

// Each announced port is appended to the singleton's list in call order.
TEST(OnPortArrival, AppendsTheAnnouncedPortsInOrder) {
  ComThread_Process* link = ComThread_Process::GetInstance();
  link->m_arrivedPorts.Clear();
  CQuenmarkDlg dialog({"-s"});
  dialog.OnPortArrival(L"COM7");
  dialog.OnPortArrival(L"COM13");
  std::list<PortArrival> arrivals;
  link->m_arrivedPorts.CopyTo(arrivals);
  ASSERT_EQ(arrivals.size(), 2u);
  EXPECT_EQ(arrivals.front().name, L"COM7");
  EXPECT_EQ(arrivals.back().name, L"COM13");
  link->m_arrivedPorts.Clear();
}
