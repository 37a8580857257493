/*
 * Counts down by saying a row with the seconds left, pausing a second after each. A count of zero
 * or less says nothing.
 */
#include "engine/Countdown.h"

#include "platform/core/Clock.h"

namespace {
constexpr DWORD COUNTDOWN_STEP_MS = 1000;
}  // namespace

void CountDownSeconds(const Reporter& report, const TextRow<int>& row, int seconds) {
  for (int left = seconds; left >= 1; --left) {
    report.Say(row, left);
    qm::Pause(COUNTDOWN_STEP_MS);
  }
}
