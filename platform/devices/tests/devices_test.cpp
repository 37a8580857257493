// Device enumeration on trees laid out as the kernel lays out USB serial devices.
#include "platform/devices/Devices.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

namespace fs = std::filesystem;

namespace {

class FixtureTree {
public:
  FixtureTree() {
    // mkdtemp replaces the XXXXXX in place, so the buffer must be writable, not a literal.
    char name[] = "/tmp/qm-devices-XXXXXX";
    // The trailing '/' keeps the root in the same form as DeviceRoot, so paths join as root +
    // "dev/...".
    root_ = std::string(::mkdtemp(name)) + "/";
    ::setenv("QUENMARK_DEVICE_ROOT", root_.c_str(), 1);
  }
  ~FixtureTree() {
    ::unsetenv("QUENMARK_DEVICE_ROOT");
    fs::remove_all(root_);
  }
  void Write(const std::string& path, const std::string& text) {
    fs::create_directories(fs::path(root_ + path).parent_path());
    // Each attribute ends in a newline, as sysfs files do, so the reader's line trimming is
    // exercised.
    std::ofstream(root_ + path) << text << "\n";
  }
  void Device(const std::string& sys, const std::string& vid, const std::string& pid) {
    Write("sys/bus/usb/devices/" + sys + "/idVendor", vid);
    Write("sys/bus/usb/devices/" + sys + "/idProduct", pid);
  }
  // usb-serial: <intf>/ttyUSBk/tty/ttyUSBk; cdc-acm: <intf>/tty/ttyACMk.
  void Port(const std::string& sys, int number, const std::string& tty, const std::string& interfaceText = "") {
    // Interface folders are named "<device>:1.<n>"; Port("1-1", 2, ...) makes "1-1:1.2".
    const std::string intf = "sys/bus/usb/devices/" + sys + ":1." + std::to_string(number);
    char hex[4];
    // Two lowercase hex digits: 2 gives "02", 10 gives "0a".
    std::snprintf(hex, sizeof hex, "%02x", number);
    Write(intf + "/bInterfaceNumber", hex);
    if (!interfaceText.empty()) Write(intf + "/interface", interfaceText);
    if (tty.rfind("ttyUSB", 0) == 0)
      fs::create_directories(root_ + intf + "/" + tty + "/tty/" + tty);
    else
      fs::create_directories(root_ + intf + "/tty/" + tty);
    // Each port also gets its node in dev, so the watcher and device paths can find it.
    Node(tty);
  }
  void Node(const std::string& tty) {
    fs::create_directories(root_ + "dev");
    std::ofstream(root_ + "dev/" + tty) << "";
  }
  const std::string& Root() const { return root_; }

private:
  std::string root_;
};

// Each wide character is cut to one byte; this holds only for the ASCII names these tests compare.
std::string Narrow(const std::wstring& w) { return std::string(w.begin(), w.end()); }

TEST(Devices, ComNumbering) {
  // Names outside the ttyUSB<k>/ttyACM<k> form, including a negative or missing number, give 0.
  struct { const char* tty; int com; } cases[] = {
      {"ttyUSB0", 1}, {"ttyUSB2", 3}, {"ttyUSB12", 13}, {"ttyACM0", 101}, {"ttyACM5", 106},
      {"ttyS0", 0}, {"ttyUSB", 0}, {"ttyUSBx", 0}, {"ttyACM-1", 0}, {"", 0}};
  for (const auto& c : cases) EXPECT_EQ(qm::ComNumberForTty(c.tty), c.com) << c.tty;
  EXPECT_EQ(qm::TtyNameForCom(3), "ttyUSB2");
  EXPECT_EQ(qm::TtyNameForCom(101), "ttyACM0");
  EXPECT_EQ(qm::TtyNameForCom(0), "");
}

TEST(Devices, ListsUsbSerialAndAcmPortsWithNamesIdsAndComNumbers) {
  FixtureTree tree;
  tree.Device("1-1", "05c6", "908b");
  tree.Write("sys/bus/usb/devices/1-1/serial", "ab12");
  tree.Port("1-1", 0, "ttyUSB0");
  tree.Port("1-1", 1, "ttyUSB1");
  tree.Port("1-1", 2, "ttyUSB2");
  tree.Port("1-1", 3, "ttyUSB3");
  tree.Device("1-10", "0e8d", "2000");   // sorts after 1-2 (natural order)
  tree.Port("1-10", 0, "ttyACM0", "MTK AT Port");
  tree.Device("1-2", "05c6", "9008");
  tree.Port("1-2", 0, "ttyUSB4");
  tree.Device("usb1", "1d6b", "0002");   // a root hub: listed, no port

  const auto devices = qm::ListPresentDevices();
  std::vector<std::string> names, ids;
  for (const auto& d : devices) {
    names.push_back(Narrow(d.friendlyName));
    ids.push_back(Narrow(d.instanceId));
  }
  // Order is device then its ports, devices in natural order: 1-1 (0) with four ports (1 to 4),
  // 1-2 (5) with one (6), 1-10 (7) with one (8), usb1 (9); devices themselves have empty names and
  // ttyUSB3's name carries no COM number.
  const std::vector<std::string> expectedNames = {
      "", "USB Diagnostics Port [ttyUSB0] (COM1)", "USB NMEA Port [ttyUSB1] (COM2)", "USB AT Port [ttyUSB2] (COM3)",
      "USB Modem [ttyUSB3]", "", "QDLoader 9008 [ttyUSB4] (COM5)", "", "USB AT Port [ttyACM0] (COM101)", ""};
  EXPECT_EQ(names, expectedNames);
  EXPECT_EQ(ids[0], "USB\\VID_05C6&PID_908B\\AB12");
  EXPECT_EQ(ids[3], "USB\\VID_05C6&PID_908B&MI_02\\AB12&02");
  EXPECT_EQ(ids[6], "USB\\VID_05C6&PID_9008&MI_00\\1&2&00");
  EXPECT_EQ(ids[9], "USB\\VID_1D6B&PID_0002\\USB1");
  EXPECT_EQ(Narrow(devices[4].portName), "COM4");  // the modem's number lives in PortName only
  EXPECT_EQ(devices[8].comNumber, 101);
  EXPECT_TRUE(devices[0].portName.empty());
}

TEST(Devices, MissingOrBrokenTreesGiveNothing) {
  FixtureTree tree;
  // A fresh tree has no sys folder at all, which must give an empty list rather than an error.
  EXPECT_TRUE(qm::ListPresentDevices().empty());
  // Device 1-1 has a vendor id that is not hex; only 1-3 is expected in the list.
  tree.Write("sys/bus/usb/devices/1-1/idVendor", "zz");  // not a hex id
  tree.Write("sys/bus/usb/devices/1-1/idProduct", "908b");
  tree.Device("1-3", "05c6", "908b");  // interface without a tty
  // This interface has no tty folder, so it must not be listed as a port.
  tree.Write("sys/bus/usb/devices/1-3:1.0/bInterfaceNumber", "00");
  const auto devices = qm::ListPresentDevices();
  ASSERT_EQ(devices.size(), 1u);
  EXPECT_TRUE(devices[0].friendlyName.empty());
}

TEST(Devices, DevicePathOfAComPortLiesUnderTheRoot) {
  FixtureTree tree;
  EXPECT_EQ(qm::ComDevicePath(3), tree.Root() + "dev/ttyUSB2");
  // 102 is ttyACM numbering: 102 - 101 gives ttyACM1.
  EXPECT_EQ(qm::ComDevicePath(102), tree.Root() + "dev/ttyACM1");
  EXPECT_EQ(qm::ComDevicePath(0), "");
}

TEST(Devices, WatcherAnnouncesPortsThatAppearAfterItStarted) {
  FixtureTree tree;
  // This node exists before the watcher starts, so it must never be announced.
  tree.Node("ttyUSB0");
  std::mutex lock;
  std::vector<std::wstring> arrivals;
  qm::PortArrivalWatcher watcher([&](const std::wstring& name) {
    std::lock_guard<std::mutex> guard(lock);
    arrivals.push_back(name);
  });
  tree.Node("ttyUSB8");
  tree.Node("ttyS3");  // no module port
  auto seen = [&] {
    std::lock_guard<std::mutex> guard(lock);
    return arrivals;
  };
  // Polls every millisecond for up to about two seconds, stopping at the first arrival.
  for (int i = 0; i < 2000 && seen().empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  watcher.Stop();
  // ttyUSB8 maps to COM9; ttyS3 is ignored.
  EXPECT_EQ(seen(), std::vector<std::wstring>{L"COM9"});
}

// The watcher sleeps until the kernel reports a change in the device folder; these are
// the changes it must not sleep through. Each step waits for the arrivals it brings.
TEST(Devices, WatcherWakesForEveryKindOfArrival) {
  struct Step {
    std::function<void(FixtureTree&)> change;
    std::vector<std::wstring> arrivals;  // all so far
  };
  struct Row {
    const char* name;
    std::function<void(FixtureTree&)> before;
    std::vector<Step> steps;
  };
  // Each helper returns a step closure; the captured pointers refer to string literals, so they
  // stay valid.
  auto node = [](const char* tty) { return [tty](FixtureTree& tree) { tree.Node(tty); }; };
  auto remove = [](const char* path) { return [path](FixtureTree& tree) { fs::remove_all(tree.Root() + path); }; };
  const Row rows[] = {
      {"a node linked in, as modsim makes them", node("ttyUSB0"),
       {{[](FixtureTree& tree) { fs::create_symlink("/dev/null", tree.Root() + "dev/ttyUSB3"); }, {L"COM4"}}}},
      {"a node renamed into the folder", node("ttyUSB0"),
       {{[](FixtureTree& tree) {
           // The file is made outside dev and renamed in, so the node arrives by a rename rather
           // than a create.
           std::ofstream(tree.Root() + "ttyACM1.new") << "";
           fs::rename(tree.Root() + "ttyACM1.new", tree.Root() + "dev/ttyACM1");
         }, {L"COM102"}}}},
      // Back at once, before the watcher looks at the folder again: still an arrival.
      {"a node that vanished and came back", node("ttyUSB2"),
       {{[&](FixtureTree& tree) {
           // Removal and re-creation happen back to back, before the watcher can rescan.
           remove("dev/ttyUSB2")(tree);
           tree.Node("ttyUSB2");
         }, {L"COM3"}},
        {node("ttyUSB5"), {L"COM3", L"COM6"}}}},
      {"the device folder made after the start", [](FixtureTree&) {}, {{node("ttyACM0"), {L"COM101"}}}},
      {"the device folder removed and made again", node("ttyUSB0"),
       {{[&](FixtureTree& tree) {
           // The whole device folder goes away, so the watcher must pick up the folder's
           // re-creation and then its new node.
           remove("dev")(tree);
           tree.Node("ttyUSB0");
         }, {L"COM1"}},
        {node("ttyUSB1"), {L"COM1", L"COM2"}}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // A fresh tree per row gives each row its own root; the watcher is declared after it, so it is
    // stopped before the tree is deleted.
    FixtureTree tree;
    row.before(tree);
    std::mutex lock;
    std::vector<std::wstring> arrivals;
    qm::PortArrivalWatcher watcher([&](const std::wstring& name) {
      std::lock_guard<std::mutex> guard(lock);
      arrivals.push_back(name);
    });
    auto seen = [&] {
      std::lock_guard<std::mutex> guard(lock);
      return arrivals;
    };
    for (const Step& step : row.steps) {
      step.change(tree);
      // Waits up to about five seconds for the cumulative count this step expects.
      for (int i = 0; i < 5000 && seen().size() < step.arrivals.size(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      // Arrivals accumulate across steps, so each step compares the full list so far.
      EXPECT_EQ(seen(), step.arrivals);
    }
    watcher.Stop();
    // Stop must not let any further arrivals be added after the last step.
    EXPECT_EQ(seen(), row.steps.back().arrivals);
  }
}

}  // namespace
