// Successful FOTA updates against the simulated module: both variants, the package
// shapes at the packet boundaries, and a module that returns on another COM number.
#include "tests/e2e/fota_e2e.h"

using namespace fota_e2e;

namespace {

void ExpectDelivered(const Modsim& sim, const std::string& package) {
  EXPECT_EQ(ReadFileBytes(sim.StateDir() + "fota-package.bin"), package);
  EXPECT_NE(sim.Journal().find("fota MD5 check accepted"), std::string::npos);
  EXPECT_NE(sim.Journal().find("rebooting to version " + kVersionAfter), std::string::npos);
}

// A complete GUI run that succeeded with a package of `packets` packets.
void ExpectUpdated(const Outcome& out, const Modsim& sim, const std::string& package, int packets) {
  EXPECT_EQ(out.succeeded, 1);
  EXPECT_EQ(out.failed, 0);
  EXPECT_EQ(out.progress, ExpectedProgress(packets));
  EXPECT_EQ(Count(sim.Journal(), "fota packet "), packets);
  ExpectDelivered(sim, package);
}

}  // namespace

TEST_F(FotaE2e, DefaultVariantDeliversThePackageAndChecksTheNewVersion) {
  // modsim's own reboot time after a delta start: it outlasts the host's restart countdown.
  Modsim sim({"--version", kVersionBefore, "--new-version", kVersionAfter}, kClockSpeed);
  ASSERT_TRUE(sim.Ready()) << sim.Output();
  std::string package = RandomPackage(3 * kFotaPacketBytesDefault + 1234, 1);
  package[100] = package[101] = '\x1a';
  Outcome out = RunGui(WritePackage(package));

  ExpectUpdated(out, sim, package, 4);
  EXPECT_TRUE(out.slotCleared);
  EXPECT_TRUE(out.Said("Before=[" + kVersionBefore + "], After=[" + kVersionAfter + "]"));
  EXPECT_TRUE(out.Said("[Foat Info]---> Step 8: Foat update complete, module restarting..."));
  EXPECT_EQ(out.IndexOf("[Foat Info]---> Step 7-1: Send first delta fail! Disconnect COM port to retry!!!"), -1);
}

TEST_F(FotaE2e, Variant575DeliversRawPacketsWithCrcAndRetriesItsChecks) {
  std::string settings = Settings575();
  LoadSettings(settings);
  Modsim sim(ModsimArgs({"--settings", settings}), kClockSpeed);
  ASSERT_TRUE(sim.Ready()) << sim.Output();
  std::string package = RandomPackage(kFotaPacketBytes575 + 4321, 2);
  Outcome out = RunGui(WritePackage(package));

  ExpectUpdated(out, sim, package, 2);
  EXPECT_TRUE(out.Said("[Foat Info]---> Step 10: Connect COM success, prepare to check module!!!"));
  EXPECT_TRUE(out.Said("[Foat Info]---> Step 11: Before=[" + kVersionBefore + "], After=[" + kVersionAfter + "]"));
}

TEST_F(FotaE2e, EveryReplySplitAcrossReadsStillUpdates) {
  Modsim sim(ModsimArgs({"--fault", "split"}), kClockSpeed);
  ASSERT_TRUE(sim.Ready()) << sim.Output();
  std::string package = RandomPackage(kFotaPacketBytesDefault + 1, 10);
  ExpectUpdated(RunGui(WritePackage(package)), sim, package, 2);
}

// Packages that differ from the runs above only in what the transfer sends: the
// transfer alone, up to the module's MD5 check.
TEST_F(FotaE2e, PackagesAtTheEdgesOfThePacketSize) {
  struct Row {
    const char* name;
    std::string package;
    int packets;
  } rows[] = {
      {"exact multiple of the packet size", RandomPackage(2 * kFotaPacketBytesDefault, 3), 2},
      {"only 0x1A bytes", std::string(kFotaPacketBytesDefault + 10, '\x1a'), 2},
      {"37 bytes, the smallest sent with checksum and MD5", RandomPackage(37, 4), 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Modsim sim(ModsimArgs({}), kClockSpeed);
    ASSERT_TRUE(sim.Ready()) << sim.Output();
    std::vector<int> progress;
    EXPECT_TRUE(RunTransfer(WritePackage(row.package), &progress));
    EXPECT_EQ(progress, TransferProgress(row.packets));
    EXPECT_EQ(Count(sim.Journal(), "fota packet "), row.packets);
    EXPECT_EQ(ReadFileBytes(sim.StateDir() + "fota-package.bin"), row.package);
    EXPECT_NE(sim.Journal().find("fota MD5 check accepted"), std::string::npos);
  }
}

TEST_F(FotaE2e, ConsoleRunFollowsAModuleThatReturnsOnAnotherComNumber) {
  Modsim sim(ModsimArgs({"--renumber"}), kClockSpeed);
  ASSERT_TRUE(sim.Ready()) << sim.Output();
  std::string package = RandomPackage(70000, 5);
  // The console's FOTA run logs nothing.
  const WorkflowRun run = qmtest::ConsoleRun(FotaInputs(WritePackage(package)), LogTarget::None);
  WatchArrivals();

  testing::internal::CaptureStdout();
  int result = FoatUpdateForCmdLine(link, run);
  std::string printed = testing::internal::GetCapturedStdout();

  EXPECT_EQ(result, 1) << printed;
  EXPECT_FALSE(link->IsBusy(MODE_FOAT));
  EXPECT_NE(printed.find("  **********************  FoatUpdate for CmdLine  **********************\n"), std::string::npos);
  EXPECT_NE(printed.find("[Foat Info]---> Step 5: Progress:[40], Current Packages:[1], Total Packages:[2]...\n"),
            std::string::npos);
  EXPECT_NE(printed.find("[Foat Info]--->  Step 7-X: Module restarting, wait 1(s) to check port information...\n"),
            std::string::npos);
  EXPECT_NE(printed.find("[Foat Info]---> Step 9: Check success, foat update success... \n"), std::string::npos);
  EXPECT_EQ(Count(printed, "  ************************  FoatUpdate SUCCEED  ************************\n"), 3);
  // The module came back with its AT port on ttyUSB12, that is COM13.
  EXPECT_TRUE(sim.WaitForPort(13));
  EXPECT_FALSE(sim.WaitForPort(kAtPortCom, true, 0));
  ExpectDelivered(sim, package);
}
