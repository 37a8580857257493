#include "platform/core/Clock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace {

// The system's uptime in milliseconds as the kernel reports it (to a hundredth of a second).
double ProcUptimeMs() {
  std::ifstream in("/proc/uptime");
  double seconds = 0;
  in >> seconds;
  return seconds * 1000.0;
}

// How far `tick` lies after `ms` on the 32-bit count (negative: before it).
long long TicksAfter(DWORD tick, double ms) {
  return static_cast<int>(tick - static_cast<DWORD>(static_cast<std::uint64_t>(ms)));
}

// The first test of this program: the real clock has not been read before it.
TEST(UptimeClock, TickCountIsTheUptimeInMilliseconds) {
  unsetenv("QUENMARK_CLOCK_SPEED");
  qm::SetClockSpeed(0);
  const double before = ProcUptimeMs();
  const DWORD tick = GetTickCount();
  const double after = ProcUptimeMs();
  ASSERT_GT(before, 0);
  // /proc/uptime is cut to 10 ms; the count lies between the two readings.
  EXPECT_GE(TicksAfter(tick, before), 0) << tick << " " << before;
  EXPECT_LE(TicksAfter(tick, after + 10), 0) << tick << " " << after;
}

TEST(UptimeClock, FasterClockKeepsCountingOnWithoutAJump) {
  qm::SetClockSpeed(8);
  const DWORD first = GetTickCount();
  const double before = ProcUptimeMs();
  while (ProcUptimeMs() < before + 50) {
  }
  const DWORD second = GetTickCount();
  qm::SetClockSpeed(1);
  const DWORD third = GetTickCount();
  EXPECT_GE(second - first, 8u * 40u);
  EXPECT_LT(third - second, 8u * 1000u);  // continuous across the change (no jump back to the uptime)
  EXPECT_GE(static_cast<int>(third - second), 0);
}

}  // namespace
