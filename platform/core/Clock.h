// The program's millisecond clock. Every wait and pause goes through it.
//
// GetTickCount is the system's uptime in milliseconds as a 32-bit count that wraps,
// like the system tick count (about every 49.7 days). The clock runs
// QUENMARK_CLOCK_SPEED times faster than real time (default 1), and then counts the
// uptime times that factor, so end-to-end tests and the demo do not sit through the
// real limits. Unit tests switch to a manual clock that only moves when told to, or
// when a Sleep, pause or wait on it passes.
//
// Sleep is a wait for something (a retry or poll pause, time a module or a tool needs):
// it runs at the clock's speed, as the limits do. Pause is a pure pause that waits for
// nothing but time (a countdown's second, a breather between steps): it runs at its own
// speed, QUENMARK_PAUSE_SPEED (default: the clock's), which tests set much higher.
#pragma once
#include "Types.h"

DWORD GetTickCount();
// Sleeps `ms` clock milliseconds (ms / speed real milliseconds; advances a manual clock).
void Sleep(DWORD ms);

namespace qm {

// The speed factor in force (>= 1; fractional values are allowed).
double ClockSpeed();
// Overrides the speed factor (tests); 0 re-reads QUENMARK_CLOCK_SPEED.
void SetClockSpeed(double speed);

// Converts clock milliseconds to real milliseconds at the current speed (at least 1 for ms > 0).
std::int64_t RealMsFor(DWORD clockMs);

// The real microseconds the calling thread has spent in Sleep and Pause so far (what a
// benchmark takes out of a run's time as the pauses that run really took).
std::int64_t SleptMicrosecondsOfThisThread();

// A pure pause of `ms` clock milliseconds: ms / PauseSpeed() real milliseconds (advances
// a manual clock by `ms`, as Sleep does).
void Pause(DWORD ms);
// The pause speed in force (> 0): QUENMARK_PAUSE_SPEED, else the clock's speed.
double PauseSpeed();
// Overrides the pause speed (tests); 0 re-reads QUENMARK_PAUSE_SPEED.
void SetPauseSpeed(double speed);

// Manual clock for unit tests: GetTickCount returns `startTick` and moves only by
// AdvanceClock, by Sleep, and by waits that run out (they advance it to their end).
void UseManualClock(DWORD startTick);
void AdvanceClock(DWORD ms);
void UseRealClock();
bool IsManualClock();

// A time limit on the program's clock, safe across the 32-bit wrap.
class Deadline {
public:
  explicit Deadline(DWORD limitMs);
  bool Expired() const;
  DWORD RemainingMs() const;
private:
  DWORD m_start;
  DWORD m_limit;
};

// The time limit of a device or workflow wait. Unlike Deadline, a tick count below the
// wait's start (the 32-bit count wrapped) starts the wait again from that count, so a
// wait across the wrap may last up to twice its limit but never ends early.
class WaitDeadline {
public:
  explicit WaitDeadline(DWORD limitMs);
  // True when more than the limit has passed since the wait's (re)start; a wrapped tick
  // count restarts the wait and gives false. *elapsedMs, when given, receives the time
  // since the (re)start at the same reading.
  bool Expired(DWORD* elapsedMs = nullptr);
  // What is left of the limit since the (re)start (0 when it has passed); restarts nothing.
  DWORD RemainingMs() const;
  // The time since the wait began, restarts left out of account.
  DWORD SpentMs() const;
private:
  DWORD m_firstStart;
  DWORD m_start;
  DWORD m_limit;
};

}  // namespace qm
