// Whole-package update from the module's AT port: checks, switch to download mode,
// NV partition backup and write-back around an erase-all download, and the return.
#include "tests/e2e/wholepackage_e2e.h"
#include "tests/support/Files.h"

#include <algorithm>

namespace wholepackage_e2e {
namespace {

TEST_F(WholePackageE2e, AtRoadKeepsNvPartitionsThroughEraseAllAndSeesTheModuleReturn) {
  Modsim sim(ModsimArgs({}), kClockSpeed);
  ASSERT_TRUE(sim.Ready()) << sim.Output();
  ASSERT_TRUE(sim.WaitForPort(3));
  const std::string efs2 = Partition(sim, "efs2"), fsg = Partition(sim, "fsg");
  ASSERT_FALSE(efs2.empty());
  choices.eraseAll = true;
  choices.backupNv = true;

  Outcome out = RunGui(kAtPort, Programmer());

  EXPECT_EQ(out.succeededReboot, std::vector<WPARAM>{1});
  EXPECT_TRUE(out.failedRetry.empty());
  // The loader's own percentages first, then the sequence's steps and the end.
  ASSERT_GE(out.progress.size(), 5u);
  EXPECT_EQ(std::vector<int>(out.progress.end() - 5, out.progress.end()), (std::vector<int>{90, 91, 91, 95, 100}));
  EXPECT_TRUE(std::is_sorted(out.progress.begin(), out.progress.end()));
  EXPECT_TRUE(out.slotCleared);
  EXPECT_EQ(out.childStarted, out.childEnded);
  EXPECT_EQ(out.childStarted, 8);  // handshake, NV read, erase, rawprogram, patch, NV write, set active, reset
  for (const char* line : {"Waiting, connect AT port success...", "SN=8640    IMEI=866000111222333",
                           "Switch normal port to flash port success!", "Switch success! Prepare to update firmware...",
                           "[Countdown] : 1 (s) to update firmware, please wait...", "Start backing up files...",
                           "Start erase operation: EraseAll...", "rawprogram_nand_p4k_b256k.xml is start upgrading: step1...",
                           "patch_p4k_b256k.xml is finish upgrade: step2...", "Finish restore NV files...",
                           "Upgrade finish, Prepare to Reset Module...", "Waiting module ready..."}) {
    EXPECT_TRUE(out.Said(line)) << line;
  }

  // What the module ended with: the new images, and the NV partitions as before.
  EXPECT_EQ(Partition(sim, "efs2"), efs2);
  EXPECT_EQ(Partition(sim, "fsg"), fsg);
  EXPECT_EQ(Partition(sim, "sbl"), ReadBytes((m_dir / "fw/sbl1.mbn").string()));
  EXPECT_EQ(Partition(sim, "system"), ReadBytes((m_dir / "fw/system.img").string()));
  const std::string journal = sim.Journal();
  EXPECT_TRUE(Has(journal, "qdloader: erase all")) << journal;
  EXPECT_TRUE(Has(journal, "qdloader: active partition 0"));
  // After the reset the module came back and answered the readiness check.
  const std::size_t reset = journal.find("qdloader: reset");
  ASSERT_NE(reset, std::string::npos);
  EXPECT_NE(journal.find("AT <- ATI8", reset), std::string::npos);

  const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<data>\n";
  auto row = [](const char* element, const char* label, const char* sectors) {
    return std::string("    <") + element +
           " PAGES_PER_BLOCK=\"64\" SECTOR_SIZE_IN_BYTES=\"4096\" filename=\"ZVAK/8640_" + label +
           "_nvbak.zvak\" label=\"" + label + "\" " + sectors + " />\n";
  };
  const char* efs2Sectors = "last_sector=\"80\" num_partition_sectors=\"1\" physical_partition_number=\"0\" start_sector=\"80\"";
  const char* fsgSectors = "last_sector=\"112\" num_partition_sectors=\"1\" physical_partition_number=\"0\" start_sector=\"112\"";
  EXPECT_EQ(ReadBytes(Work("Zorvane_NVBak_Read.xml")),
            head + row("read", "efs2", efs2Sectors) + row("read", "fsg", fsgSectors) + "</data>\n");
  EXPECT_EQ(ReadBytes(Work("Zorvane_NVBak_Write.xml")),
            head + row("program", "efs2", efs2Sectors) + row("program", "fsg", fsgSectors) + "</data>\n");
  EXPECT_EQ(ReadBytes(Work("ZVAK/8640_efs2_nvbak.zvak")), efs2);
  EXPECT_TRUE(Has(ReadBytes(Work("WholePKUpdate.log")), "************  WholePackageUpdate SUCCEED  ************"));
}

TEST_F(WholePackageE2e, ConsoleAtRoadWithoutFastChecksGoesStraightToTheSwitch) {
  UseSettings({"NVFASTFLASH=0"});
  Modsim sim(ModsimArgs({}), kClockSpeed);
  ASSERT_TRUE(sim.Ready()) << sim.Output();
  ASSERT_TRUE(sim.WaitForPort(3));
  const std::string efs2 = Partition(sim, "efs2");

  std::string printed;
  EXPECT_EQ(RunConsole(kAtPort, Programmer(), &printed), 0) << printed << sim.Journal();

  EXPECT_TRUE(Has(printed, "  ******************  WholePackageUpdate for CmdLine  ******************\n")) << printed;
  EXPECT_TRUE(Has(printed, "[Info]---->: In AT Port(Step 0-2): Waiting, connect AT port success...!!! \n"));
  EXPECT_FALSE(Has(printed, "Step 0-3"));
  EXPECT_TRUE(Has(printed, "[Info]---->: ***Countdown*** : 5 (s) to update firmware, please wait... \n"));
  EXPECT_TRUE(Has(printed, "[Info]---->: Start erase operation...\n"));
  EXPECT_TRUE(Has(printed, "[Info]---->: Finish upgrade: step1...\n"));
  EXPECT_TRUE(Has(printed, "[CALL]---->: ###### [90] !!! \n"));
  EXPECT_TRUE(Has(printed, "[Info]---->: In AT Port(Step 3-3): Check ATI8 command... \n"));
  EXPECT_TRUE(Has(printed, "  ********************  WholePackageUpdate SUCCEED  ********************\n"));
  // No erase and no NV backup: the NV partition was not touched, no NV lists were made.
  EXPECT_EQ(Partition(sim, "efs2"), efs2);
  EXPECT_FALSE(fs::exists(Work("Zorvane_NVBak_Read.xml")));
  const std::string journal = sim.Journal();
  EXPECT_FALSE(Has(journal, "AT <- AT+CGMM?")) << journal;
  EXPECT_TRUE(Has(journal, "AT <- at+qsyscmd=\"sys_reboot edl\""));
  EXPECT_FALSE(Has(journal, "qdloader: erase"));
}

// The module's serial number chooses no folder and no label: one that cannot name a file
// gives way to Time<tick>, and the log says why.
TEST_F(WholePackageE2e, ASerialNumberThatCannotNameAFileGivesWayToTheTime) {
  const struct { const char* sn; const char* why; } rows[] = {
      {"../../x/pwn", "it holds '/'"},
      {"AB_12", "it holds '_'"},
  };
  fs::create_directories(m_dir / "x");
  choices.backupNv = true;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.sn);
    fs::remove_all(Work("ZVAK"));
    fs::remove(Work("WholePKUpdate.log"));
    Modsim sim(ModsimArgs({"--sn", row.sn}), kClockSpeed);
    ASSERT_TRUE(sim.Ready()) << sim.Output();
    ASSERT_TRUE(sim.WaitForPort(3));
    const std::string efs2 = Partition(sim, "efs2");

