// Whole-package update from the Diagnostics port: NV items saved through the NV item
// library before an erase-all download and written back afterwards.
#include "tests/e2e/wholepackage_e2e.h"

#include "device/Reporter.h"
#include "engine/UpdateEngine.h"
#include "platform/core/Clock.h"

#include <algorithm>
#include <csignal>
#include <sys/resource.h>

namespace wholepackage_e2e {
namespace {

// Each NV item occupies one 8192-byte buffer in the backup file: its 128 value bytes, then zeros
// to the end of the buffer.
constexpr int kNvItemBufferBytes = 8192;
constexpr int kNvItemBytes = 128;

// Every test in this fixture runs through the Diagnostics port with erase all chosen; a test that
// needs it off clears choices.eraseAll itself.
class WholePackageDiag : public WholePackageE2e {
protected:
  // The base SetUp runs first so these choices override its defaults rather than being overwritten
  // by them.
  void SetUp() override {
    WholePackageE2e::SetUp();
    choices.portType = PORT_TYPE_DIAGNOSTICS;
    choices.eraseAll = true;
  }
  // The one backup file under NVBAK.
  std::string BackupFile() {
    // With no NVBAK directory, or an empty one, the result is the empty string, which the tests
    // compare against to mean no backup was made.
    std::string found;
    if (fs::exists(Work("NVBAK")))
      for (const auto& entry : fs::directory_iterator(Work("NVBAK"))) found = entry.path().string();
    return found;
  }
};

TEST_F(WholePackageDiag, NvItemsSurviveAnEraseAllDownload) {
  Modsim sim(ModsimArgs({}), kClockSpeed);
  ASSERT_TRUE(sim.Ready()) << sim.Output();
  // COM1 is the Diagnostics port, the ttyUSB0 node under the simulator's root.
  ASSERT_TRUE(sim.WaitForPort(1));
  // Each of these items is read from the simulator before the run and compared after it, so a
  // value the erase lost and the restore did not bring back shows up here.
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
  // Four items make 4 × 8192 = 32768 bytes, the full size the cut-file test below also expects.
  ASSERT_EQ(backup.size(), before.size() * kNvItemBufferBytes);
  for (std::size_t i = 0; i < before.size(); ++i) {
    // The value sits at the start of each buffer: item i begins at i × 8192.
    EXPECT_EQ(backup.substr(i * kNvItemBufferBytes, kNvItemBytes), before[i]);
    // The remaining 8192 − 128 = 8064 bytes of every buffer must be zeros.
    EXPECT_EQ(backup.substr(i * kNvItemBufferBytes + kNvItemBytes, kNvItemBufferBytes - kNvItemBytes),
              std::string(kNvItemBufferBytes - kNvItemBytes, '\0'));
  }
}

// An item the module answers as "no such item" (453) or "never written" (4711, which it
// does not hold) has nothing an erase could lose: it is named and left out.
TEST_F(WholePackageDiag, ConsoleLeavesOutAnItemThatHoldsNothing) {
  // Item 4711 is added to the list although the simulator holds no such item, so it reads as never
  // written.
  std::ofstream(m_dir / "fw/NVbackup_modem.txt", std::ios::app) << "4711 nv_unwritten\n";
  // The fault makes the module answer item 453 as having no such item.
  Modsim sim(ModsimArgs({"--fault", "nv-read-no-item:453"}), kClockSpeed);
  ASSERT_TRUE(sim.Ready()) << sim.Output();
  ASSERT_TRUE(sim.WaitForPort(1));
  const std::string item10 = NvItemBytes(sim, 10), item550 = NvItemBytes(sim, 550);

  std::string printed;
  EXPECT_EQ(RunConsole(kDiagPort, Programmer(), &printed), 0) << printed;
  SCOPED_TRACE(printed + sim.Journal());

  EXPECT_TRUE(Has(printed, "[Info]---->: In Diagnostics Port(Step 3-1): Find and check Diagnostics port... \n"));
  EXPECT_TRUE(Has(printed, "  ********************  WholePackageUpdate SUCCEED  ********************\n"));
  EXPECT_TRUE(Has(printed, "[Warning]---->: In Diagnostics Port(Step 0-3): NV items not read, left out of the backup: "
                           "453, 4711 \n"));
  EXPECT_TRUE(Has(ReadBytes(Work("WholePKUpdate.log")), "NV items not read, left out of the backup: 453, 4711"));
  std::string backup = ReadBytes(BackupFile());
  // Of the five listed items, 453 and 4711 are left out, leaving three buffers: 10, 550 and 6828
  // in list order, so 550 starts at byte 8192.
  ASSERT_EQ(backup.size(), 3u * kNvItemBufferBytes);
  EXPECT_EQ(backup.substr(0, kNvItemBytes), item10);
  EXPECT_EQ(backup.substr(kNvItemBufferBytes, kNvItemBytes), item550);
  // Erased by the download and never written back with a buffer that was not read.
  EXPECT_EQ(NvItemBytes(sim, 10), item10);
  EXPECT_EQ(NvItemBytes(sim, 550), item550);
  // Item 453 was never read, so nothing was written back and its state file does not exist.
  EXPECT_FALSE(fs::exists(sim.StateDir() + "nv/453.bin"));
  EXPECT_FALSE(Has(sim.Journal(), "diag: nv write 453"));
}

// An item whose read failed may hold a value: an erase all stops before the switch and
// says how to go on; without erase all the run goes on with the warning.
TEST_F(WholePackageDiag, AnItemWhoseReadFailedStopsAnEraseAllBeforeTheSwitch) {
  // The message must match exactly, as it is sought in the console output, the log and the message
  // boxes.
  const char* kStop = "NV items not read: 453. Erase all would lose them! To update without them, remove them from "
                      "NVbackup_modem.txt.";
  struct Case { bool eraseAll; bool console; };
  // With erase all the console run returns -1 and prints the stop message; without it the same
  // failed read is only a warning and the run returns 0.
  for (const Case c : {Case{true, true}, Case{true, false}, Case{false, true}}) {
    SCOPED_TRACE(std::string(c.eraseAll ? "erase all" : "no erase all") + (c.console ? ", console" : ", windowed"));
    choices.eraseAll = c.eraseAll;
    // Message boxes from the previous case are cleared so each case checks only its own.
    boxes.clear();
    fs::remove(Work("WholePKUpdate.log"));
    Modsim sim(ModsimArgs({"--fault", "nv-read-fail:453"}), kClockSpeed);
    ASSERT_TRUE(sim.Ready()) << sim.Output();
    ASSERT_TRUE(sim.WaitForPort(1));
    const std::string item453 = NvItemBytes(sim, 453);

    if (c.console) {
      std::string printed;
      EXPECT_EQ(RunConsole(kDiagPort, Programmer(), &printed), c.eraseAll ? -1 : 0) << printed;
      EXPECT_EQ(Has(printed, std::string("[Error]---->: In Diagnostics Port(Step 0-3): ") + kStop), c.eraseAll)
          << printed;
      EXPECT_TRUE(Has(printed, "NV items not read, left out of the backup: 453")) << printed;
    } else {
      Outcome out = RunGui(kDiagPort, Programmer());
      // The windowed run with erase all ends in one failed retry with -1 and shows the stop
      // message in a box.
      EXPECT_EQ(out.failedRetry, std::vector<LPARAM>{-1});
      EXPECT_TRUE(out.succeededReboot.empty());
      EXPECT_NE(std::find(boxes.begin(), boxes.end(), kStop), boxes.end());
    }
    EXPECT_EQ(Has(ReadBytes(Work("WholePKUpdate.log")), kStop), c.eraseAll);
    const std::string journal = sim.Journal();
    // The module is switched to download mode exactly in the case without erase all.
    EXPECT_EQ(Has(journal, "reboot to download mode"), !c.eraseAll) << journal;
    // Item 453 keeps its value in every case: no erase took place before the stop.
    EXPECT_EQ(NvItemBytes(sim, 453), item453);
  }
}

TEST_F(WholePackageDiag, EraseAllWithoutAnNvItemToKeepIsRefusedBeforeTheSwitch) {
  // The second case's list holds only blank lines, some ending in CR, so it names no item at all.
  struct Case { const char* list; bool console; };  // null: no list file
  const Case cases[] = {{nullptr, false}, {"\n\r\n\n", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.console ? "empty list, console" : "no list, windowed");
    // The list file is rewritten or removed before each case, and the log removed, so a case sees
    // nothing left from the other.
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
    // No backup file is made when the run is refused before reading any item.
    EXPECT_EQ(BackupFile(), "");
    EXPECT_EQ(NvItemBytes(sim, 550), item550);
  }
}

// Without erase all no NV item is at risk, so a missing list is logged and the run goes on to the
// module's reset.
TEST_F(WholePackageDiag, WithoutEraseAllAMissingNvListIsOnlyNoted) {
  choices.eraseAll = false;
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

// With the silent fault the module gives the NV item library no answer; the run fails before any
// reboot to download mode.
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
    // The module takes the download but stays silent afterwards, so the NV items cannot be written
    // back.
    Modsim sim(ModsimArgs({"--fault", "silent-after-download"}), kClockSpeed);
    ASSERT_TRUE(sim.Ready()) << sim.Output();
    ASSERT_TRUE(sim.WaitForPort(1));
    Outcome out = RunGui(kDiagPort, Programmer());
    EXPECT_EQ(out.failedRetry, std::vector<LPARAM>{-1});
    EXPECT_TRUE(out.succeededReboot.empty());
    EXPECT_TRUE(Has(ReadBytes(Work("WholePKUpdate.log")), "Restore NV Failed!"));
    // The reset in the journal shows the download itself finished before the restore failed.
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
    // A faster clock, and a pointer so the simulator can be destroyed while the windowed run is
    // still going.
    auto sim = std::make_unique<Modsim>(ModsimArgs({}), 100);
    ASSERT_TRUE(sim->Ready()) << sim->Output();
    ASSERT_TRUE(sim->WaitForPort(1));
    StartGui(kDiagPort, Programmer());
    // Up to 60 real seconds for the download to reach the reset.
    ASSERT_TRUE(sim->WaitForJournal("qdloader: reset", 60000)) << sim->Journal();
    // Destroying the simulator stops it and removes its device root, so the module never comes
    // back for the restore.
    sim.reset();
    Outcome out = FinishGui();
    EXPECT_EQ(out.failedRetry, std::vector<LPARAM>{-1});
    EXPECT_TRUE(out.succeededReboot.empty());
  }
}

// After the erase an item the module refuses to take back is lost: the run fails and
// names it, and the items that failed to read as well.
TEST_F(WholePackageDiag, ItemsNotWrittenBackFailTheRestoreAndAreNamed) {
  for (bool console : {true, false}) {
    SCOPED_TRACE(console ? "console" : "windowed");
    fs::remove(Work("WholePKUpdate.log"));
    // Item 550 is refused on write and 453 reads as no such item, so both lists appear in the same
    // run.
    Modsim sim(ModsimArgs({"--fault", "nv-write-fail:550", "--fault", "nv-read-no-item:453"}), kClockSpeed);
    ASSERT_TRUE(sim.Ready()) << sim.Output();
    ASSERT_TRUE(sim.WaitForPort(1));
    const std::string item10 = NvItemBytes(sim, 10);

    if (console) {
      std::string printed;
      EXPECT_EQ(RunConsole(kDiagPort, Programmer(), &printed), -1) << printed;
      EXPECT_TRUE(Has(printed, "[Error]---->: In Diagnostics Port(Step 3-2): NV items not written back: 550 \n"))
          << printed;
      EXPECT_TRUE(Has(printed, "[Error]---->: In Diagnostics Port(Step 3-2): Restore NV failed!!!! \n"));
      EXPECT_TRUE(Has(printed, "WholePackageUpdate FAILED"));
      EXPECT_FALSE(Has(printed, "WholePackageUpdate SUCCEED"));
    } else {
      Outcome out = RunGui(kDiagPort, Programmer());
      EXPECT_EQ(out.failedRetry, std::vector<LPARAM>{-1});
      EXPECT_TRUE(out.succeededReboot.empty());
      for (const char* line : {"NV items not read, left out of the backup: 453", "NV items not written back: 550"}) {
        EXPECT_NE(std::find(out.toolOutput.begin(), out.toolOutput.end(), line), out.toolOutput.end()) << line;
      }
    }
    const std::string log = ReadBytes(Work("WholePKUpdate.log"));
    EXPECT_TRUE(Has(log, "NV items not read, left out of the backup: 453")) << log;
    EXPECT_TRUE(Has(log, "NV items not written back: 550")) << log;
    if (!console) {
      EXPECT_TRUE(Has(log, "Restore NV Failed!")) << log;
    }
    // Item 10 still reads as before, so the items other than 550 were written back.
    EXPECT_EQ(NvItemBytes(sim, 10), item10);  // the others were written back
    // The journal shows that the module was asked to write 550 and answered with a status.
    EXPECT_TRUE(Has(sim.Journal(), "diag: nv write 550 status"));
  }
}

// A backup file cut short (here by a file-size limit) does not hold the items: the run
// stops before the module is switched, let alone erased.
TEST_F(WholePackageDiag, ACutBackupFileStopsTheRunBeforeTheSwitch) {
  Modsim sim(ModsimArgs({}), kClockSpeed);
  ASSERT_TRUE(sim.Ready()) << sim.Output();
  ASSERT_TRUE(sim.WaitForPort(1));

  // Two 8192-byte records make 16384 bytes; the remaining 3616 bytes cover only part of the third,
  // out of the 32768 the four items need.
  constexpr rlim_t kLimitBytes = 20000;  // two records and part of a third
  rlimit before{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
  rlimit limited = before;
  limited.rlim_cur = kLimitBytes;
  // With SIGXFSZ ignored, a write past the limit fails with an error instead of ending the test
  // process.
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
  Outcome out = RunGui(kDiagPort, Programmer());
  // The limit and the handler are put back right after the run, before any check, so later tests
  // write normally.
  setrlimit(RLIMIT_FSIZE, &before);
  std::signal(SIGXFSZ, oldHandler);

  EXPECT_EQ(out.failedRetry, std::vector<LPARAM>{-1});
  EXPECT_TRUE(out.succeededReboot.empty());
  const std::string log = ReadBytes(Work("WholePKUpdate.log"));
  EXPECT_TRUE(Has(log, "NV backup file ./NVBAK/Time_")) << log;
  EXPECT_TRUE(Has(log, "_nvbak.bin not written: 20000 of 32768 bytes written")) << log;
  EXPECT_TRUE(Has(log, "Getting NVbackup_modem.txt information fail...")) << log;
  // The run stopped before the switch, so the module was neither rebooted nor erased.
  EXPECT_FALSE(Has(sim.Journal(), "reboot to download mode")) << sim.Journal();
}

// Backup files are named from the tick count; one that is there already is kept.
TEST_F(WholePackageDiag, AnNvBackupFileThatExistsIsKept) {
  Modsim sim(ModsimArgs({}), kClockSpeed);
  ASSERT_TRUE(sim.Ready()) << sim.Output();
  ASSERT_TRUE(sim.WaitForPort(1));
  // The engine is called directly so the backup's file name can be fixed through the manual clock.
  CUpdateEngine engine;
  int count = 0;
  engine.LoadNvItemList(AnsiToWide((m_dir / "fw/NVbackup_modem.txt").string()), &count);
  // The list in the firmware folder names four items.
  ASSERT_EQ(count, 4);
  fs::create_directories(Work("NVBAK"));
  std::ofstream(Work("NVBAK/Time_123456_nvbak.bin")) << "earlier backup";
  // DateTheFile gives the existing file the date that the expected kept name below carries.
  DateTheFile(Work("NVBAK/Time_123456_nvbak.bin"));

  // With the clock at 123456 the new backup is named Time_123456_nvbak.bin, the name the earlier
  // file already holds.
  qm::UseManualClock(123456);
  ConsoleReporter report(LogTarget::WholePackage);
  std::wstring path;
  testing::internal::CaptureStdout();
  const int result = engine.QmslBackupNv(report, L".", &path, count, 1, true);
  const std::string printed = testing::internal::GetCapturedStdout();
  // The real clock is restored before any check so later tests are not left on the manual one.
  qm::UseRealClock();

  EXPECT_EQ(result, 1) << printed;
  EXPECT_EQ(WideToAnsi(path), "./NVBAK/Time_123456_nvbak.bin");
  // All four items were saved: 4 × 8192 = 32768 bytes in the new file under the old name.
  EXPECT_EQ(ReadBytes(Work("NVBAK/Time_123456_nvbak.bin")).size(), 4u * kNvItemBufferBytes);
  EXPECT_EQ(ReadBytes(Work("NVBAK/Time-Time20240305060708_123456_nvbak.bin")), "earlier backup");
  EXPECT_TRUE(Has(printed, "[Info]---->: Earlier backup ./NVBAK/Time_123456_nvbak.bin kept as "
                           "./NVBAK/Time-Time20240305060708_123456_nvbak.bin \n")) << printed;
}

// With NVMETHOD=1 the run neither reads nor writes NV items: the journal has no NV traffic and no
// backup file appears.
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
