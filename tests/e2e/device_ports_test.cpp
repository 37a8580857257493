// Port discovery, the port waits across a reboot into download mode, and the platform
// of the attached module, against the simulated module.
#include "device/AnsiText.h"
#include "device/Reporter.h"
#include "device/ComThreadProcess.h"
#include "device/PortDiscovery.h"
#include "device/SharedTypes.h"
#include "platform/core/Clock.h"
#include "platform/core/Threads.h"
#include "platform/core/Window.h"
#include "settings/ConfigUpdater.h"
#include "tests/e2e/support/HostArrivals.h"
#include "tests/e2e/support/Modsim.h"
#include "tests/support/StatusWindow.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace {

// Fixture for the port tests: each test starts with modsim's settings loaded, and ends with the
// arrival watcher stopped, the shared port closed and this thread's queue drained, so nothing one
// test leaves reaches the next.
class DevicePorts : public ::testing::Test {
protected:
  void SetUp() override {
    CConfigUpdater::GetInstance()->Load(AnsiToWide(Modsim::BinDir() + "ATSettings.ini"));
  }
  // The watcher is stopped first so nothing new arrives while the port closes; each pending
  // message then goes through FreeCommMessage instead of waiting for a later test's waits.
  void TearDown() override {
    arrivals.Stop();
    link->m_Port.ClosePort();
    PumpPendingMessages([](const MSG& msg) { FreeCommMessage(msg.message, msg.wParam, msg.lParam); });
  }
  // Asks the module on its AT port to restart into download mode.
  void RebootToDownload() {
    DWORD self = GetCurrentThreadId();
    // COM3 is the AT port (see the first test); this thread's id sends the port's messages here. A
    // failed ASSERT only leaves this helper, and the calling test goes on.
    ASSERT_EQ(OpenPort(3, &self, &link->m_Port), 1);
    std::string reply;
    // The reply is gathered for 500 ms and not checked: the tests judge the reboot by the port
    // waits that follow.
    link->Send_Recv_A_While(ConsoleReporter(LogTarget::None), &link->m_Port, 500, "at+qsyscmd=\"sys_reboot edl\"\r\n", &reply);
  }

  ComThread_Process* link = ComThread_Process::GetInstance();
  int portType = PORT_TYPE_NONE;  // the kind of port the run's waits look for
  qmtest::StatusWindow window;
  // Started only by the tests that reboot the module, so the returning ports are announced while
  // WaitReboot looks for them.
  HostArrivals arrivals;
};

// Against a plain modsim, each kind of port resolves to its COM number, and PORT_TYPE_NONE gives
// the AT port's COM3. The download port is absent in normal mode, so its lookup gives -1 and
// leaves com at -1.
TEST_F(DevicePorts, FindsEachKindOfPortAndListsThemForTheChooser) {
  Modsim sim;
  ASSERT_TRUE(sim.Ready()) << sim.Output();
  struct Case { int portType; int com; } cases[] = {
      {PORT_TYPE_AT, 3}, {PORT_TYPE_MODEM, 4}, {PORT_TYPE_DIAGNOSTICS, 1}, {PORT_TYPE_NONE, 3}};
  for (const Case& c : cases) {
    portType = c.portType;
    int com = -1;
    EXPECT_EQ(FindModulePort(portType, &com), 1) << c.portType;
    EXPECT_EQ(com, c.com) << c.portType;
  }
  portType = PORT_TYPE_QDLOADER;
  int com = -1;
  EXPECT_EQ(FindModulePort(portType, &com), -1);
  EXPECT_EQ(com, -1);

  // Listed in COM order 1, 3, 4; the modem name has no space before (COM4), and ComNumberFromName
  // still reads 4 from it.
  const std::vector<std::wstring> expected = {L"USB Diagnostics Port [ttyUSB0] (COM1)", L"USB AT Port [ttyUSB2] (COM3)",
                                              L"USB Modem [ttyUSB3](COM4)"};
  EXPECT_EQ(SearchModulePorts(), expected);
  EXPECT_EQ(ComNumberFromName(expected[2]), 4);
}

