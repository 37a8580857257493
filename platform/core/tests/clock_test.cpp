#include "platform/core/Clock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <time.h>

namespace {

// The system's uptime in milliseconds, suspended time included, from the clock the
// kernel keeps it on (/proc/uptime shows the same to a hundredth of a second, rounded
// up by some kernels, so it can lie ahead of the count).
double BootUptimeMs() {
  timespec now{};
  clock_gettime(CLOCK_BOOTTIME, &now);
  return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec / 1000000);
}

// How far `tick` lies after `ms` on the 32-bit count (negative: before it).
long long TicksAfter(DWORD tick, double ms) {
  return static_cast<int>(tick - static_cast<DWORD>(static_cast<std::uint64_t>(ms)));
}

// The first test of this program: the real clock has not been read before it.
TEST(UptimeClock, TickCountIsTheUptimeInMilliseconds) {
  unsetenv("QUENMARK_CLOCK_SPEED");
  qm::SetClockSpeed(0);
  const double before = BootUptimeMs();
  const DWORD tick = GetTickCount();
  const double after = BootUptimeMs();
  ASSERT_GT(before, 0);
  // The count lies between the two readings.
  EXPECT_GE(TicksAfter(tick, before), 0) << tick << " " << before;
  EXPECT_LE(TicksAfter(tick, after), 0) << tick << " " << after;
}

// Before any other speed than 1: changes of speed keep the count on the uptime, however
// many there are (a count floored at each change would lose the time between them).
TEST(UptimeClock, ChangesOfSpeedKeepTheCountOnTheUptime) {
  unsetenv("QUENMARK_CLOCK_SPEED");
  const double start = BootUptimeMs();
  for (int change = 0; BootUptimeMs() < start + 20; ++change) qm::SetClockSpeed(change % 2 == 0 ? 1 : 0);
  const double before = BootUptimeMs();
  const DWORD tick = GetTickCount();
  const double after = BootUptimeMs();
  EXPECT_GE(TicksAfter(tick, before), 0) << tick << " " << before;
  EXPECT_LE(TicksAfter(tick, after), 0) << tick << " " << after;
}

TEST(UptimeClock, FasterClockKeepsCountingOnWithoutAJump) {
  qm::SetClockSpeed(8);
  const DWORD first = GetTickCount();
  const double before = BootUptimeMs();
  while (BootUptimeMs() < before + 50) {
  }
  const DWORD second = GetTickCount();
  qm::SetClockSpeed(1);
  const DWORD third = GetTickCount();
  EXPECT_GE(second - first, 8u * 40u);
  EXPECT_LT(third - second, 8u * 1000u);  // continuous across the change (no jump back to the uptime)
  EXPECT_GE(static_cast<int>(third - second), 0);
}

}  // namespace
