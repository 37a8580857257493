// The time limit of the device and workflow waits, on the manual clock.
#include "platform/core/Clock.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class WaitDeadlineTest : public testing::Test {
protected:
  void TearDown() override { qm::UseRealClock(); }
};

TEST_F(WaitDeadlineTest, WrappedTickCountRestartsTheWindow) {
  qm::UseManualClock(0xFFFFFF00u);
  qm::WaitDeadline wait(1000);
  EXPECT_FALSE(wait.Expired());
  qm::AdvanceClock(0x200);  // wraps to 0x100
  DWORD elapsed = 1;
  EXPECT_FALSE(wait.Expired(&elapsed));
  EXPECT_EQ(elapsed, 0u);  // the wait starts again at 0x100
  qm::AdvanceClock(1000);
  EXPECT_FALSE(wait.Expired());
  qm::AdvanceClock(1);
  EXPECT_TRUE(wait.Expired());
}

TEST_F(WaitDeadlineTest, EndsOnlyAfterMoreThanItsLimitSinceItsLastStart) {
  struct Check {
    DWORD advanceMs;  // the clock moves this far, then the wait is asked
    bool expired;
    DWORD elapsedMs;    // since the (re)start, as Expired gives it
    DWORD remainingMs;  // asked after Expired
  };
  struct Row {
    const char* name;
    DWORD startTick;
    DWORD limitMs;
    std::vector<Check> checks;
    DWORD spentMs;  // since the wait began, restarts left out of account
  };
  const Row rows[] = {
      {"not reached", 5000, 500, {{0, false, 0, 500}, {499, false, 499, 1}}, 499},
      {"the limit itself is not past it", 5000, 500, {{500, false, 500, 0}}, 500},
      {"reached", 5000, 500, {{200, false, 200, 300}, {301, true, 501, 0}}, 501},
      {"no limit ends at the first tick", 7, 0, {{0, false, 0, 0}, {1, true, 1, 0}}, 1},
      {"counts on across the top of the count", 0xFFFFFF00u, 1000, {{0xFF, false, 0xFF, 1000 - 0xFF}}, 0xFF},
      // A wrap a moment before the limit ran out starts a full limit again.
      {"wrap restarts the wait",
       0xFFFFFC18u,
       1000,
       {{999, false, 999, 1}, {2, false, 0, 1000}, {1000, false, 1000, 0}, {1, true, 1001, 0}},
       2002},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    qm::UseManualClock(row.startTick);
    qm::WaitDeadline wait(row.limitMs);
    for (const Check& check : row.checks) {
      SCOPED_TRACE(testing::Message() << "after " << check.advanceMs << " ms more");
      qm::AdvanceClock(check.advanceMs);
      DWORD elapsed = 0;
      EXPECT_EQ(wait.Expired(&elapsed), check.expired);
      EXPECT_EQ(elapsed, check.elapsedMs);
      EXPECT_EQ(wait.RemainingMs(), check.remainingMs);
    }
    EXPECT_EQ(wait.SpentMs(), row.spentMs);
  }
}

}  // namespace