TEST_F(DevicePorts, FollowsTheModuleThroughItsRebootIntoDownloadMode) {
  // --renumber brings the ports back under new numbers after the reboot; the second argument is
  // modsim's clock speed.
  Modsim sim({"--reboot-ms", "4000", "--renumber"}, 20);
  ASSERT_TRUE(sim.Ready()) << sim.Output();
  arrivals.Start();
  RebootToDownload();

  portType = PORT_TYPE_AT;
  // Returns 1 once the AT port has gone, so the lookup after it finds nothing.
  EXPECT_EQ(link->WaitPortsDisappear(window.Reporter(), portType, ""), 1);
  int com = -1;
  EXPECT_EQ(FindModulePort(portType, &com), -1);

  // The download port comes back renumbered (ttyUSB10, COM11) and is announced.
  portType = PORT_TYPE_QDLOADER;
  com = -1;
  EXPECT_EQ(link->WaitReboot(window.Reporter(), portType, &com, true), 1);
  EXPECT_EQ(com, 11);
  // The statuses up to the success text: they open with the disappear wait, end with the success
  // and include the restart countdown at 1 s.
  std::vector<std::string> statuses = window.StatusesEndingWith("Device reboot succeeded !");
  ASSERT_FALSE(statuses.empty());
  EXPECT_EQ(statuses.front(), "Waiting Device's Ports Disappear And Update...");
  EXPECT_EQ(statuses.back(), "Device reboot succeeded !");
  EXPECT_NE(std::find(statuses.begin(), statuses.end(),
                      "Waiting device reboot. Maybe need 2-5 minutes. Now is 1 s"), statuses.end());
  EXPECT_NE(sim.Journal().find("ports up: download mode"), std::string::npos);
}

// The same reboot through the console reporters, which print to stdout and post nothing to the
// window. Without --renumber the download port comes back as COM1.
TEST_F(DevicePorts, ConsoleWaitsFollowTheSameRoad) {
  Modsim sim({"--reboot-ms", "3000"}, 20);
  ASSERT_TRUE(sim.Ready()) << sim.Output();
  arrivals.Start();
  RebootToDownload();
  portType = PORT_TYPE_AT;
  EXPECT_EQ(link->WaitPortsDisappear(ConsoleReporter(LogTarget::Fota), portType, "x"), 1);
  portType = PORT_TYPE_QDLOADER;
  int com = -1;
  testing::internal::CaptureStdout();
  EXPECT_EQ(link->WaitReboot(ConsoleReporter(LogTarget::Fota), portType, &com, true), 1);
  const std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_EQ(com, 1);
  // rfind at position 0 tests that the captured text starts with the step 8 line.
  EXPECT_EQ(printed.rfind("[Foat Info]---> Step 8: Waiting module restart times(1)... \n", 0), 0u) << printed;
  EXPECT_TRUE(window.Statuses().empty());  // the console twins post nothing
}

// Without a reboot the AT port never leaves, so the wait gives up with -1; statuses[1] is its
// first countdown line, led by the given "pre".
TEST_F(DevicePorts, PortsThatNeverGoAwayTimeOut) {
  Modsim sim({}, 200);
  ASSERT_TRUE(sim.Ready()) << sim.Output();
  portType = PORT_TYPE_AT;
  EXPECT_EQ(link->WaitPortsDisappear(window.Reporter(), portType, "pre"), -1);
  std::vector<std::string> statuses = window.StatusesEndingWith("Overtime! Please Retry!");
  ASSERT_GE(statuses.size(), 3u);
  EXPECT_EQ(statuses[1], "pre Waiting device's ports disappear. Now is 1 s");
  EXPECT_EQ(statuses.back(), "Overtime! Please Retry!");
}

// Each block starts platform at 9 so an unset value shows: a default modsim reads as
// PLAT_QUALCOMM, a --family mediatek one as PLAT_MTK through the command-line twin, and a stopped
// one leaves 9.
TEST_F(DevicePorts, DetectsThePlatformOfTheAttachedModule) {
  {
    Modsim sim;
    ASSERT_TRUE(sim.Ready()) << sim.Output();
    int platform = 9;
    DetectPlatformOfDevices(&platform);
    EXPECT_EQ(platform, PLAT_QUALCOMM);
  }
  {
    Modsim sim({"--family", "mediatek"});
    ASSERT_TRUE(sim.Ready()) << sim.Output();
    int platform = 9;
    DetectPlatformOfDevicesCmdLine(&platform);
    EXPECT_EQ(platform, PLAT_MTK);
  }
  {
    // No module: the root holds no device at all, so the value stays as it was.
    Modsim sim;
    ASSERT_TRUE(sim.Ready());
    sim.Stop();
    int platform = 9;
    DetectPlatformOfDevices(&platform);
    EXPECT_EQ(platform, 9);
  }
}

}  // namespace
