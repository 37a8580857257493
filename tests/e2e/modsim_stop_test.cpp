// The simulator ends when the test support stops it, and the support never waits for ever.
#include "tests/e2e/support/Modsim.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <pthread.h>
#include <sys/wait.h>

// A SIGTERM that stays pending (as one whose handler a sanitizer defers) still ends
// modsim: it is read, not handled. modsim inherits the blocked signal from this thread.
TEST(ModsimStop, EndsOnASigtermThatIsNeverDelivered) {
  sigset_t term, old;
  sigemptyset(&term);
  sigaddset(&term, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &term, &old);
  Modsim sim;
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  ASSERT_TRUE(sim.Ready()) << sim.Output();
  testing::internal::CaptureStderr();
  EXPECT_EQ(sim.Stop(5000), 0);
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(said.find("SIGKILL"), std::string::npos) << said;
  EXPECT_NE(sim.Journal().find("stopped"), std::string::npos) << sim.Journal();
}

TEST(ModsimStop, KillsAModsimThatDoesNotEndAndSaysSo) {
  Modsim sim;
  ASSERT_TRUE(sim.Ready()) << sim.Output();
  const pid_t pid = sim.Pid();
  ASSERT_EQ(::kill(pid, SIGSTOP), 0);  // a stopped process does not act on SIGTERM
  testing::internal::CaptureStderr();
  EXPECT_EQ(sim.Stop(200), -1);
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("did not end within 200 ms of SIGTERM; sent SIGKILL"), std::string::npos) << said;
  EXPECT_NE(::kill(pid, 0), 0) << "modsim still there";
}