    std::string printed;
    EXPECT_EQ(RunConsole(kAtPort, Programmer(), &printed), 0) << printed << sim.Journal();

    EXPECT_TRUE(fs::is_empty(m_dir / "x"));
    const std::vector<std::string> dumps = qmtest::ListFiles(Work("ZVAK"), "Time*_efs2_nvbak.zvak");
    ASSERT_EQ(dumps.size(), 1u) << printed;
    EXPECT_EQ(ReadBytes(Work("ZVAK/" + dumps[0])), efs2);
    EXPECT_EQ(qmtest::ListFiles(Work("ZVAK"), "*").size(), 2u);  // efs2 and fsg, nothing else
    const std::string log = ReadBytes(Work("WholePKUpdate.log"));
    EXPECT_TRUE(Has(log, std::string("The module's serial number does not name the NV dumps (") + row.why +
                             "): they are named Time<tick>.")) << log;
  }
}

// A retry after an erase-all run reads the module's NV again: the dumps of the earlier
// runs are kept under names of their own, which each run reports.
TEST_F(WholePackageE2e, RetriesKeepTheEarlierNvDumps) {
  Modsim sim(ModsimArgs({}), kClockSpeed);
  ASSERT_TRUE(sim.Ready()) << sim.Output();
  ASSERT_TRUE(sim.WaitForPort(3));
  const std::string efs2 = Partition(sim, "efs2"), fsg = Partition(sim, "fsg");
  choices.eraseAll = true;
  choices.backupNv = true;

  std::string printed;
  ASSERT_EQ(RunConsole(kAtPort, Programmer(), &printed), 0) << printed << sim.Journal();
  EXPECT_FALSE(Has(printed, "Earlier backup")) << printed;
  ASSERT_EQ(ReadBytes(Work("ZVAK/8640_efs2_nvbak.zvak")), efs2);

  // The module's NV changed before the retry (a damaged efs2).
  const std::string damaged(efs2.size(), '\x5A');
  std::ofstream(sim.StateDir() + "partitions/efs2.bin", std::ios::binary | std::ios::trunc) << damaged;
  for (const char* dump : {"ZVAK/8640_efs2_nvbak.zvak", "ZVAK/8640_fsg_nvbak.zvak"}) DateTheFile(Work(dump));
  ASSERT_EQ(RunConsole(kAtPort, Programmer(), &printed), 0) << printed << sim.Journal();

  const std::string keptEfs2 = "ZVAK/8640-Time20240305060708_efs2_nvbak.zvak";
  const std::string keptFsg = "ZVAK/8640-Time20240305060708_fsg_nvbak.zvak";
  for (const std::string& kept : {keptEfs2, keptFsg}) {
    const std::string label = kept.substr(kept.find('_'));
    const std::string line = "Earlier backup ZVAK/8640" + label + " kept as " + kept;
    EXPECT_TRUE(Has(printed, "[Info]---->: " + line + " \n")) << printed;
    EXPECT_TRUE(Has(ReadBytes(Work("WholePKUpdate.log")), line)) << line;
  }
  EXPECT_EQ(ReadBytes(Work(keptEfs2)), efs2);
  EXPECT_EQ(ReadBytes(Work(keptFsg)), fsg);
  EXPECT_EQ(ReadBytes(Work("ZVAK/8640_efs2_nvbak.zvak")), damaged);

  // A third run, in the window, with the dumps dated as the kept ones: the next free name.
  for (const char* dump : {"ZVAK/8640_efs2_nvbak.zvak", "ZVAK/8640_fsg_nvbak.zvak"}) DateTheFile(Work(dump));
  Outcome out = RunGui(kAtPort, Programmer());
  EXPECT_EQ(out.succeededReboot, std::vector<WPARAM>{1});
  const std::string line = "[info] Earlier backup ZVAK/8640_efs2_nvbak.zvak kept as "
                           "ZVAK/8640-Time20240305060708-2_efs2_nvbak.zvak";
  EXPECT_NE(std::find(out.toolOutput.begin(), out.toolOutput.end(), line), out.toolOutput.end());
  EXPECT_TRUE(Has(ReadBytes(Work("WholePKUpdate.log")), line));
  EXPECT_EQ(ReadBytes(Work("ZVAK/8640-Time20240305060708-2_efs2_nvbak.zvak")), damaged);
  EXPECT_EQ(ReadBytes(Work(keptEfs2)), efs2);
  // The window's NV file filter lists the kept dumps.
  EXPECT_EQ(qmtest::ListFiles(Work("ZVAK"), "*Time*.zvak").size(), 4u);
}

