// Whole-package update from the Diagnostics port: NV items saved through the NV item
// library before an erase-all download and written back afterwards.
#include "tests/e2e/wholepackage_e2e.h"

namespace wholepackage_e2e {
namespace {

constexpr int kNvItemBufferBytes = 8192;
constexpr int kNvItemBytes = 128;

class WholePackageDiag : public WholePackageE2e {
protected:
  void SetUp() override {
    WholePackageE2e::SetUp();
    g_portType = PORT_TYPE_DIAGNOSTICS;
    g_eraseAll = 1;
  }
  // The one backup file under NVBAK.
  std::string BackupFile() {
    std::string found;
    if (fs::exists(Work("NVBAK")))
      for (const auto& entry : fs::directory_iterator(Work("NVBAK"))) found = entry.path().string();
    return found;
  }
};

TEST_F(WholePackageDiag, NvItemsSurviveAnEraseAllDownload) {
  Modsim sim(ModsimArgs({}), kClockSpeed);
  ASSERT_TRUE(sim.Ready()) << sim.Output();
  ASSERT_TRUE(sim.WaitForPort(1));
  const int ids[] = {10, 453, 550, 6828};
  std::vector<std::string> before;
  for (int id : ids) before.push_back(NvItemBytes(sim, id));
  ASSERT_EQ(before[0].size(), static_cast<std::size_t>(kNvItemBytes));

  Outcome out = RunGui(kDiagPort, Programmer());

  EXPECT_EQ(out.succeededReboot, std::vector<WPARAM>{2});
  EXPECT_TRUE(out.failedRetry.empty());
  EXPECT_TRUE(out.Said("Getting NVbackup_modem.txt information success..."));
  EXPECT_TRUE(out.Said("Prepare to switch to QDLoader port..."));
  const std::string journal = sim.Journal();
  EXPECT_TRUE(Has(journal, "qdloader: erase all")) << journal;
  EXPECT_TRUE(Has(journal, "reboot to download mode (diag)"));
  for (std::size_t i = 0; i < before.size(); ++i) EXPECT_EQ(NvItemBytes(sim, ids[i]), before[i]) << ids[i];

  // The backup file: the 8192-byte buffers of the items, one after another.
  std::string backup = ReadBytes(BackupFile());
  ASSERT_EQ(backup.size(), before.size() * kNvItemBufferBytes);
  for (std::size_t i = 0; i < before.size(); ++i) {
    EXPECT_EQ(backup.substr(i * kNvItemBufferBytes, kNvItemBytes), before[i]);
    EXPECT_EQ(backup.substr(i * kNvItemBufferBytes + kNvItemBytes, kNvItemBufferBytes - kNvItemBytes),
              std::string(kNvItemBufferBytes - kNvItemBytes, '\0'));
  }
}

TEST_F(WholePackageDiag, ConsoleLeavesOutAnItemWhoseReadFailed) {
  Modsim sim(ModsimArgs({"--fault", "nv-read-fail:453"}), kClockSpeed);
  ASSERT_TRUE(sim.Ready()) << sim.Output();
  ASSERT_TRUE(sim.WaitForPort(1));
  const std::string item10 = NvItemBytes(sim, 10), item550 = NvItemBytes(sim, 550);

  std::string printed;
  EXPECT_EQ(RunConsole(kDiagPort, Programmer(), &printed), 0) << printed;
  SCOPED_TRACE(printed + sim.Journal());

  EXPECT_TRUE(Has(printed, "[Info]---->: In Diagnostics Port(Step 3-1): Find and check Diagnostics port... \n"));
  EXPECT_TRUE(Has(printed, "  ********************  WholePackageUpdate SUCCEED  ********************\n"));
  std::string backup = ReadBytes(BackupFile());
  ASSERT_EQ(backup.size(), 3u * kNvItemBufferBytes);
  EXPECT_EQ(backup.substr(0, kNvItemBytes), item10);
  EXPECT_EQ(backup.substr(kNvItemBufferBytes, kNvItemBytes), item550);
  // Erased by the download and never written back with a buffer that was not read.
  EXPECT_EQ(NvItemBytes(sim, 10), item10);
  EXPECT_EQ(NvItemBytes(sim, 550), item550);
  EXPECT_FALSE(fs::exists(sim.StateDir() + "nv/453.bin"));
  EXPECT_FALSE(Has(sim.Journal(), "diag: nv write 453"));
}

TEST_F(WholePackageDiag, EraseAllWithoutAnNvItemToKeepIsRefusedBeforeTheSwitch) {
  struct Case { const char* list; bool console; };  // null: no list file
  const Case cases[] = {{nullptr, false}, {"\n\r\n\n", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.console ? "empty list, console" : "no list, windowed");
    if (c.list) std::ofstream(m_dir / "fw/NVbackup_modem.txt", std::ios::trunc) << c.list;
    else fs::remove(m_dir / "fw/NVbackup_modem.txt");
    fs::remove(Work("WholePKUpdate.log"));
    Modsim sim(ModsimArgs({}), kClockSpeed);
    ASSERT_TRUE(sim.Ready()) << sim.Output();
    ASSERT_TRUE(sim.WaitForPort(1));
    const std::string item550 = NvItemBytes(sim, 550);

    if (c.console) {
      std::string printed;
      EXPECT_EQ(RunConsole(kDiagPort, Programmer(), &printed), -1) << printed;
      EXPECT_TRUE(Has(printed, "[Error]---->: In Diagnostics Port(Step 0-3): Getting NVbackup_modem.txt information "
                               "fail!!! \n")) << printed;
      EXPECT_TRUE(Has(printed, "erase all would lose the module's NV")) << printed;
    } else {
      Outcome out = RunGui(kDiagPort, Programmer());
      EXPECT_EQ(out.failedRetry, std::vector<LPARAM>{-1});
      EXPECT_TRUE(out.succeededReboot.empty());
      const std::string log = ReadBytes(Work("WholePKUpdate.log"));
      EXPECT_TRUE(Has(log, "Getting NVbackup_modem.txt information fail...")) << log;
      EXPECT_TRUE(Has(log, "erase all would lose the module's NV")) << log;
    }
    const std::string journal = sim.Journal();
    EXPECT_FALSE(Has(journal, "reboot to download mode")) << journal;
    EXPECT_EQ(BackupFile(), "");
    EXPECT_EQ(NvItemBytes(sim, 550), item550);
  }
}

TEST_F(WholePackageDiag, WithoutEraseAllAMissingNvListIsOnlyNoted) {
  g_eraseAll = 0;
  fs::remove(m_dir / "fw/NVbackup_modem.txt");
  Modsim sim(ModsimArgs({}), kClockSpeed);
  ASSERT_TRUE(sim.Ready()) << sim.Output();
  ASSERT_TRUE(sim.WaitForPort(1));

  Outcome out = RunGui(kDiagPort, Programmer());

  EXPECT_EQ(out.succeededReboot, std::vector<WPARAM>{2});
  EXPECT_TRUE(out.failedRetry.empty());
  EXPECT_TRUE(Has(ReadBytes(Work("WholePKUpdate.log")), "no NV item is backed up"));
  EXPECT_EQ(BackupFile(), "");
  EXPECT_TRUE(Has(sim.Journal(), "qdloader: reset"));
}

TEST_F(WholePackageDiag, ModuleThatDoesNotAnswerTheNvLibraryIsNotSwitched) {
  Modsim sim(ModsimArgs({"--fault", "silent"}), kClockSpeed);
  ASSERT_TRUE(sim.Ready()) << sim.Output();
  ASSERT_TRUE(sim.WaitForPort(1));

  Outcome out = RunGui(kDiagPort, Programmer());

  EXPECT_EQ(out.failedRetry, std::vector<LPARAM>{-1});
  EXPECT_TRUE(out.succeededReboot.empty());
  EXPECT_FALSE(out.Said("Getting NVbackup_modem.txt information success..."));
  EXPECT_TRUE(Has(ReadBytes(Work("WholePKUpdate.log")), "Getting NVbackup_modem.txt information fail..."));
  EXPECT_FALSE(Has(sim.Journal(), "reboot to download mode"));
}

// The erase took the NV items; a run that cannot write them back did not succeed.
TEST_F(WholePackageDiag, NvItemsNotWrittenBackAreAFailure) {
  {
    SCOPED_TRACE("windowed, the module silent after the download");
    Modsim sim(ModsimArgs({"--fault", "silent-after-download"}), kClockSpeed);
    ASSERT_TRUE(sim.Ready()) << sim.Output();
    ASSERT_TRUE(sim.WaitForPort(1));
    Outcome out = RunGui(kDiagPort, Programmer());
    EXPECT_EQ(out.failedRetry, std::vector<LPARAM>{-1});
    EXPECT_TRUE(out.succeededReboot.empty());
    EXPECT_TRUE(Has(ReadBytes(Work("WholePKUpdate.log")), "Restore NV Failed!"));
    EXPECT_TRUE(Has(sim.Journal(), "qdloader: reset"));
  }
  {
    SCOPED_TRACE("console, the module silent after the download");
    Modsim sim(ModsimArgs({"--fault", "silent-after-download"}), kClockSpeed);
    ASSERT_TRUE(sim.Ready()) << sim.Output();
    ASSERT_TRUE(sim.WaitForPort(1));
    std::string printed;
    EXPECT_EQ(RunConsole(kDiagPort, Programmer(), &printed), -1) << printed;
    EXPECT_TRUE(Has(printed, "[Error]---->: In Diagnostics Port(Step 3-2): Restore NV failed!!!! \n")) << printed;
    EXPECT_TRUE(Has(printed, "  ********************  WholePackageUpdate FAILED  *********************\n"));
    EXPECT_FALSE(Has(printed, "WholePackageUpdate SUCCEED"));
  }
  {
    SCOPED_TRACE("windowed, the module gone after the download");
    auto sim = std::make_unique<Modsim>(ModsimArgs({}), 100);
    ASSERT_TRUE(sim->Ready()) << sim->Output();
    ASSERT_TRUE(sim->WaitForPort(1));
    StartGui(kDiagPort, Programmer());
    ASSERT_TRUE(sim->WaitForJournal("qdloader: reset", 60000)) << sim->Journal();
    sim.reset();
    Outcome out = FinishGui();
    EXPECT_EQ(out.failedRetry, std::vector<LPARAM>{-1});
    EXPECT_TRUE(out.succeededReboot.empty());
  }
}

TEST_F(WholePackageDiag, NvMethodOneLeavesBackupAndRestoreOut) {
  UseSettings({"NVMETHOD=1"});
  Modsim sim(ModsimArgs({}), kClockSpeed);
  ASSERT_TRUE(sim.Ready()) << sim.Output();
  ASSERT_TRUE(sim.WaitForPort(1));

  Outcome out = RunGui(kDiagPort, Programmer());

  EXPECT_EQ(out.succeededReboot, std::vector<WPARAM>{2});
  EXPECT_FALSE(out.Said("Getting NVbackup_modem.txt information..."));
  EXPECT_EQ(BackupFile(), "");
  EXPECT_FALSE(Has(sim.Journal(), "diag: nv"));
}

}  // namespace
}  // namespace wholepackage_e2e
