// Port texts, the port scan and the reboot wait's rules on fixture device trees.
#include "device/Reporter.h"
#include "device/PortDiscovery.h"
#include "device/SharedTypes.h"
#include "platform/core/Clock.h"
#include "platform/core/Threads.h"
#include "platform/core/Window.h"
#include "device/tests/support/FoatLog.h"
#include "tests/support/StatusWindow.h"
#include "tests/support/TempDir.h"

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <thread>

namespace fs = std::filesystem;

namespace {

// A module with an AT port on ttyUSB<k> (COM<k+1>) and a modem on ttyUSB<k+1>.
class ModuleTree : public ::testing::Test {
protected:
  // Each test gets its own temporary tree, and the discovery calls are pointed at it through
  // QUENMARK_DEVICE_ROOT, so the "sys/" and "dev/" paths below are relative to root.
  void SetUp() override {
    root = qmtest::MakeTempDir("qm-discovery");
    ::setenv("QUENMARK_DEVICE_ROOT", root.c_str(), 1);
  }
  // Some tests speed the clock up or make it manual, so the real clock and its speed are restored
  // here. The tree is removed so the next test starts empty.
  void TearDown() override {
    qm::UseRealClock();
    qm::SetClockSpeed(0);
    ::unsetenv("QUENMARK_DEVICE_ROOT");
    fs::remove_all(root);
  }
  // Writes one USB device with the given product id and two interfaces, numbered "02" and "03",
  // holding ttyUSB<firstTty> and ttyUSB<firstTty+1>. For example, Module("1-1", 8) gives ttyUSB8
  // and ttyUSB9, which are COM9 and COM10.
  void Module(const std::string& sys, int firstTty, const char* productId = "908b") {
    const std::string base = root + "sys/bus/usb/devices/";
    fs::create_directories(base + sys);
    std::ofstream(base + sys + "/idVendor") << "05c6\n";
    std::ofstream(base + sys + "/idProduct") << productId << "\n";
    for (int i = 0; i < 2; ++i) {
      const std::string intf = base + sys + ":1." + std::to_string(2 + i);
      const std::string tty = "ttyUSB" + std::to_string(firstTty + i);
      fs::create_directories(intf + "/" + tty);
      std::ofstream(intf + "/bInterfaceNumber") << "0" << 2 + i << "\n";
    }
  }

