// FOTA runs that meet a refusing, unchanged or silent module, or that lack the version
// before or the diff file's facts: the retry ladder, the failure tail with exactly one
// UM_UPDATE_FAILED, and a slot that is free afterwards.
#include "tests/e2e/fota_e2e.h"

using namespace fota_e2e;

namespace {

// The texts of one reconnect after a refused delta start, in the order they must be posted: the
// failure, a 3-2-1 countdown, the reconnect, the readiness check, then the second check attempt.
const char* const kLadderTexts[] = {
    "[Foat Info]---> Step 7-1: Send first delta fail! Disconnect COM port to retry!!!",
    "[Foat Info]---> Step 7-2: Please wait 3(s)...",
    "[Foat Info]---> Step 7-2: Please wait 2(s)...",
    "[Foat Info]---> Step 7-2: Please wait 1(s)...",
    "[Foat Info]---> Step 7-3: Prepare to re-connect COM port!!!",
    "[Foat Info]---> Step 7-4: Check module is or not ready...",
    "[Foat Info]---> Step 7-5: Get and check delta informations, times(2)......",
};
// Posted once the delta check passes; a run that ends in failure never reaches it.
const std::string kDeltaDone = "[Foat Info]---> Step 7-N: Get and check delta informations success...";

}  // namespace

// modsim refuses only the first delta start. The 5000-byte package is expected as one packet, so
// progress is ExpectedProgress(1): 80 after the packet, 81 after the MD5 check, 82 after the delta
// start, then 100.
TEST_F(FotaE2e, RefusedFirstDeltaStartSucceedsAfterTheReconnect) {
  Modsim sim(ModsimArgs({"--fault", "fota-refuse-delta:1"}), kClockSpeed);
  ASSERT_TRUE(sim.Ready()) << sim.Output();
  std::string package = RandomPackage(5000, 6);
  Outcome out = RunGui(WritePackage(package));

  EXPECT_EQ(out.succeeded, 1);
  EXPECT_EQ(out.failed, 0);
  int previous = -1;
  // Each ladder text must come after the one before; previous starts at -1, so a text never posted
  // (IndexOf gives -1) fails as well.
  for (const char* text : kLadderTexts) {
    int at = out.IndexOf(text);
    EXPECT_GT(at, previous) << text;
    previous = at;
  }
  EXPECT_GT(out.IndexOf(kDeltaDone), previous);
  // One reconnect was enough, so no third attempt is posted.
  EXPECT_EQ(out.IndexOf("[Foat Info]---> Step 7-6: Re-Check delta informations fail, try again, times(3)......"), -1);
  EXPECT_EQ(out.progress, ExpectedProgress(1));
  // modsim stored the package byte for byte.
  EXPECT_EQ(ReadFileBytes(sim.StateDir() + "fota-package.bin"), package);
}

// Every delta start refused: after the third attempt the run posts the failure tail, exactly one
// UM_UPDATE_FAILED, and frees the slot.
TEST_F(FotaE2e, ThreeRefusedDeltaStartsEndInTheFailureTail) {
  Modsim sim(ModsimArgs({"--fault", "fota-refuse-delta:3"}), kClockSpeed);
  ASSERT_TRUE(sim.Ready()) << sim.Output();
  Outcome out = RunGui(WritePackage(RandomPackage(5000, 7)));

  EXPECT_EQ(out.succeeded, 0);
  EXPECT_EQ(out.failed, 1);
  EXPECT_TRUE(out.slotCleared);
  EXPECT_TRUE(out.Said("[Foat Info]---> Step 7-6: Re-Check delta informations fail, try again, times(3)......"));
  EXPECT_TRUE(out.Said("[Foat Info]---> Step 7-6: Re-Check delta informations fail, try times(3), fail times(3)......"));
  EXPECT_FALSE(out.Said(kDeltaDone));
  // modsim hit its fault exactly three times and never began rebooting into the new version.
  EXPECT_EQ(Count(sim.Journal(), "(fault fota-refuse-delta)"), 3);
  EXPECT_EQ(sim.Journal().find("rebooting to version"), std::string::npos);
}

