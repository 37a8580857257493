// Sahara reset (mode 5) from every kind of port, the early failures of modes 3 to 5, and
// the refusal of every other start while a run holds the module.
#include "tests/e2e/manualnv_e2e.h"
#include "tests/support/WorkflowMessageText.h"

namespace manualnv_e2e {
namespace {

// Each case starts a fresh modsim; the AT and modem ports must show the AT reboot command in the
// journal, the Diagnostics case has no switch line to check, and the QDLoader case is put into
// download mode before the run.
TEST_F(ManualNvE2e, SaharaResetFromEveryPortResetsShakesHandsAndRestarts) {
  struct Case { std::string port; const char* switchLine; };
  const Case cases[] = {
      {kAtPort, "AT <- at+qsyscmd=\"sys_reboot edl\""},
      {kModemPort, "Modem <- at+qsyscmd=\"sys_reboot edl\""},
      {kDiagPort, nullptr},
      {kQdlPort, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.port);
    Modsim sim(ModsimArgs({}), kClockSpeed);
    ASSERT_TRUE(sim.Ready()) << sim.Output();
    if (c.port == kQdlPort) {
      ASSERT_TRUE(EnterDownloadMode(sim));
    }

    Outcome out = RunMode(MODE_SAHARA_RESET, c.port);

    ASSERT_FALSE(out.status.empty());
    EXPECT_EQ(out.status.back(), "[SAHARA RESET]: Reset success!!!");
    EXPECT_TRUE(out.Said("[SAHARA RESET]: Switch success! Prepare to execute SAHARA reset operation..."));
    EXPECT_TRUE(out.Said("[SAHARA]: Module restarting, please waiting!!!"));
    EXPECT_TRUE(out.failedRetry.empty());
    EXPECT_TRUE(out.slotCleared);
    // Three loader children: the Sahara reset, the long handshake with the programmer and the
    // reset, in the order the journal check below requires.
    EXPECT_EQ(out.childStarted, 3);
    // Two normal-mode starts: the one when modsim came up and the one after the reset.
    EXPECT_TRUE(WaitForCount(sim, "ports up: normal mode", 2)) << sim.Journal();
    const std::string journal = sim.Journal();
    if (c.switchLine) {
      EXPECT_TRUE(Has(journal, c.switchLine)) << journal;
    }
    EXPECT_TRUE(InOrder(journal, {"ports up: download mode", "qdloader: sahara reset",
                                  "qdloader: sahara long handshake, programmer prog_firehose_nand.mbn",
                                  "qdloader: reset", "ports up: normal mode"}))
        << journal;
    const std::string log = ReadBytes(Work("WholePKUpdate.log"));
    EXPECT_TRUE(Has(log, "************ WholePackageUpdate5 SUCCEED  ************")) << log;
    // Removing the log keeps the next case from passing on this case's SUCCEED line.
    fs::remove(Work("WholePKUpdate.log"));
  }
}

// Each case pairs a mode with a port it cannot use; only modes 3 and 4 post one failed-retry
// message, with both parameters zero.
TEST_F(ManualNvE2e, UnusablePortsFailAtOnceAndOnlyModesThreeAndFourAskForAnotherPort) {
  Modsim sim(ModsimArgs({}), kClockSpeed);
  ASSERT_TRUE(sim.Ready()) << sim.Output();
  const std::string noCom = "USB Diagnostics Port [ttyUSB0]";
  struct Case { int mode; std::string port; std::vector<std::string> status; bool retry; };
  const Case cases[] = {
      {MODE_NV_BACKUP, kAtPort, {"Manual backup NV fail!!!"}, false},
      {MODE_NV_BACKUP, noCom, {"Retrieving port...", "Manual backup NV fail!!!"}, true},
      {MODE_NV_RESTORE, noCom, {"Retrieving port...", MANUAL_RESTORE_FAILED_TEXT}, true},
      {MODE_SAHARA_RESET, noCom,
       {"[SAHARA RESET]: Retrieving port...", "[SAHARA RESET]: Reset fail!!! Please check module or restart module!"},
       false},
  };
  // The restore's dump is checked before the port is: a good one.
  fs::create_directories(Work("ZVAK"));
  std::ofstream(Work("ZVAK/Time1_efs2_nvbak.zvak"), std::ios::binary) << std::string(4096, 'N');
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.mode) + " " + c.port);
    fs::remove(Work("WholePKUpdate.log"));
    // Every mode is given the same dump path, but only the restore reads it.
    Outcome out = RunMode(c.mode, c.port, Work("ZVAK/Time1_efs2_nvbak.zvak"));
    EXPECT_EQ(out.status, c.status);
    if (c.retry) {
      EXPECT_EQ(out.failedRetry, (std::vector<std::pair<WPARAM, LPARAM>>{{0, 0}}));
    } else {
      EXPECT_TRUE(out.failedRetry.empty());
    }
    EXPECT_TRUE(out.slotCleared);
    EXPECT_EQ(out.childStarted, 0);
    const std::string n = std::to_string(c.mode);
    const std::string log = ReadBytes(Work("WholePKUpdate.log"));
    // Mode 5 logs "WholePackageUpdate5" with no space before the number and two spaces before the
    // asterisk, while modes 3 and 4 log "WholePackageUpdate N FAILED".
    EXPECT_TRUE(Has(log, c.mode == MODE_SAHARA_RESET ? "WholePackageUpdate5 FAILED  *" : "WholePackageUpdate " + n + " FAILED"))
        << log;
  }
  // Nothing reached the module.
  EXPECT_FALSE(Has(sim.Journal(), "AT <-")) << sim.Journal();
  EXPECT_FALSE(Has(sim.Journal(), "download mode")) << sim.Journal();
}