  std::string root;
  // The shared instance whose arrived-port list and waits the reboot tests drive.
  ComThread_Process* link = ComThread_Process::GetInstance();
  int portType = PORT_TYPE_NONE;  // the kind of port the run's waits look for
  qmtest::StatusWindow window;
};

// Only a closed "(COMn)" with digits counts, and the first one wins. A missing or unclosed
// bracket, or no number, gives 0.
TEST(PortTexts, ComNumberFromName) {
  struct { const wchar_t* text; int com; } cases[] = {
      {L"USB AT Port [ttyUSB11] (COM12)", 12}, {L"USB AT Port COM12", 0}, {L"", 0},
      {L"USB AT Port (COM12", 0}, {L"(COM)", 0}, {L"x (COM7) y (COM8)", 7}};
  for (const auto& c : cases) EXPECT_EQ(ComNumberFromName(c.text), c.com) << std::string(c.text, c.text + wcslen(c.text));
}

// ComparePortLists returns 1 when an arrival names COM9, ignoring blanks and case, and 0 when none
// does, since COM90 is not COM9. Either way it empties the list.
TEST(PortTexts, ComparePortListsConsumesTheList) {
  std::list<PortArrival> arrivals = {{L"COM3"}, {L" com9 "}, {L"ttyUSB0"}};
  EXPECT_EQ(ComparePortLists(9, arrivals), 1);
  EXPECT_TRUE(arrivals.empty());
  arrivals = {{L"COM3"}, {L"COM90"}};
  EXPECT_EQ(ComparePortLists(9, arrivals), 0);
  EXPECT_TRUE(arrivals.empty());
}

// Two modules have AT ports COM3 and COM9, and the later one, COM9, is reported. The modem is the
// second interface, COM10. With no QDLoader port the result is -1, and com keeps 77.
TEST_F(ModuleTree, LaterPortInTheEnumerationWinsAndModemsUsePortName) {
  Module("1-1", 2);
  Module("1-2", 8);
  portType = PORT_TYPE_AT;
  int com = 0;
  EXPECT_EQ(FindModulePort(portType, &com), 1);
  EXPECT_EQ(com, 9);
  portType = PORT_TYPE_MODEM;
  EXPECT_EQ(FindModulePort(portType, &com), 1);
  EXPECT_EQ(com, 10);
  portType = PORT_TYPE_QDLOADER;
  com = 77;
  EXPECT_EQ(FindModulePort(portType, &com), -1);
  EXPECT_EQ(com, 77);
}

// The two styles differ only by the space before "(COM4)" in the modem entry. SearchModulePorts
// returns the chooser style.
TEST_F(ModuleTree, PortListsWriteTheModemEntryInTheirOwnStyle) {
  Module("1-1", 2);
  const struct { PortListStyle style; std::vector<std::wstring> entries; } cases[] = {
      {kChooserPortList, {L"USB AT Port [ttyUSB2] (COM3)", L"USB Modem [ttyUSB3](COM4)"}},
      {kConsolePortList, {L"USB AT Port [ttyUSB2] (COM3)", L"USB Modem [ttyUSB3] (COM4)"}},
  };
  for (const auto& c : cases) EXPECT_EQ(ModulePortEntries(c.style), c.entries);
  EXPECT_EQ(SearchModulePorts(), cases[0].entries);
}

// Download mode: both interfaces of a 9008 device are QDLoader ports (COM3, COM4).
TEST_F(ModuleTree, PortOfAKindCountsOnceItsDeviceNodeIsThere) {
  // The cases run in order on one tree. The first has no device node, so nothing counts. The
  // second makes ttyUSB2, so COM3 is found. The third finds no Diagnostics port although the node
  // exists.
  Module("1-1", 2, "9008");
  const struct { const wchar_t* kind; const char* node; int result; int com; } cases[] = {
      {L"QDLoader", nullptr, 0, 0},       // the device is listed, its node not yet made
      {L"QDLoader", "ttyUSB2", 1, 3},     // the first port in enumeration order
      {L"Diagnostics", "ttyUSB2", 0, 0},
  };
  for (const auto& c : cases) {
    const std::string label = c.node ? c.node : "no node";
    if (c.node) {
      fs::create_directories(root + "dev");
      std::ofstream(root + "dev/" + c.node).put('\0');
    }
    int com = -1;
    EXPECT_EQ(FindPortNumberOfKind(c.kind, &com), c.result) << label;
    EXPECT_EQ(com, c.com) << label;
  }
}

// A device with an unknown vendor and product resets the platform from PLAT_MTK to PLAT_NONE and
// lists no ports.
TEST_F(ModuleTree, UnsupportedDevicesAreNoModule) {
  fs::create_directories(root + "sys/bus/usb/devices/1-1");
  std::ofstream(root + "sys/bus/usb/devices/1-1/idVendor") << "1234\n";
  std::ofstream(root + "sys/bus/usb/devices/1-1/idProduct") << "5678\n";
  int platform = PLAT_MTK;
  DetectPlatformOfDevices(&platform);
  EXPECT_EQ(platform, PLAT_NONE);
  EXPECT_TRUE(SearchModulePorts().empty());
}

// The chooser's scan says why it found nothing when the device tree cannot be read.
TEST_F(ModuleTree, UnreadableDeviceListIsLogged) {
  // The device list can be absent, or a plain file can stand where the directory should be. Each
  // case must log an [error] line naming the path and the system's reason.
  const struct { const char* name; std::function<void()> make; std::string reason; } cases[] = {
      {"missing", [] {}, "No such file or directory"},
      {"a file", [this] {
         fs::create_directories(root + "sys/bus/usb");
         std::ofstream(root + "sys/bus/usb/devices") << "";
       }, "Not a directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(root + "sys");
    c.make();
    // A new log per case, so its text holds only that case's scan.
    qmtest::FoatLog foat;
    EXPECT_TRUE(SearchModulePorts().empty());
    EXPECT_NE(foat.Text().find("[error] cannot read the device list " + root + "sys/bus/usb/devices: " + c.reason),
              std::string::npos) << foat.Text();
  }
  // A readable tree with a module logs no error, which shows the error lines come only from the
  // failures above.
  fs::remove_all(root + "sys");
  Module("1-1", 2);
  qmtest::FoatLog foat;
  EXPECT_FALSE(SearchModulePorts().empty());
  EXPECT_EQ(foat.Text().find("[error]"), std::string::npos) << foat.Text();
}

TEST_F(ModuleTree, RebootSucceedsAtOnceWhenTheFoundPortWasAnnounced) {
  Module("1-1", 8);  // AT port COM9
  portType = PORT_TYPE_AT;
  // A pass every 200 real ms: the announcer has long run before the next pass.
  qm::SetClockSpeed(5);
  std::atomic<bool> done{false};
  // Announces COM9 every millisecond, so whichever pass reads the arrival list finds it there.
  std::thread announcer([&] {
    while (!done) {
      link->AddArrivedPort(L"COM9");
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  int com = -1;
  EXPECT_EQ(link->WaitReboot(window.Reporter(), portType, &com, true), 1);
  done = true;
  announcer.join();
  EXPECT_EQ(com, 9);
  auto statuses = window.StatusesEndingWith("Device reboot succeeded !");
  // The first pass that sees the announcement succeeds, well before five findings would.
  EXPECT_LT(statuses.size(), 5u);
}

// Only COM50 arrives, so the found COM9 is never announced, and success has to wait for repeated
// findings.
TEST_F(ModuleTree, RebootNeedsFiveFindingsWhenOnlyOtherPortsWereAnnounced) {
  Module("1-1", 8);
  portType = PORT_TYPE_AT;
  qm::SetClockSpeed(200);
  std::atomic<bool> done{false};
  std::thread announcer([&] {
    while (!done) {
      link->AddArrivedPort(L"COM50");
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  int com = -1;
  EXPECT_EQ(link->WaitReboot(window.Reporter(), portType, &com, true), 1);
  done = true;
  announcer.join();
  auto statuses = window.StatusesEndingWith("Device reboot succeeded !");
  ASSERT_GE(statuses.size(), 5u);  // at least four passes, then the success line
  EXPECT_EQ(statuses[0], "Waiting device reboot. Maybe need 2-5 minutes. Now is 1 s");
}

TEST_F(ModuleTree, RebootNeverSucceedsOnFindingAloneAndEndsAfterSixMinutes) {
  Module("1-1", 8);
  portType = PORT_TYPE_AT;
  // A manual clock starting at 1000 lets the wait run without real time passing. The port is found
  // on every pass but never announced, so the wait times out.
  qm::UseManualClock(1000);
  int com = -1;
  EXPECT_EQ(link->WaitReboot(window.Reporter(), portType, &com, true), -1);
  // The manual time spent since the start value of 1000 reaches the limit.
  EXPECT_GE(GetTickCount() - 1000, REBOOT_LIMIT_MS);
  auto statuses = window.StatusesEndingWith("Device reboot overtime! Update failed !");
  EXPECT_EQ(statuses.back(), "Device reboot overtime! Update failed !");
  EXPECT_EQ(statuses[statuses.size() - 2], "Waiting device reboot. Maybe need 2-5 minutes. Now is 361 s");
}

// The tree is empty, so the wait returns 1 at once, and the manual clock, started at 5, has not
// moved.
TEST_F(ModuleTree, PortsDisappearAtOnceWhenNoneIsPresent) {
  portType = PORT_TYPE_AT;
  qm::UseManualClock(5);
  EXPECT_EQ(link->WaitPortsDisappear(window.Reporter(), portType, ""), 1);
  EXPECT_EQ(GetTickCount(), 5u);
}

}  // namespace