// Each row gets its own modsim and package; a run failing after the handshake has begun still
// posts one failure and never progress 100. An empty notSaid or refusal skips that check.
TEST_F(FotaE2e, FailuresDuringAndAfterTheTransferPostOneFailure) {
  const std::string deltaCountdown = "[Foat Info]---> Step 7: Prepare to get and check delta informations, wait 5(s)...";
  // In the first row modsim reports a new version that differs only in letter case; the run
  // reports both versions and fails, and as the module refuses nothing, no refusal is looked up.
  struct Row {
    const char* name;
    std::vector<std::string> args;
    std::string package;
    std::string said;      // a status text the run must have posted
    std::string notSaid;   // and one it must not have reached
    std::string refusal;   // the module's reason in its journal
  } rows[] = {
      {"version differs only in letter case", ModsimArgs({}, "qm100_fw_v01.00.00"), RandomPackage(1000, 8),
       "Before=[QM100_FW_V01.00.00], After=[qm100_fw_v01.00.00]", "", ""},
      {"module refuses the MD5", ModsimArgs({"--fault", "fota-bad-md5"}), RandomPackage(1000, 8),
       "[Foat Info]---> Step 6: Get MD5 checksum...", deltaCountdown, "MD5 refused"},
      {"module refuses an empty package", ModsimArgs({}), "", "[Foat Info]---> Step 5: Communication protocol handshake...",
       "[Foat Info]---> Step 6: Get MD5 checksum...", "empty package announced"},
      // The host sends no MD5 for a package of 36 bytes or less.
      {"module refuses a check without MD5", ModsimArgs({}), RandomPackage(36, 4),
       "[Foat Info]---> Step 6: Get MD5 checksum...", deltaCountdown, "MD5 text empty"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Modsim sim(row.args, kClockSpeed);
    ASSERT_TRUE(sim.Ready()) << sim.Output();
    Outcome out = RunGui(WritePackage(row.package));
    EXPECT_EQ(out.succeeded, 0);
    EXPECT_EQ(out.failed, 1);
    EXPECT_TRUE(out.slotCleared);
    EXPECT_TRUE(out.Said(row.said));
    if (!row.notSaid.empty()) {
      EXPECT_FALSE(out.Said(row.notSaid));
    }
    if (!row.refusal.empty()) {
      EXPECT_NE(sim.Journal().find("fota refused: " + row.refusal), std::string::npos) << sim.Journal();
    }
    // 100 is the last progress of a successful run (see ExpectedProgress), so its absence shows
    // the run never finished.
    EXPECT_TRUE(std::find(out.progress.begin(), out.progress.end(), 100) == out.progress.end());
  }
}

// Failures before the announce: the version query refused, or a diff file that is missing, a
// folder, over 2 GiB or unreadable. Each run must end on its own failure text, with no progress
// and no QXUDSET (the announce command) in modsim's journal.
TEST_F(FotaE2e, NothingIsSentWithoutTheVersionBeforeAndTheFileFacts) {
  const std::string folder = (m_dir / "folder_diff.zip").string();
  std::filesystem::create_directory(folder);
  // One byte more than a signed 32-bit size; sparse, so it takes no room on the disk.
  const std::string huge = WritePackage("", "huge_diff.zip");
  std::filesystem::resize_file(huge, std::uintmax_t{INT32_MAX} + 1);
  const std::string good = WritePackage(RandomPackage(1000, 12));
  // The step 4 failure text, which names the path in brackets.
  auto fileFailure = [](const std::string& path) {
    return "[Foat Info]---> Step 4: Get diff package file [" + path + "] fail...!!!";
  };
  struct Row {
    const char* name;
    std::vector<std::string> faults;
    std::string package;
    bool variant575;
    std::string failure;  // the last status text of the run
  };
  std::vector<Row> rows = {
      {"version query refused", {"--fault", "version-error"}, good, false,
       "[Foat Info]---> Step 3: Get module current FW version fail...!!!"},
      {"diff file missing", {}, "/no/such-diff.zip", false, fileFailure("/no/such-diff.zip")},
      {"diff file missing, 575 variant", {}, "/no/such-diff.zip", true, fileFailure("/no/such-diff.zip")},
      {"a folder in the file's place", {}, folder, false, fileFailure(folder)},
      {"over 2 GiB", {}, huge, false, fileFailure(huge)},
  };
  if (geteuid() != 0) {  // root reads a file whatever its mode
    const std::string locked = WritePackage(RandomPackage(1000, 13), "locked_diff.zip");
    std::filesystem::permissions(locked, std::filesystem::perms::none);
    rows.push_back({"file without read permission", {}, locked, false, fileFailure(locked)});
  }
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The 575 row loads the altered settings into the host and hands the same file to modsim, so
    // both sides take the same variant.
    std::string settings = row.variant575 ? Settings575() : Modsim::BinDir() + "ATSettings.ini";
    LoadSettings(settings);
    std::vector<std::string> extra = row.faults;
    extra.insert(extra.end(), {"--settings", settings});
    Modsim sim(ModsimArgs(extra), kClockSpeed);
    ASSERT_TRUE(sim.Ready()) << sim.Output();
    Outcome out = RunGui(row.package);
    EXPECT_EQ(out.succeeded, 0);
    EXPECT_EQ(out.failed, 1);
    EXPECT_TRUE(out.slotCleared);
    ASSERT_FALSE(out.statusTexts.empty());
    EXPECT_EQ(out.statusTexts.back(), row.failure);
    EXPECT_TRUE(out.progress.empty());
    EXPECT_EQ(sim.Journal().find("QXUDSET"), std::string::npos) << "the announce was sent";
  }
}