// The restore starts from the QDLoader port while the module is still in normal mode, so it has to
// wait; clock speed 3 instead of kClockSpeed (20) stretches that wait.
TEST_F(ManualNvE2e, WhileARunHoldsTheModuleEveryOtherStartIsRefused) {
  // A slower clock leaves time to try the other starts while this run waits.
  Modsim sim(ModsimArgs({}), 3);
  ASSERT_TRUE(sim.Ready()) << sim.Output();
  fs::create_directories(Work("ZVAK"));
  const std::string dump = Work("ZVAK/Mine_efs2_nvbak.zvak");
  const std::string restored(4096, 'R');
  std::ofstream(dump, std::ios::binary) << restored;

  ASSERT_TRUE(Begin(MODE_NV_RESTORE, kQdlPort, Programmer(), dump, window));
  // One status text means the restore has started, and it cannot go on until EnterDownloadMode
  // below brings the QDLoader port up.
  ASSERT_TRUE(window.WaitFor(UM_STATUS_TEXT, 1));  // waiting for the QDLoader port

  // Each of these would open the module's port while the restore switches it (opening
  // the one port object closes what the restore holds).
  qm::RecordingWindow other(&WorkflowMessageText);
  // Every mode from 1 to MODE_COUNT is refused, the restore's own mode included, and the other
  // window must receive no post at all.
  for (int mode = 1; mode <= ComThread_Process::MODE_COUNT; ++mode) {
    EXPECT_FALSE(Begin(mode, kAtPort, (m_dir / "elsewhere/other_programmer.mbn").string(),
                       Work("ZVAK/Other_fsg_x.zvak"), other))
        << "mode " << mode;
  }
  EXPECT_TRUE(link->IsBusy(MODE_NV_RESTORE));

  // Switching by hand lets the waiting restore continue.
  ASSERT_TRUE(EnterDownloadMode(sim));
  ASSERT_TRUE(WaitForEnd(MODE_NV_RESTORE));
  EXPECT_TRUE(other.Records().empty());
  Outcome out = Gather(window);
  ASSERT_FALSE(out.status.empty());
  EXPECT_EQ(out.status.back(), "Manual restore NV success!!!");
  // The partition holds the 'R' dump and not the other starts' file, so none of the refused starts
  // wrote anything.
  EXPECT_EQ(Partition(sim, "efs2"), restored);
  EXPECT_FALSE(Has(sim.Journal(), "AT <-")) << sim.Journal();
  // The restore uses the short handshake, not the long one of the Sahara reset, and the empty AT
  // journal shows the AT port named by the refused starts was never used.
  EXPECT_TRUE(Has(sim.Journal(), "qdloader: sahara short handshake, programmer prog_firehose_nand.mbn")) << sim.Journal();
  EXPECT_TRUE(Has(ReadBytes(Work("Zorvane_NVBak_Restore.xml")), "filename=\"" + dump + "\""));
}

}  // namespace
}  // namespace manualnv_e2e
