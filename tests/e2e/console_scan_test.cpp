// The port scan: one "   |_%s. " line per module port, between the separator and the
// closing rule, and nothing else.
#include "tests/e2e/console_support.h"

using namespace console_e2e;

class ConsoleScan : public ConsoleTest {};

TEST_F(ConsoleScan, ListsTheModulePortsOfEachFamily) {
  for (const std::string family : {"qualcomm", "mediatek"}) {
    SCOPED_TRACE(family);
    Modsim sim({"--family", family}, kClockSpeed);
    ASSERT_TRUE(sim.Ready());
    for (const std::string option : {"-s", "-S", "--scan"}) {
      ToolRun run = Run({option});
      // The NMEA port (COM2) is no module port of the list.
      EXPECT_EQ(run.output, ScanBlock(kQualcommPorts));
      EXPECT_EQ(run.status, kDone);
    }
  }
}

// Without a module the list is empty; a device list that cannot be read is told, with
// its cause, and the scan counts as refused.
TEST_F(ConsoleScan, WithoutModuleTheListIsEmpty) {
  const std::string cause = "cannot read the device list /nonexistent/sys/bus/usb/devices: No such file or directory";
  const struct {
    const char* root;  // nullptr: the test's root without devices
    std::string output;
    int status;
  } rows[] = {
      {nullptr, ScanBlock({}), kDone},
      {"/nonexistent/", ScanBlock({}) + "[Error]---->: " + cause + " \nQuenmark: " + cause + "\n", kRefused},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.root ? row.root : "no devices");
    if (row.root) setenv("QUENMARK_DEVICE_ROOT", row.root, 1);
    ToolRun run = Run({"-s"});
    EXPECT_EQ(run.output, row.output);
    EXPECT_EQ(run.status, row.status);
  }
}