// Both faults end the run early; running twice on the same modsim shows the slot is free for the
// next start. With vanish the AT port is gone after the first run, so the second stops at step 1.
TEST_F(FotaE2e, EarlyFailuresClearTheSlotSoTheNextRunCanStart) {
  const std::string step1 = "[Foat Info]---> Step 1: Connect AT port...";
  const std::string step2 = "[Foat Info]---> Step 2: Check module is or not ready...";
  struct Row {
    const char* fault;
    std::string lastText[2];  // of the first and the second run
  } rows[] = {
      {"silent", {step2, step2}},
      // The AT port drops off at the first command: step 2 fails, then it cannot be opened.
      {"vanish", {step2, step1}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.fault);
    Modsim sim(ModsimArgs({"--fault", row.fault}), kClockSpeed);
    ASSERT_TRUE(sim.Ready()) << sim.Output();
    std::string package = WritePackage(RandomPackage(1000, 9));
    for (int run = 0; run < 2; ++run) {
      SCOPED_TRACE(run);
      Outcome out = RunGui(package);
      EXPECT_EQ(out.failed, 1);
      EXPECT_EQ(out.succeeded, 0);
      EXPECT_TRUE(out.slotCleared);
      ASSERT_FALSE(out.statusTexts.empty());
      EXPECT_EQ(out.statusTexts.back(), row.lastText[run]);
      EXPECT_TRUE(out.progress.empty());
    }
    // Neither run got as far as announcing a package.
    EXPECT_EQ(sim.Journal().find("fota announce"), std::string::npos);
  }
}

// "/tmp/" plus 506 letters is 511 bytes and is stored whole; one letter more returns -1 and leaves
// fotaFile empty instead of a cut-down path.
TEST(FotaPath, PathThatDoesNotFitIsRefusedNotCut) {
  RunInputs inputs;
  EXPECT_EQ(qm::SetFotaFilePath(&inputs, "/tmp/" + std::string(506, 'a')), 1);  // 511 bytes
  EXPECT_EQ(inputs.fotaFile.size(), 511u);
  EXPECT_EQ(qm::SetFotaFilePath(&inputs, "/tmp/" + std::string(507, 'a')), -1);  // 512 bytes
  EXPECT_EQ(inputs.fotaFile, "");
}