// Modules of the long handshake have their NV partitions read and erased but not written
// back: the run says which dumps hold them and where.
TEST_F(WholePackageE2e, EraseAllWithoutWriteBackNamesTheDumpsKept) {
  UseSettings({"MODULE=ZX310"});
  choices.eraseAll = true;
  choices.backupNv = true;
  const std::string line = "NV partitions not written back, kept in " + fs::current_path().string() +
                           "/ZVAK/: 8640_efs2_nvbak.zvak, 8640_fsg_nvbak.zvak";
  for (bool console : {false, true}) {
    SCOPED_TRACE(console ? "console" : "windowed");
    fs::remove(Work("WholePKUpdate.log"));
    Modsim sim(ModsimArgs({}), kClockSpeed);
    ASSERT_TRUE(sim.Ready()) << sim.Output();
    ASSERT_TRUE(sim.WaitForPort(3));
    if (console) {
      std::string printed;
      EXPECT_EQ(RunConsole(kAtPort, Programmer(), &printed), 0) << printed;
      EXPECT_TRUE(Has(printed, "[Info]---->: " + line + "\n")) << printed;
    } else {
      Outcome out = RunGui(kAtPort, Programmer());
      EXPECT_EQ(out.succeededReboot, std::vector<WPARAM>{1});
      EXPECT_TRUE(out.Said(line));
    }
    EXPECT_TRUE(Has(ReadBytes(Work("WholePKUpdate.log")), line));
    const std::string journal = sim.Journal();
    EXPECT_TRUE(Has(journal, "qdloader: read efs2")) << journal;
    EXPECT_TRUE(Has(journal, "qdloader: erase all")) << journal;
    EXPECT_FALSE(Has(journal, "qdloader: program efs2")) << journal;
    EXPECT_TRUE(fs::exists(Work("ZVAK/8640_fsg_nvbak.zvak")));
  }
}

}  // namespace
}  // namespace wholepackage_e2e
