// Whole-package update failures: each loader step, a wrong programmer, no download
// mode, and a module that does not come back.
#include "tests/e2e/wholepackage_e2e.h"

#include "platform/core/Text.h"

#include <algorithm>
#include <cstdlib>

namespace wholepackage_e2e {
namespace {

// From the erase on until the NV partitions are written back, a failure also says
// where they are kept and how they go back.
// (Without NVFASTFLASH the serial number is not asked for: the dumps are named by the time.)
const std::string kNvErasedLine =
    "[Error]---->: The module is in download mode with its NV erased: its NV partitions are kept in the dumps Time";
// The run's time sits between kNvErasedLine and this tail in the dump's name and changes from run
// to run, so the checks look for the two pieces separately.
const std::string kNvErasedEnd = "_fsg_nvbak.zvak in ";

// Counts every match, overlapping ones included, because each search resumes one past the start of
// the last match: "aaa" holds "aa" twice. The tests use it to require that a line is printed
// exactly once.
int Count(const std::string& text, const std::string& part) {
  int n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// Each case stops the loader at one step; the console run must return that step's code and print
// its text. Only the erase, program, patch and write steps come after the erase and before a
// finished write-back, so only they print the erased-NV line.
TEST_F(WholePackageE2e, EachFailingLoaderStepGivesItsCodeAndText) {
  UseSettings({"NVFASTFLASH=0"});
  choices.eraseAll = true;
  choices.backupNv = true;
  // step is the name after "loader-fail:", code the expected return value, printed a full line of
  // the console output, and nvErased whether the erased-NV line must appear.
  struct Case { const char* step; int code; const char* printed; bool nvErased; };
  const Case cases[] = {
      {"sahara", DL_ERR_SAHARA, "[Error]---->: Download fail! Please retry! Error code: 2 \n", false},
      {"read", DL_ERR_NV_READ, "[Error]---->: Recovery partition failed!!! Error code: 10 \n", false},
      {"erase", DL_ERR_ERASE, "[Error]---->: Update fail! Please restart the module! Error code: 3 \n", true},
      {"program", DL_ERR_RAWPROGRAM, "[Error]---->: Update fail! Please Restart the Module! Error code: 9 \n", true},
      {"patch", DL_ERR_PATCH, "[Error]---->: Update fail! Please Restart the Module! Error code: 8 \n", true},
      {"write", DL_ERR_NV_WRITE, "[Error]---->: Recovery partition failed! Error code: 11 \n", true},
      {"setactive", DL_ERR_SET_ACTIVE, "[Error]---->: Update fail! Please restart the module! Error code: 5 \n", false},
      {"reset", DL_ERR_RESET, "[Error]---->: Update fail! Please restart the module! Error code: 6 \n", false},
  };
  // The Modsim lives inside the loop body, so each case starts against a fresh module, and the
  // fault of one case does not carry into the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step);
    Modsim sim(ModsimArgs({"--fault", std::string("loader-fail:") + c.step}), kClockSpeed);
    ASSERT_TRUE(sim.Ready()) << sim.Output();
    // Port 3 is the AT port that kAtPort names as COM3; the run cannot start before it exists.
    ASSERT_TRUE(sim.WaitForPort(3));
    std::string printed;
    EXPECT_EQ(RunConsole(kAtPort, Programmer(), &printed), c.code) << printed;
    EXPECT_TRUE(Has(printed, c.printed)) << printed;
    EXPECT_TRUE(Has(printed, "  ********************  WholePackageUpdate FAILED  *********************\n"));
    EXPECT_TRUE(Has(ReadBytes(Work("WholePKUpdate.log")), "[error] find [Fail] from info"));
    // Comparing with nvErased makes the check work both ways: the line must appear for the steps
    // after the erase and must be absent for the others.
    EXPECT_EQ(Has(printed, kNvErasedLine), c.nvErased) << printed;
    if (c.nvErased) {
      EXPECT_TRUE(Has(printed, kNvErasedEnd)) << printed;
      // The erased-NV text also names the ZVAK folder and the window's NV Restore as the way to
      // put the partitions back.
      EXPECT_TRUE(Has(printed, "/ZVAK/ (write them back with the window's NV Restore)!!! \n")) << printed;
    }
  }
}

// A write-back loader that ends with status 3 and no failure mark (a USB error on a real
// bench) left the NV erased: the run fails with the write-back's code and says where the
// NV is kept, in both front ends.
TEST_F(WholePackageE2e, WriteBackLoaderEndingWithAnErrorStatusFailsTheRun) {
  // Erase-all with an NV backup makes the run dump the NV partitions, erase, and then write them
  // back, so the write-back step is reached.
  UseSettings({"NVFASTFLASH=0"});
  choices.eraseAll = true;
  choices.backupNv = true;
  ::setenv("QUENMARK_LOADER_FAULT", "usb-error:efs2", 1);
  {
    // The console form comes first; the loader fault set through the environment above applies to
    // this block and to the windowed block below.
    Modsim sim(ModsimArgs({}), kClockSpeed);
    ASSERT_TRUE(sim.Ready()) << sim.Output();
    ASSERT_TRUE(sim.WaitForPort(3));
    std::string printed;
    EXPECT_EQ(RunConsole(kAtPort, Programmer(), &printed), DL_ERR_NV_WRITE) << printed;
    // The loader's exit status alone has to fail the run, because it printed no failure mark.
    EXPECT_TRUE(Has(printed, "[CALL]---->: The loader of step 11 exited with status 3 \n")) << printed;
    EXPECT_TRUE(Has(printed, "[Error]---->: Recovery partition failed! Error code: 11 \n")) << printed;
    EXPECT_TRUE(Has(printed, kNvErasedLine)) << printed;
    EXPECT_FALSE(Has(printed, "WholePackageUpdate SUCCEED")) << printed;
  }
  {
    // The console run's dumps are removed so that the windowed run has to make its own.
    fs::remove_all(Work("ZVAK"));
    Modsim sim(ModsimArgs({}), kClockSpeed);
    ASSERT_TRUE(sim.Ready()) << sim.Output();
    ASSERT_TRUE(sim.WaitForPort(3));
    // The windowed form has to report the same failure through window posts: no success post and
    // exactly one failed-retry post.
    Outcome out = RunGui(kAtPort, Programmer());
    EXPECT_TRUE(out.succeededReboot.empty());
    EXPECT_EQ(out.failedRetry.size(), 1u);
    bool told = false;
    // In the windowed form the same notice reaches the tool output with an "[error] " prefix in
    // place of the console's "[Error]---->: ".
    for (const std::string& line : out.toolOutput)
      told = told || Has(line, "[error] The module is in download mode with its NV erased: its NV partitions are kept "
                               "in the dumps Time");
    EXPECT_TRUE(told);
  }
  ::unsetenv("QUENMARK_LOADER_FAULT");
}

// A module whose sequence writes nothing back: every failure after the erase, in the
// download or after it, says where its NV partitions are kept; once the module was reset
// it no longer says that it is in download mode. The Diagnostics road names the NV item
// backup beside the dumps.
TEST_F(WholePackageE2e, WithoutAWriteBackEveryFailureAfterTheEraseNamesTheDumps) {
  UseSettings({"NVFASTFLASH=0", "MODULE=QM310"});
  choices.eraseAll = true;
  choices.backupNv = true;
  // After the module has been reset it is no longer in download mode, so the notice drops that
  // claim. On the Diagnostics road the text also names the NV items.
  const std::string afterReset = "[Error]---->: The module's NV partitions were erased: its NV partitions are kept in "
                                 "the dumps Time";
  const std::string afterResetWithItems =
      "[Error]---->: The module's NV partitions and items were erased: its NV partitions are kept in the dumps Time";
  struct Case {
    // code is -1 for the failures after the download. line refers to one of the strings above.
    // itemsKept is empty for the AT cases, which check the dumps alone.
    const char* fault; bool diag; int code; const std::string& line; bool inDownloadMode; const char* itemsKept;
  };
  const Case cases[] = {
      {"loader-fail:setactive", false, DL_ERR_SET_ACTIVE, kNvErasedLine, true, ""},
      {"silent-after-download", false, -1, afterReset, false, ""},
      {"silent-after-download", true, -1, afterResetWithItems, false,
       "/ZVAK/ (write them back with the window's NV Restore); its NV items are kept in ./NVBAK/Time_"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.fault) + (c.diag ? " on the Diagnostics port" : " on the AT port"));
    // choices persists across cases, so the port type is set again on every pass.
    choices.portType = c.diag ? PORT_TYPE_DIAGNOSTICS : PORT_TYPE_AT;
    Modsim sim(ModsimArgs({"--fault", c.fault}), kClockSpeed);
    ASSERT_TRUE(sim.Ready()) << sim.Output();
    // The Diagnostics port is COM1 and the AT port is COM3, matching kDiagPort and kAtPort.
    ASSERT_TRUE(sim.WaitForPort(c.diag ? 1 : 3));
    std::string printed;
    EXPECT_EQ(RunConsole(c.diag ? kDiagPort : kAtPort, Programmer(), &printed), c.code) << printed;
    // Exactly one match: the notice is not repeated when more than one stage fails after the
    // erase.
    EXPECT_EQ(Count(printed, c.line), 1) << printed;
    EXPECT_TRUE(Has(printed, kNvErasedEnd)) << printed;
    EXPECT_TRUE(Has(printed, c.itemsKept)) << printed;
    EXPECT_EQ(Has(printed, "download mode with its NV erased"), c.inDownloadMode) << printed;
  }
}

// A stand-in loader that dies during the NV backup (a fault of its own, see the
// loaders' README) as a technician's bench sees it: the erase-all run stops before the
// erase with the backup's code, and the module keeps its NV partitions.
TEST_F(WholePackageE2e, BackupLoaderThatDiesOrLeavesAShortDumpStopsTheRunBeforeTheErase) {
  UseSettings({"NVFASTFLASH=0"});
  choices.eraseAll = true;
  choices.backupNv = true;
  struct Case { const char* fault; const char* printed; };
  // Two cases kill the loader and one lets it end normally, but all three must stop the run at the
  // backup.
  const Case cases[] = {
      // Both dumps complete, then killed before it could end.
      {"kill-after:fsg", "[CALL]---->: The loader of step 10 was killed by signal SIGKILL!!! \n"},
      // A 1 KB efs2 dump and no fsg dump.
      {"file-size-limit:1024", "[CALL]---->: The loader of step 10 was killed by signal SIGXFSZ!!! \n"},
      // Ends as if all was well.
      {"short-dump:fsg", " of fsg holds 2048 bytes, less than the 4096 of its row! \n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    fs::remove_all(Work("ZVAK"));  // no dump of the case before
    Modsim sim(ModsimArgs({}), kClockSpeed);
    ASSERT_TRUE(sim.Ready()) << sim.Output();
    ASSERT_TRUE(sim.WaitForPort(3));
    // The partitions are read before the run so that they can be compared byte for byte
    // afterwards. efs2's 4096 bytes are the row size that the short-dump case is measured against.
    const std::string efs2 = Partition(sim, "efs2");
    const std::string fsg = Partition(sim, "fsg");
    ASSERT_EQ(efs2.size(), 4096u);
    std::string printed;
    ::setenv("QUENMARK_LOADER_FAULT", c.fault, 1);
    const int result = RunConsole(kAtPort, Programmer(), &printed);
    ::unsetenv("QUENMARK_LOADER_FAULT");

    EXPECT_EQ(result, DL_ERR_NV_READ) << printed;
    EXPECT_TRUE(Has(printed, c.printed)) << printed;
    EXPECT_TRUE(Has(printed, "[Error]---->: Recovery partition failed!!! Error code: 10 \n")) << printed;
    // Neither the console output nor the module's journal may show an erase: the run must stop
    // before the erase is even sent.
    EXPECT_FALSE(Has(printed, "Execute erase operation")) << printed;
    EXPECT_FALSE(Has(sim.Journal(), "qdloader: erase")) << sim.Journal();
    EXPECT_EQ(Partition(sim, "efs2"), efs2);
    EXPECT_EQ(Partition(sim, "fsg"), fsg);
  }
}

// A failing handshake in the windowed form: one loader starts and ends, one failed-retry post
// carries -1, no success post is sent, and the slot is freed afterwards.
TEST_F(WholePackageE2e, FailingHandshakeIsReportedToTheWindow) {
  UseSettings({"NVFASTFLASH=0"});
  Modsim sim(ModsimArgs({"--fault", "loader-fail:sahara"}), kClockSpeed);
  ASSERT_TRUE(sim.Ready()) << sim.Output();
  ASSERT_TRUE(sim.WaitForPort(3));

  Outcome out = RunGui(kAtPort, Programmer());

  EXPECT_EQ(out.failedRetry, std::vector<LPARAM>{-1});
  EXPECT_TRUE(out.succeededReboot.empty());
  EXPECT_EQ(out.childStarted, 1);
  EXPECT_EQ(out.childEnded, 1);
  EXPECT_NE(std::find(out.toolOutput.begin(), out.toolOutput.end(), "[error] Download fail! Please retry!\n"),
            out.toolOutput.end());
  // slotCleared holds only when the run is no longer busy and its slot's thread id is back to 0.
  EXPECT_TRUE(out.slotCleared);
}

TEST_F(WholePackageE2e, WrongProgrammerExtensionStartsNoLoader) {
  UseSettings({"NVFASTFLASH=0"});
  // The copy has the same bytes as the good programmer, so only the extension can be the reason it
  // is refused.
  fs::copy_file(Programmer(), m_dir / "fw/prog_firehose_nand.bin");
  Modsim sim(ModsimArgs({}), kClockSpeed);
  ASSERT_TRUE(sim.Ready()) << sim.Output();
  ASSERT_TRUE(sim.WaitForPort(3));

  std::string printed;
  EXPECT_EQ(RunConsole(kAtPort, (m_dir / "fw/prog_firehose_nand.bin").string(), &printed), DL_ERR_PROGRAMMER);
  EXPECT_TRUE(Has(printed, "[Error]---->: Please select [.mbn] or [.elf] file! Error code: 1 \n")) << printed;
  EXPECT_FALSE(Has(printed, "[CALL]---->: Prepare execute command...")) << printed;
  // The message-box handler from SetUp records each box and answers OK; the refusal must show
  // exactly one box, holding the printed line.
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "[Error]---->: Please select [.mbn] or [.elf] file! Error code: 1 \n");
  // The loader never spoke to the module, so the module saw no handshake.
  EXPECT_FALSE(Has(sim.Journal(), "qdloader: sahara"));
}

// On the Diagnostics port the module ignores the download switch, so the run must fail at the
// switch before any loader starts.
TEST_F(WholePackageE2e, ModuleThatNeverEntersDownloadModeFailsTheSwitch) {
  choices.portType = PORT_TYPE_DIAGNOSTICS;
  Modsim sim(ModsimArgs({"--fault", "no-qdloader"}), kClockSpeed);
  ASSERT_TRUE(sim.Ready()) << sim.Output();
  ASSERT_TRUE(sim.WaitForPort(1));

  Outcome out = RunGui(kDiagPort, Programmer());

  // On failure the number of status lines is streamed, to show how many the window received.
  EXPECT_TRUE(out.Said("Switch fail! Please check the port...")) << out.status.size();
  EXPECT_EQ(out.failedRetry, std::vector<LPARAM>{-1});
  EXPECT_EQ(out.childStarted, 0);
  EXPECT_TRUE(Has(sim.Journal(), "diag: download switch ignored (no-qdloader)"));
}

TEST_F(WholePackageE2e, ModuleThatDoesNotComeBackGives556) {
  UseSettings({"NVFASTFLASH=0"});
  // At a clock speed of 100 the run's reboot wait runs out quickly. The unique_ptr lets the test
  // destroy the module in the middle of the run.
  auto sim = std::make_unique<Modsim>(ModsimArgs({}), 100);
  ASSERT_TRUE(sim->Ready()) << sim->Output();
  ASSERT_TRUE(sim->WaitForPort(3));

  // StartGui returns once the run has started, so the test can wait for the loader's reset while
  // the run goes on.
  StartGui(kAtPort, Programmer());
  ASSERT_TRUE(sim->WaitForJournal("qdloader: reset", 60000)) << sim->Journal();
  sim.reset();  // the module is gone for good
  Outcome out = FinishGui();

  EXPECT_TRUE(out.Said("Waiting device reboot timeout. Error(1)"));
  const std::string waiting = "Waiting device reboot and set SN=\"\", IMEI=\"\". Now is ";
  // The prefix test passes only for a line that holds the whole waiting text, so s is never empty
  // when s.back() is read. The line must end with 's' after the counter.
  EXPECT_TRUE(std::any_of(out.status.begin(), out.status.end(),
                          [&](const std::string& s) { return s.rfind(waiting, 0) == 0 && s.back() == 's'; }));
  // A module that never comes back is reported with WHOLE_PACKAGE_NO_RETURN, not -1.
  EXPECT_EQ(out.failedRetry, std::vector<LPARAM>{WHOLE_PACKAGE_NO_RETURN});
  EXPECT_TRUE(out.succeededReboot.empty());
  EXPECT_TRUE(Has(ReadBytes(Work("WholePKUpdate.log")), "Module do not start-up!(1)"));
}

TEST_F(WholePackageE2e, PackageWithoutModemVersionFileIsRefusedBeforeTheSwitch) {
  fs::remove(m_dir / "fw/modem_ver.txt");
  Modsim sim(ModsimArgs({}), kClockSpeed);
  ASSERT_TRUE(sim.Ready()) << sim.Output();
  ASSERT_TRUE(sim.WaitForPort(3));

  Outcome out = RunGui(kAtPort, Programmer());

  EXPECT_TRUE(out.Said("FW package miss modem_ver.txt, can not to match module!"));
  // Exactly one box appears, with the same text as the status line.
  EXPECT_EQ(boxes, std::vector<std::string>{"FW package miss modem_ver.txt, can not to match module!"});
  EXPECT_EQ(out.failedRetry, std::vector<LPARAM>{-1});
  EXPECT_TRUE(out.slotCleared);
  // No sys_reboot in the journal shows that the package was refused before the module was
  // switched.
  EXPECT_FALSE(Has(sim.Journal(), "sys_reboot"));
}

TEST_F(WholePackageE2e, PackageForAnotherModelIsRefusedBeforeTheSwitch) {
  // The version file is replaced with another model's, so the match against the module's model
  // reply has to fail.
  std::ofstream(m_dir / "fw/modem_ver.txt", std::ios::trunc) << "QX900_FW_V02.00.00\n";
  Modsim sim(ModsimArgs({}), kClockSpeed);
  ASSERT_TRUE(sim.Ready()) << sim.Output();
  ASSERT_TRUE(sim.WaitForPort(3));

  Outcome out = RunGui(kAtPort, Programmer());

  EXPECT_TRUE(out.Said("FW information not match module information, match failed!"));
  EXPECT_EQ(boxes, std::vector<std::string>{"FW information not match module information, match failed!"});
  EXPECT_EQ(out.failedRetry, std::vector<LPARAM>{-1});
  EXPECT_TRUE(out.succeededReboot.empty());
  // The module's model was asked for and compared before the switch.
  EXPECT_TRUE(Has(sim.Journal(), "AT <- AT+CGMM?"));
  EXPECT_FALSE(Has(sim.Journal(), "sys_reboot"));
}

TEST_F(WholePackageE2e, NvXmlThatCannotBeGeneratedStopsBeforeTheHandshakeAndTheErase) {
  UseSettings({"NVFASTFLASH=0"});
  choices.eraseAll = true;
  choices.backupNv = true;
  // The package's list is cut off mid-tag, so the read and write XML cannot be generated from it.
  std::ofstream(m_dir / "fw/rawprogram_nand_p4k_b256k.xml", std::ios::trunc) << "<data><program label=";
  Modsim sim(ModsimArgs({}), kClockSpeed);
  ASSERT_TRUE(sim.Ready()) << sim.Output();
  ASSERT_TRUE(sim.WaitForPort(3));
  // sbl is kept so the test can later show that nothing was written.
  const std::string sbl = Partition(sim, "sbl");

  std::string printed;
  EXPECT_EQ(RunConsole(kAtPort, Programmer(), &printed), DL_ERR_PROGRAMMER) << printed;
  EXPECT_TRUE(Has(printed, "[Error]---->: GenerateReadWriteXML Failed!!! Error code: 1 \n")) << printed;
  EXPECT_TRUE(Has(printed, "  ********************  WholePackageUpdate FAILED  *********************\n"));
  EXPECT_FALSE(Has(printed, "[CALL]---->: Prepare execute command...")) << printed;
  const std::string journal = sim.Journal();
  // The switch to download mode still happens; the failure comes between the switch and the
  // handshake.
  EXPECT_TRUE(Has(journal, "ports up: download mode")) << journal;
  EXPECT_FALSE(Has(journal, "qdloader: sahara")) << journal;
  EXPECT_FALSE(Has(journal, "qdloader: erase")) << journal;
  EXPECT_EQ(Partition(sim, "sbl"), sbl);
}

// After a good download the module's AT port comes back but never answers.
TEST_F(WholePackageE2e, ModuleSilentAfterAGoodDownloadIsNoSuccessInEitherFrontEnd) {
  UseSettings({"NVFASTFLASH=0"});
  // Both front ends run against a fresh module, each for its own pass.
  for (bool console : {false, true}) {
    SCOPED_TRACE(console ? "console" : "windowed");
    Modsim sim(ModsimArgs({"--fault", "silent-after-download"}), kClockSpeed);
    ASSERT_TRUE(sim.Ready()) << sim.Output();
    ASSERT_TRUE(sim.WaitForPort(3));
    if (console) {
      std::string printed;
      EXPECT_EQ(RunConsole(kAtPort, Programmer(), &printed), -1) << printed;
      EXPECT_TRUE(Has(printed, "[Error]---->: In AT Port(Step 3-3): Check ATI8 command over time!!! \n")) << printed;
      EXPECT_FALSE(Has(printed, "WholePackageUpdate SUCCEED")) << printed;
    } else {
      Outcome out = RunGui(kAtPort, Programmer());
      EXPECT_TRUE(out.Said("Module AT over time!"));
      EXPECT_EQ(out.failedRetry, std::vector<LPARAM>{-1});
      EXPECT_TRUE(out.succeededReboot.empty());
      EXPECT_TRUE(out.slotCleared);
    }
    const std::string journal = sim.Journal();
    // The ATI8 query is searched for only after the loader's reset, so an earlier query cannot
    // satisfy the check.
    const std::size_t reset = journal.find("qdloader: reset");
    ASSERT_NE(reset, std::string::npos) << journal;
    EXPECT_NE(journal.find("AT <- ATI8", reset), std::string::npos) << journal;
  }
}

TEST_F(WholePackageE2e, UnusableDiagnosticsPortIsLoggedInUtf8) {
  // No WaitForPort is needed: neither port name below leads to a working port.
  UseSettings({"NVMETHOD=1"});
  choices.portType = PORT_TYPE_DIAGNOSTICS;
  Modsim sim(ModsimArgs({}), kClockSpeed);
  ASSERT_TRUE(sim.Ready()) << sim.Output();
  struct Case { const char* port; const char* logged; };
  const Case cases[] = {
      {"USB Diagnostics Port [ttyUSB0]", "Retrieve port failed\uFF01"},       // no COM number
      {"USB Diagnostics Port [ttyUSB8] (COM9)", "Connect_Po Failed\uFF01"},  // no such port
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.port);
    // The log is removed before each case so that it holds only that case's lines.
    fs::remove(Work("WholePKUpdate.log"));
    Outcome out = RunGui(c.port, Programmer());
    EXPECT_EQ(out.failedRetry, std::vector<LPARAM>{-1});
    const std::string log = ReadBytes(Work("WholePKUpdate.log"));
    EXPECT_TRUE(Has(log, c.logged)) << log;
    // The log must come back unchanged after a round trip through wide text.
    EXPECT_EQ(qm::WideToUtf8(qm::Utf8ToWide(log)), log) << "the log is not valid UTF-8";
  }
}

TEST_F(WholePackageE2e, OverlongSysCmdIsRefusedInsteadOfOverrunningTheCommand) {
  // The setting is "AT+" followed by 90 letters, 93 characters in all, and it must be refused
  // before the switch message or any reboot is sent.
  UseSettings({"NVFASTFLASH=0", "SYSCMD=AT+" + std::string(90, 'Q')});
  Modsim sim(ModsimArgs({}), kClockSpeed);
  ASSERT_TRUE(sim.Ready()) << sim.Output();
  ASSERT_TRUE(sim.WaitForPort(3));

  std::string printed;
  EXPECT_EQ(RunConsole(kAtPort, Programmer(), &printed), -1);
  EXPECT_TRUE(Has(printed, "[Error]---->: SYSCMD setting too long")) << printed;
  EXPECT_FALSE(Has(printed, "Switching, please wait a moment"));
  EXPECT_FALSE(Has(sim.Journal(), "sys_reboot"));
}

}  // namespace
}  // namespace wholepackage_e2e
