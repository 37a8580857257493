// One instance at a time: a second start while an update runs ends at once, silently.
#include "tests/e2e/console_support.h"

using namespace console_e2e;

class ConsoleInstance : public ConsoleTest {};

TEST_F(ConsoleInstance, ASecondStartWhileOneRunsEndsWithoutOutput) {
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
