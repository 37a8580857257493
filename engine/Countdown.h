// The countdowns the workflows show while they pause.
#pragma once
#include "device/Reporter.h"

// Says `row` with the seconds left, from `seconds` down to 1, each followed by a pure
// pause of a second.
void CountDownSeconds(const Reporter& report, const TextRow<int>& row, int seconds);
