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

TEST_F(ConsoleScan, WithoutModuleTheListIsEmpty) {
  ToolRun run = Run({"-s"});
  EXPECT_EQ(run.output, ScanBlock({}));
  EXPECT_EQ(run.status, kDone);
}
