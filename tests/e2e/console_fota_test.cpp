// FOTA updates of a simulated Qualcomm module from the console.
#include "tests/e2e/console_support.h"

#include <filesystem>
#include <fstream>

using namespace console_e2e;

namespace {

// Every run's output must begin with this header.
const std::string kHead = QualcommUpdateHead("  **********************  FoatUpdate for CmdLine  **********************\n");
const std::string kSucceeded = "  ************************  FoatUpdate SUCCEED  ************************\n";
const std::string kFailed = "  ************************  FoatUpdate FAILED   ************************\n";

// These arguments give the simulated module its current and new firmware versions and a reboot
// time. Extra arguments, such as faults, are added after them.
std::vector<std::string> ModuleArgs(std::vector<std::string> extra = {}) {
  std::vector<std::string> args = {"--version", "QM100_FW_V01.00.00", "--new-version", "QM100_FW_V01.00.01",
                                   "--reboot-ms", "15000"};
  args.insert(args.end(), extra.begin(), extra.end());
  return args;
}

bool EndsWith(const std::string& text, const std::string& end) {
  // The size check comes first: without it, a text shorter than `end` would make compare start at
  // an out-of-range position.
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

class ConsoleFota : public ConsoleTest {};

TEST_F(ConsoleFota, DeltaPackageThroughTheAtPort) {
  Modsim sim(ModuleArgs(), kClockSpeed);
  ASSERT_TRUE(sim.Ready());
  ToolRun run = Run({"-p=3", "-m=3", "-f=" + Fixture("fota/update_diff.zip")});
  EXPECT_EQ(run.status, kDone) << run.output;
  // rfind with position 0 returning 0 means the output starts with kHead.
  EXPECT_EQ(run.output.rfind(kHead, 0), 0u) << run.output;
  EXPECT_TRUE(run.Says("[Foat Info]---> Step 8: Module restart success... \n")) << run.output;
  EXPECT_TRUE(run.Says("[Foat Info]---> Step 9: Check success, foat update success... \n"));
  // The success banner must close the output three times in a row.
  EXPECT_TRUE(EndsWith(run.output, kSucceeded + kSucceeded + kSucceeded)) << run.output;
  // The simulator's journal shows the module's side of the run: the MD5 check was accepted and the
  // module rebooted into the new version.
  EXPECT_NE(sim.Journal().find("fota MD5 check accepted"), std::string::npos);
  EXPECT_NE(sim.Journal().find("rebooting to version QM100_FW_V01.00.01"), std::string::npos);
}

TEST_F(ConsoleFota, ARefusedDeltaStartEndsWithTheFailureBannerAndStatus) {
  // The module refuses every delta start: the retry ladder gives up.
  Modsim sim(ModuleArgs({"--fault", "fota-refuse-delta:9"}), kClockSpeed);
  ASSERT_TRUE(sim.Ready());
  ToolRun run = Run({"-p=3", "-m=3", "-f=" + Fixture("fota/update_diff.zip")});
  EXPECT_EQ(run.status, kUpdateFailed) << run.output;
  EXPECT_EQ(run.output.rfind(kHead, 0), 0u) << run.output;
  EXPECT_TRUE(EndsWith(run.output, kFailed + kFailed + kFailed)) << run.output;
  // After a failed update, the module must never reboot into a new version.
  EXPECT_EQ(sim.Journal().find("rebooting to version"), std::string::npos);
}

TEST_F(ConsoleFota, NothingIsSentWithoutTheVersionBeforeAndTheFileFacts) {
  const std::string empty = (m_dir / "empty-diff.zip").string(), huge = (m_dir / "huge-diff.zip").string();
  // These write files of 0 bytes; the huge one is then grown to its size.
  std::ofstream(empty) << "";
  std::ofstream(huge) << "";
  // 2147483648 is 2^31, one byte more than the 2147483647 limit the expected message names.
  std::filesystem::resize_file(huge, 2147483648);  // sparse: takes no room
  struct Row {
    const char* name;
    std::vector<std::string> faults;
    std::string file;
    int status;
    std::string ending;
  } rows[] = {
      // A missing diff file is refused before anything is sent.
      {"diff file missing", {}, "/no/such-diff.zip", kRefused,
       "[Error]---->: Diff package /no/such-diff.zip does not exist!!! \n"
       "Quenmark: Diff package /no/such-diff.zip does not exist\n"},
      // So is a package the transfer cannot announce.
      {"diff file empty", {}, empty, kRefused,
       "[Error]---->: Diff package " + empty + " is empty (0 bytes): there is nothing to send!!! \n"
       "Quenmark: Diff package " + empty + " is empty (0 bytes): there is nothing to send\n"},
      {"diff file over 2^31-1 bytes", {}, huge, kRefused,
       "Quenmark: Diff package " + huge + " holds 2147483648 bytes, more than the 2147483647 a FOTA transfer can send\n"},
      {"version query refused", {"--fault", "version-error"}, Fixture("fota/update_diff.zip"), kUpdateFailed,
       "[Foat Info]---> Step 3: Get module current FW version fail...!!! \n" + kFailed + kFailed + kFailed},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Each row gets its own simulator, so a fault set for one row does not reach the next.
    Modsim sim(ModuleArgs(row.faults), kClockSpeed);
    ASSERT_TRUE(sim.Ready());
    ToolRun run = Run({"-p=3", "-m=3", "-f=" + row.file});
    EXPECT_EQ(run.status, row.status) << run.output;
    EXPECT_TRUE(EndsWith(run.output, row.ending)) << run.output;
    // QXUDSET missing from the journal shows that no row reached the transfer announce, not even
    // the row whose version query failed.
    EXPECT_EQ(sim.Journal().find("QXUDSET"), std::string::npos) << "the announce was sent";
  }
}
