// Manual NV backup (mode 3) and restore (mode 4) against modsim and the stand-in loaders:
// the dumps hold the module's NV partitions, a restore writes a changed partition back,
// and each failing loader step ends the run with its code.
#include "tests/e2e/manualnv_e2e.h"

#include <algorithm>

namespace manualnv_e2e {
namespace {

const char* const kMayBeInDownloadMode =
    "The module may be in download mode: the Sahara reset, or an update through its QDLoader port, brings it back";

TEST_F(ManualNvE2e, BackupFromDiagnosticsOrQdloaderPortDumpsTheNvPartitionsAndResets) {
  for (const std::string& port : {kDiagPort, kQdlPort}) {
    SCOPED_TRACE(port);
    Modsim sim(ModsimArgs({}), kClockSpeed);
    ASSERT_TRUE(sim.Ready()) << sim.Output();
    if (port == kQdlPort) {
      ASSERT_TRUE(EnterDownloadMode(sim));
    }
    fs::remove_all(Work("ZVAK"));

    Outcome out = RunMode(MODE_NV_BACKUP, port);

    ASSERT_FALSE(out.status.empty());
    EXPECT_EQ(out.status.back(), "Manual backup NV success!!!");
    EXPECT_TRUE(out.Said("[Countdown] : 1 (s) to backup NV files, please wait..."));
    EXPECT_TRUE(out.Said("[NV BACKUP]: Please wait until the module restart finish!!!"));
    EXPECT_TRUE(out.failedRetry.empty());
    EXPECT_TRUE(out.slotCleared);
    EXPECT_EQ(out.childStarted, 3);  // handshake, NV read, reset
    const auto dumps = DumpsOfReadList();
    ASSERT_EQ(dumps.size(), 2u);
    for (const auto& [file, label] : dumps) {
      EXPECT_EQ(file.rfind("ZVAK/", 0), 0u) << file;
      const std::string dump = ReadBytes(Work(file));
      EXPECT_FALSE(dump.empty()) << file;
      EXPECT_EQ(dump, Partition(sim, label)) << file;
    }
    EXPECT_TRUE(WaitForCount(sim, "ports up: normal mode", 2)) << sim.Journal();
    EXPECT_TRUE(InOrder(sim.Journal(), {"ports up: download mode", "qdloader: read efs2", "qdloader: read fsg",
                                        "qdloader: reset", "ports up: normal mode"}))
        << sim.Journal();
    const std::string log = ReadBytes(Work("WholePKUpdate.log"));
    EXPECT_TRUE(InOrder(log, {"************* WholePackageUpdate 3 *************",
                              "************ WholePackageUpdate 3 SUCCEED ************"}))
        << log;
  }
}

TEST_F(ManualNvE2e, RestoreWritesAChangedPartitionBackFromItsDump) {
  Modsim sim(ModsimArgs({}), kClockSpeed);
  ASSERT_TRUE(sim.Ready()) << sim.Output();
  const std::string efs2Dump = BackUpEfs2(sim);
  ASSERT_FALSE(efs2Dump.empty());
  const std::string saved = ReadBytes(efs2Dump);
  const std::string changed(saved.size(), 'X');
  std::ofstream(sim.StateDir() + "partitions/efs2.bin", std::ios::binary) << changed;
  ASSERT_EQ(Partition(sim, "efs2"), changed);
  const std::string fsg = Partition(sim, "fsg");

  Outcome out = RunMode(MODE_NV_RESTORE, kDiagPort, efs2Dump);

  ASSERT_FALSE(out.status.empty());
  EXPECT_EQ(out.status.back(), "Manual restore NV success!!!");
  EXPECT_TRUE(out.Said("[NV RESTORE]: Finish set active partition..."));
  EXPECT_TRUE(out.slotCleared);
  EXPECT_EQ(out.childStarted, 4);  // handshake, NV write, set active, reset
  EXPECT_EQ(Partition(sim, "efs2"), saved);
  EXPECT_EQ(Partition(sim, "fsg"), fsg);
  EXPECT_TRUE(WaitForCount(sim, "ports up: normal mode", 3));
  EXPECT_TRUE(InOrder(sim.Journal(), {"qdloader: program efs2", "qdloader: active partition 0", "qdloader: reset",
                                      "ports up: normal mode"}))
      << sim.Journal();
  const std::string xml = ReadBytes(Work("Zorvane_NVBak_Restore.xml"));
  EXPECT_TRUE(Has(xml, "filename=\"" + efs2Dump + "\"")) << xml;
}

// Rows whose labels hold "efs2" beside the row efs2 itself: the backup reads efs2, and
// the restore writes its dump back into efs2, at efs2's start sector.
TEST_F(ManualNvE2e, BackupAndRestoreTakeTheRowLabelledEfs2AmongSimilarRows) {
  const std::string list = (m_dir / "fw/rawprogram_nand_p4k_b256k.xml").string();
  const std::string original = ReadBytes(list);
  auto row = [](const char* label, const char* start, const char* sectors) {
    return std::string("  <program PAGES_PER_BLOCK=\"64\" SECTOR_SIZE_IN_BYTES=\"4096\" filename=\"\" label=\"") + label +
           "\" num_partition_sectors=\"" + sectors + "\" physical_partition_number=\"0\" start_sector=\"" + start +
           "\" />\n";
  };
  struct Case { const char* name; std::string before, after; };
  const Case cases[] = {{"a row efs2_backup before efs2", row("efs2_backup", "90", "1"), ""},
                        {"a row efs2bak after efs2", "", row("efs2bak", "299", "2")}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t efs2Row = original.find("  <program PAGES_PER_BLOCK=\"64\" SECTOR_SIZE_IN_BYTES=\"4096\" filename=\"\" label=\"efs2\"");
    ASSERT_NE(efs2Row, std::string::npos);
    const std::size_t next = original.find('\n', efs2Row) + 1;
    std::ofstream(list, std::ios::binary | std::ios::trunc)
        << original.substr(0, efs2Row) + c.before + original.substr(efs2Row, next - efs2Row) + c.after +
               original.substr(next);
    fs::remove_all(Work("ZVAK"));
    Modsim sim(ModsimArgs({}), kClockSpeed);
    ASSERT_TRUE(sim.Ready()) << sim.Output();

    const std::string efs2Dump = BackUpEfs2(sim);
    ASSERT_FALSE(efs2Dump.empty());
    const std::string saved = ReadBytes(efs2Dump);
    EXPECT_EQ(saved.size(), 4096u);
    EXPECT_TRUE(saved == Partition(sim, "efs2"));
    EXPECT_TRUE(Has(ReadBytes(Work("Zorvane_NVBak_Read.xml")), "label=\"efs2\" last_sector=\"80\""));
    std::ofstream(sim.StateDir() + "partitions/efs2.bin", std::ios::binary) << std::string(saved.size(), 'X');

    Outcome out = RunMode(MODE_NV_RESTORE, kDiagPort, efs2Dump);

    ASSERT_FALSE(out.status.empty());
    EXPECT_EQ(out.status.back(), "Manual restore NV success!!!") << sim.Journal();
    EXPECT_TRUE(Partition(sim, "efs2") == saved);
    EXPECT_TRUE(Has(sim.Journal(), "qdloader: program efs2 (4096 bytes)")) << sim.Journal();
    EXPECT_TRUE(Has(ReadBytes(Work("Zorvane_NVBak_Restore.xml")), "label=\"efs2\" last_sector=\"80\""));
    EXPECT_TRUE(WaitForCount(sim, "ports up: normal mode", 3));
  }
}

// The question is asked before the switch: No leaves the module as it is, on the
// Diagnostics port as in download mode, and counts as success.
TEST_F(ManualNvE2e, WithoutBackupSectionsTheAnswerNoRunsNothingAndCountsAsSuccess) {
  UseSettings({"NVRESERVE1=", "NVRESERVE2="});
  boxAnswer = IDNO;
  for (const std::string& port : {kDiagPort, kQdlPort}) {
    SCOPED_TRACE(port);
    boxes.clear();
    Modsim sim(ModsimArgs({}), kClockSpeed);
    ASSERT_TRUE(sim.Ready()) << sim.Output();
    if (port == kQdlPort) {
      ASSERT_TRUE(EnterDownloadMode(sim));
    }
    const std::string journal = sim.Journal();

    Outcome out = RunMode(MODE_NV_BACKUP, port);

    EXPECT_EQ(boxes, std::vector<std::string>{
                         "No backup sections in ATSettings.ini file. Do want to continue(Yes or No)?"});
    EXPECT_EQ(out.status, std::vector<std::string>{"Manual backup NV success!!!"});
    EXPECT_EQ(out.childStarted, 0);
    EXPECT_FALSE(fs::exists(Work("Zorvane_NVBak_Read.xml")));
    const std::string since = sim.Journal().substr(journal.size());
    EXPECT_FALSE(Has(since, "reboot to download mode")) << since;
    EXPECT_FALSE(Has(since, "qdloader:")) << since;
  }
}

// A dump shorter than its partition is no backup, though the loader ended as if all was
// well: the manual backup fails with the read's code and does not reset the module.
TEST_F(ManualNvE2e, BackupWithAShortDumpFails) {
  Modsim sim(ModsimArgs({}), kClockSpeed);
  ASSERT_TRUE(sim.Ready()) << sim.Output();
  ASSERT_TRUE(EnterDownloadMode(sim));
  fs::remove_all(Work("ZVAK"));

  const int result = RunHere(MODE_NV_BACKUP, "", "short-dump:efs2");

  EXPECT_EQ(result, DL_ERR_NV_READ);
  Outcome out = Gather(window);
  ASSERT_GE(out.status.size(), 2u);
  EXPECT_EQ(out.status[out.status.size() - 2], "[NV BACKUP]: Backup NV partition failed!\n");
  EXPECT_EQ(out.status.back(), "Manual backup NV fail!!!");
  EXPECT_TRUE(Has(ReadBytes(Work("WholePKUpdate.log")), "of efs2 holds 2048 bytes, less than the 4096 of its row"));
  EXPECT_FALSE(Has(sim.Journal(), "qdloader: reset")) << sim.Journal();
  // Set aside at once: no restore lists it and no later run keeps it as a backup.
  for (const auto& [file, label] : DumpsOfReadList()) {
    SCOPED_TRACE(file);
    EXPECT_EQ(fs::exists(Work(file)), label == "fsg");
    EXPECT_EQ(fs::exists(Work(file + ".incomplete")), label == "efs2");
    if (label == "efs2") {
      EXPECT_TRUE(Has(ReadBytes(Work("WholePKUpdate.log")),
                      "[error] NV dump " + file + " set aside as " + file + ".incomplete"));
    }
  }
  EXPECT_EQ(DumpsOfReadList().size(), 2u);
}

// The chosen dump is judged against its partition row before the module is touched: a
// short, empty, missing or longer dump is refused with a box naming it and both sizes.
TEST_F(ManualNvE2e, RestoreOfAShortEmptyMissingOrLongerDumpIsRefusedBeforeTheSwitch) {
  Modsim sim(ModsimArgs({}), kClockSpeed);
  ASSERT_TRUE(sim.Ready()) << sim.Output();
  fs::create_directories(Work("ZVAK"));
  std::ofstream(Work("ZVAK/8640_efs2_nvbak.zvak"), std::ios::binary) << std::string(1024, 'N');
  std::ofstream(Work("ZVAK/8641_efs2_nvbak.zvak"), std::ios::binary) << "";
  std::ofstream(Work("ZVAK/8643_efs2_nvbak.zvak"), std::ios::binary) << std::string(8192, 'N');
  const std::string efs2 = Partition(sim, "efs2");
  // A dump whose label no row matches would be written to no place.
  std::ofstream(Work("ZVAK/Time1_foo_nvbak.zvak"), std::ios::binary) << std::string(4096, 'N');
  const char* incomplete = ". It is no complete backup and is not written.";
  auto efs2Row = [](const char* held, const char* verdict) {
    return std::string(held) + "; its row efs2 asks for 4096 bytes" + verdict;
  };
  struct Case { const char* dump; std::string refusal; };
  const Case cases[] = {
      {"ZVAK/8640_efs2_nvbak.zvak", efs2Row(" holds 1024 bytes", incomplete)},
      {"ZVAK/8641_efs2_nvbak.zvak", efs2Row(" holds 0 bytes", incomplete)},
      {"ZVAK/8642_efs2_nvbak.zvak", efs2Row(" does not exist", incomplete)},
      {"ZVAK/8643_efs2_nvbak.zvak",
       efs2Row(" holds 8192 bytes", ". It is larger than its partition and is not written.")},
      {"ZVAK/Time1_foo_nvbak.zvak",
       ": no row of " + (m_dir / "fw/rawprogram_nand_p4k_b256k.xml").string() + " matches its label foo; it is not written."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dump);
    boxes.clear();
    Outcome out = RunMode(MODE_NV_RESTORE, kDiagPort, Work(c.dump));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "NV dump " + Work(c.dump) + c.refusal);
    ASSERT_FALSE(out.status.empty());
    EXPECT_EQ(out.status.back(), MANUAL_RESTORE_FAILED_TEXT);
    EXPECT_EQ(out.childStarted, 0);
  }
  EXPECT_FALSE(Has(sim.Journal(), "reboot to download mode")) << sim.Journal();
  EXPECT_EQ(Partition(sim, "efs2"), efs2);
}

// A write-back loader that ends with an error status and no failure mark (a USB error
// on a real bench) failed: the restore says so.
TEST_F(ManualNvE2e, RestoreLoaderThatEndsWithAnErrorStatusFails) {
  Modsim sim(ModsimArgs({}), kClockSpeed);
  ASSERT_TRUE(sim.Ready()) << sim.Output();
  ASSERT_TRUE(EnterDownloadMode(sim));
  fs::create_directories(Work("ZVAK"));
  const std::string dump = Work("ZVAK/Time1_efs2_nvbak.zvak");
  std::ofstream(dump, std::ios::binary) << std::string(4096, 'N');

  const int result = RunHere(MODE_NV_RESTORE, dump, "usb-error:efs2");

  EXPECT_EQ(result, DL_ERR_NV_WRITE);
  Outcome out = Gather(window);
  ASSERT_GE(out.status.size(), 2u);
  EXPECT_EQ(out.status[out.status.size() - 2], "[NV RESTORE]: Errror->Restore NV partition failed!\n");
  EXPECT_EQ(out.status.back(), MANUAL_RESTORE_FAILED_TEXT);
  EXPECT_TRUE(Has(ReadBytes(Work("WholePKUpdate.log")), "[info] the loader of step 11 exited with status 3"));
}

// The run's result is the code of the loader step that failed; its failure text and the
// mode's failure line end the run.
TEST_F(ManualNvE2e, AFailingLoaderStepGivesItsCode) {
  struct Case { int mode; const char* fault; int code; const char* failureText; };
  const Case cases[] = {
      {MODE_NV_BACKUP, "loader-fail:sahara", DL_ERR_SAHARA, "[NV BACKUP]: Error->SAHARA handshake fail! Please retry!\n"},
      {MODE_NV_BACKUP, "loader-fail:read", DL_ERR_NV_READ, "[NV BACKUP]: Backup NV partition failed!\n"},
      {MODE_NV_BACKUP, "loader-fail:reset", DL_ERR_RESET,
       "[NV BACKUP]: Error->Reset module fail! Please restart the module!\n"},
      {MODE_NV_RESTORE, "loader-fail:write", DL_ERR_NV_WRITE, "[NV RESTORE]: Errror->Restore NV partition failed!\n"},
      {MODE_NV_RESTORE, "loader-fail:setactive", DL_ERR_SET_ACTIVE,
       "[NV RESTORE]: Error->Set active partition fail! Please restart the module!\n"},
      {MODE_NV_RESTORE, "loader-fail:reset", DL_ERR_RESET,
       "[NV RESTORE]: Error->Reset module fail! Please restart the module!\n"},
      {MODE_SAHARA_RESET, "loader-fail:sahara", DL_ERR_SAHARA,
       "[SAHARA]: Error->SAHARA reset fail! Please check module or retry!"},
      {MODE_SAHARA_RESET, "loader-fail:reset", DL_ERR_RESET,
       "[SAHARA]: Error->Restart module fail! Please manual restart the module!"},
  };
  fs::create_directories(Work("ZVAK"));
  const std::string dump = Work("ZVAK/Time1_efs2_nvbak.zvak");
  std::ofstream(dump, std::ios::binary) << std::string(4096, 'N');
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.fault) + " in mode " + std::to_string(c.mode));
    Modsim sim(ModsimArgs({"--fault", c.fault}), kClockSpeed);
    ASSERT_TRUE(sim.Ready()) << sim.Output();
    ASSERT_TRUE(EnterDownloadMode(sim));

    EXPECT_EQ(RunHere(c.mode, dump), c.code);

    EXPECT_FALSE(link->IsBusy(c.mode));
    Outcome out = Gather(window);
    ASSERT_GE(out.status.size(), 2u);
    EXPECT_EQ(out.status[out.status.size() - 2], c.failureText);
    const char* failureLine = c.mode == MODE_NV_BACKUP    ? "Manual backup NV fail!!!"
                              : c.mode == MODE_NV_RESTORE ? MANUAL_RESTORE_FAILED_TEXT
                                                          : "[SAHARA RESET]: Reset fail!!! Please check module or restart module!";
    EXPECT_EQ(out.status.back(), failureLine);
    EXPECT_TRUE(Has(sim.Journal(), std::string("qdloader: refused: ") + c.fault)) << sim.Journal();
    // Each backup and restore failure leaves the module in download mode: the output view
    // says what brings it back.
    const bool told = std::find(out.output.begin(), out.output.end(), kMayBeInDownloadMode) != out.output.end();
    EXPECT_EQ(told, c.mode != MODE_SAHARA_RESET);
  }
}

}  // namespace
}  // namespace manualnv_e2e
