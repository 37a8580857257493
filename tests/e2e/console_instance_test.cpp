// One instance at a time: a second start while an update runs ends at once, silently.
#include "tests/e2e/console_support.h"

#include <system_error>

using namespace console_e2e;

class ConsoleInstance : public ConsoleTest {
protected:
  // While an update runs, a second start ends at once without output.
  void ExpectASecondStartEndsWhileAnUpdateRuns() {
    Modsim sim({"--reboot-ms", "15000"}, kClockSpeed);
    ASSERT_TRUE(sim.Ready());
    auto first = Start({"-p=3", "-m=1", "-f=" + Fixture("firmware/prog_firehose_nand.mbn")});
    ASSERT_TRUE(first);
    // Once the first one prints, it holds the instance lock.
    std::string firstOutput;
    char buffer[4096];
    while (firstOutput.find("Current local COM devices") == std::string::npos) {
      std::size_t n = first->Read(buffer, sizeof buffer);
      ASSERT_GT(n, 0u) << firstOutput;
      firstOutput.append(buffer, n);
    }

    for (const std::vector<std::string>& args : {std::vector<std::string>{"-h"}, {"-s"}}) {
      ToolRun second = Run(args);
      EXPECT_EQ(second.output, "");
      EXPECT_EQ(second.status, kAlreadyRunning);
    }

    firstOutput += ReadAll(*first);
    EXPECT_EQ(first->Wait(), kDone) << firstOutput;
    EXPECT_NE(firstOutput.find("WholePackageUpdate SUCCEED"), std::string::npos);

    // Once it has ended, the next start runs.
    EXPECT_EQ(Run({"-e"}).status, kDone);
  }
};

TEST_F(ConsoleInstance, ASecondStartWhileOneRunsEndsWithoutOutput) { ExpectASecondStartEndsWhileAnUpdateRuns(); }

// Without a runtime folder the lock lies in /tmp, which every user shares: what lies
// there under the bare name (another user's lock file, which this user may not open;
// here a folder, which no user may open as one) leaves the guard on.
TEST_F(ConsoleInstance, WithoutARuntimeFolderAnotherLockUnderTheBareNameLeavesTheGuardOn) {
  unsetenv("XDG_RUNTIME_DIR");
  const std::string bareName = "/tmp/Quenmark_Instance";
  std::error_code error;
  const bool made = std::filesystem::create_directory(bareName, error);
  ExpectASecondStartEndsWhileAnUpdateRuns();
  if (made) std::filesystem::remove(bareName, error);
}

// A lock that cannot be made is named on standard error, and the start goes on.
TEST_F(ConsoleInstance, ALockThatCannotBeMadeIsToldAndTheStartGoesOn) {
  std::filesystem::create_directory(m_dir / "Quenmark_Instance");
  ToolRun run = Run({"-e"});
  EXPECT_EQ(run.status, kDone) << run.output;
  EXPECT_TRUE(run.output.starts_with("Quenmark: the single-instance lock cannot be made (" +
                                     (m_dir / "Quenmark_Instance").string() +
                                     ": Is a directory); starting without it.\n"))
      << run.output;
}
