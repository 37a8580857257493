// Whole-package updates of a simulated Qualcomm module from the console, run as a user
// runs them: the printed steps, the module's flash, the NV backups and the exit status.
#include "tests/e2e/console_support.h"
#include "tests/support/Files.h"

#include "platform/core/Paths.h"

#include <filesystem>

using namespace console_e2e;

namespace {

const std::string kHead = QualcommUpdateHead("  ******************  WholePackageUpdate for CmdLine  ******************\n");
const std::string kSucceeded = "  ********************  WholePackageUpdate SUCCEED  ********************\n";
const std::string kFailed = "  ********************  WholePackageUpdate FAILED  *********************\n";

// A module that takes 15 s (sped up) to restart, as real ones do.
std::vector<std::string> ModuleArgs(std::vector<std::string> extra = {}) {
  std::vector<std::string> args = {"--reboot-ms", "15000"};
  args.insert(args.end(), extra.begin(), extra.end());
  return args;
}

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

class ConsoleWholePackage : public ConsoleTest {};

TEST_F(ConsoleWholePackage, ModesOneAndTwoUpdateThroughTheAtPort) {
  struct Case {
    std::string mode;
    bool erasesAll;
  };
  for (const Case& c : {Case{"1", false}, Case{"2", true}}) {
    SCOPED_TRACE("mode " + c.mode);
    Modsim sim(ModuleArgs(), kClockSpeed);
    ASSERT_TRUE(sim.Ready());
    std::filesystem::remove_all(WorkDir() + "/ZVAK");

    ToolRun run = Run({"-p=3", "-m=" + c.mode, "-f=" + Fixture("firmware/prog_firehose_nand.mbn")});

    EXPECT_EQ(run.status, kDone) << run.output;
    EXPECT_EQ(run.output.rfind(kHead, 0), 0u) << run.output;
    EXPECT_TRUE(EndsWith(run.output, kSucceeded + kSucceeded + kSucceeded)) << run.output;
    EXPECT_EQ(run.Count("WholePackageUpdate FAILED"), 0);
    EXPECT_TRUE(run.Says("[Info]---->: In AT Port(Step 0-5): Get module SN:"));
    EXPECT_TRUE(run.Says("[Info]---->: In AT Port(Step 3-3): Check ATI8 command... \n"));
    const std::string journal = sim.Journal();
    EXPECT_NE(journal.find("qdloader: reset"), std::string::npos) << journal;
    EXPECT_EQ(journal.find("qdloader: erase all") != std::string::npos, c.erasesAll) << journal;
    // The NV partitions were backed up into the working folder before the download.
    EXPECT_TRUE(std::filesystem::exists(WorkDir() + "/ZVAK")) << run.output;
    EXPECT_TRUE(std::filesystem::exists(WorkDir() + "/WholePKUpdate.log"));
  }
}

// One settings file may name the NV partitions of several module families: a package
// without the fsg row still updates with erase all, after a warning printed and logged
// before the run starts; efs2 is kept.
TEST_F(ConsoleWholePackage, EraseAllWarnsOfASettingWithoutARowAndGoesOn) {
  namespace fs = std::filesystem;
  const std::string folder = (m_dir / "fw").string();
  fs::copy(Fixture("firmware"), folder, fs::copy_options::recursive);
  const std::string list = folder + "/rawprogram_nand_p4k_b256k.xml";
  ASSERT_TRUE(qmtest::WithoutRows(list, {"fsg"}));
  const std::string warning = "[Warn]---->: NVRESERVE2=fsg names no row of " + list +
                              ": that partition is not backed up, and erase all keeps no copy of it ";
  for (const char* port : {"-p=3", "-p=1"}) {
    SCOPED_TRACE(port);
    Modsim sim(ModuleArgs(), kClockSpeed);
    ASSERT_TRUE(sim.Ready());
    fs::remove(WorkDir() + "/WholePKUpdate.log");

    ToolRun run = Run({port, "-m=2", "-f=" + folder + "/prog_firehose_nand.mbn"});

    EXPECT_EQ(run.status, kDone) << run.output;
    EXPECT_EQ(run.Count(warning + "\n"), 1) << run.output;
    EXPECT_LT(run.output.find(warning), run.output.find("WholePackageUpdate for CmdLine")) << run.output;
    EXPECT_TRUE(EndsWith(run.output, kSucceeded)) << run.output;
    std::string log;
    ASSERT_TRUE(qm::ReadFile(WorkDir() + "/WholePKUpdate.log", &log));
    EXPECT_EQ(log.find("]: " + warning + "\n"), log.find("]: ")) << log;  // before all the run logs
    const std::string journal = sim.Journal();
    EXPECT_NE(journal.find("qdloader: read efs2"), std::string::npos) << journal;
    EXPECT_EQ(journal.find("qdloader: read fsg"), std::string::npos) << journal;
    EXPECT_NE(journal.find("qdloader: erase all"), std::string::npos) << journal;
  }
}

// A module's serial number and IMEI reach the terminal with its control bytes escaped:
// the module can neither retitle the terminal, clear it (ESC, or the C1 CSI U+009B) nor
// write over the start of its line ('\r').
TEST_F(ConsoleWholePackage, TextFromTheModuleIsPrintedEscaped) {
  Modsim sim(ModuleArgs({"--sn", "QM\x1B]0;x\a1\xC2\x9B" "2J", "--imei", "86\x1B[2J1\r99"}), kClockSpeed);
  ASSERT_TRUE(sim.Ready());
  ToolRun run = Run({"-p=3", "-m=1", "-f=" + Fixture("firmware/prog_firehose_nand.mbn")});
  EXPECT_EQ(run.status, kDone) << run.output;
  EXPECT_TRUE(run.Says("[Info]---->: In AT Port(Step 0-5): Get module SN:QM\\x1B]0;x\\x071\\xC2\\x9B2J and "
                       "IMEI:86\\x1B[2J1\\x0D99 !!! \n"))
      << run.output;
  EXPECT_EQ(run.output.find_first_of("\x1B\a"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("\xC2\x9B"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("1\r99"), std::string::npos) << run.output;
}

// A serial number holding a C1 control (U+009B) names no NV dump, so no later run prints
// such a name when it keeps the earlier dumps: both runs name them Time<tick>.
TEST_F(ConsoleWholePackage, ASerialNumberWithAC1ControlNamesNoDump) {
  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE(round);
    Modsim sim(ModuleArgs({"--sn", "QM\xC2\x9B" "2J01"}), kClockSpeed);
    ASSERT_TRUE(sim.Ready());
    ToolRun run = Run({"-p=3", "-m=1", "-f=" + Fixture("firmware/prog_firehose_nand.mbn")});
    EXPECT_EQ(run.status, kDone) << run.output;
    EXPECT_EQ(run.output.find("\xC2\x9B"), std::string::npos) << run.output;
  }
  int dumps = 0;
  for (const auto& entry : std::filesystem::directory_iterator(WorkDir() + "/ZVAK")) {
    EXPECT_EQ(entry.path().filename().string().rfind("Time", 0), 0u) << entry.path();
    ++dumps;
  }
  EXPECT_EQ(dumps, 4);  // efs2 and fsg of each run
}

TEST_F(ConsoleWholePackage, AFailedSwitchEndsWithTheFailureBannerAndStatus) {
  // The module ignores the switch to download mode sent on its Diagnostics port.
  Modsim sim(ModuleArgs({"--fault", "no-qdloader"}), kClockSpeed);
  ASSERT_TRUE(sim.Ready());
  ToolRun run = Run({"-p=1", "-m=1", "-f=" + Fixture("firmware/prog_firehose_nand.mbn")});
  EXPECT_EQ(run.status, kUpdateFailed) << run.output;
  EXPECT_EQ(run.output.rfind(kHead, 0), 0u) << run.output;
  EXPECT_TRUE(run.Says("[Error]---->: In Diagnostics Port(Step 1-1): Switch fail!!! Please check the port... \n"));
  EXPECT_TRUE(EndsWith(run.output, kFailed + kFailed + kFailed)) << run.output;
  EXPECT_EQ(sim.Journal().find("qdloader:"), std::string::npos);
}

TEST_F(ConsoleWholePackage, APortNumberThatNamesNoListedPortIsRefused) {
  // -p=33 names no port of the module (COM3 is not "contained" in it any more).
  Modsim sim(ModuleArgs(), kClockSpeed);
  ASSERT_TRUE(sim.Ready());
  ToolRun run = Run({"-p=33", "-m=1", "-f=" + Fixture("firmware/prog_firehose_nand.mbn")});
  EXPECT_EQ(run.status, kRefused) << run.output;
  EXPECT_TRUE(EndsWith(run.output, "[Error]---->: -p=33 names no listed module port!!! \n"
                                   "Quenmark: -p=33 names no listed module port\n")) << run.output;
  EXPECT_EQ(sim.Journal().find("download"), std::string::npos) << sim.Journal();
  EXPECT_EQ(sim.Journal().find("qdloader:"), std::string::npos);
}

TEST_F(ConsoleWholePackage, AReturnedAtPortThatCannotBeOpenedFailsTheRun) {
  // After a good download another program holds the module's AT port when it comes back.
  Modsim sim(ModuleArgs({"--fault", "at-busy-after-download"}), kClockSpeed);
  ASSERT_TRUE(sim.Ready());
  ToolRun run = Run({"-p=3", "-m=1", "-f=" + Fixture("firmware/prog_firehose_nand.mbn")});
  EXPECT_EQ(run.status, kUpdateFailed) << run.output;
  EXPECT_NE(sim.Journal().find("qdloader: reset"), std::string::npos) << sim.Journal();
  EXPECT_TRUE(run.Says("[Error]---->: In AT Port(Step 3-2): Connect module AT port failed!!! \n")) << run.output;
  // One failure ending: its banner of three lines, once.
  EXPECT_TRUE(EndsWith(run.output, kFailed + kFailed + kFailed)) << run.output;
  EXPECT_EQ(run.Count("WholePackageUpdate FAILED"), 3) << run.output;
  EXPECT_EQ(run.Count("WholePackageUpdate SUCCEED"), 0) << run.output;
}
