#include "platform/core/Clock.h"

#include <chrono>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <time.h>

namespace {

// Milliseconds since the system started, time spent suspended included (the system's
// tick count counts that time too).
double UptimeMs() {
  timespec now{};
  clock_gettime(CLOCK_BOOTTIME, &now);
  return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

struct ClockState {
  std::mutex mutex;
  double speed = 0;  // 0: not read yet
  double pauseSpeed = -1;  // -1: not read yet; 0: the clock's speed
  bool manual = false;
  std::uint64_t manualTicks = 0;
  // The count is `startTicks` at the uptime `originMs` and runs `speed` times faster
  // from there. It starts as the uptime times the speed, so it is the uptime in
  // milliseconds at speed 1, and every process at one speed counts on from where the
  // ones before it stopped (names made from the count do not repeat across runs).
  bool started = false;
  double originMs = 0;
  double startTicks = 0;
};

using SteadyClock = std::chrono::steady_clock;

// Real time the thread has spent in Sleep and Pause.
thread_local std::int64_t t_sleptMicroseconds = 0;

ClockState& State() {
  static ClockState state;
  return state;
}

// The positive factor in the variable, else `fallback`.
double ReadSpeedFromEnvironment(const char* variable, double fallback) {
  const char* text = std::getenv(variable);
  if (!text || !*text) return fallback;
  char* end = nullptr;
  double value = std::strtod(text, &end);
  if (end == text || !(value > 0)) return fallback;
  return value;
}

double ReadClockSpeed() { return ReadSpeedFromEnvironment("QUENMARK_CLOCK_SPEED", 1.0); }
double ReadPauseSpeed() { return ReadSpeedFromEnvironment("QUENMARK_PAUSE_SPEED", 0.0); }

double SpeedLocked(ClockState& s) {
  if (s.speed <= 0) s.speed = ReadClockSpeed();
  return s.speed;
}

double PauseSpeedLocked(ClockState& s) {
  if (s.pauseSpeed < 0) s.pauseSpeed = ReadPauseSpeed();
  return s.pauseSpeed > 0 ? s.pauseSpeed : SpeedLocked(s);
}

// The real clock's count at the uptime `now`, unfloored.
double TicksAtLocked(ClockState& s, double now) {
  const double speed = SpeedLocked(s);
  if (!s.started) {
    s.started = true;
    s.originMs = now;
    s.startTicks = now * speed;
  }
  return s.startTicks + (now - s.originMs) * speed;
}

// The real clock's count, wider than 32 bits; GetTickCount keeps its low 32 bits.
std::uint64_t TicksLocked(ClockState& s) { return static_cast<std::uint64_t>(TicksAtLocked(s, UptimeMs())); }

// Sleeps `ms` clock milliseconds at `speed`, or advances the manual clock by them.
void SleepAtSpeed(DWORD ms, double (*speed)()) {
  if (qm::IsManualClock()) {
    qm::AdvanceClock(ms);
    std::this_thread::yield();
    return;
  }
  if (ms == 0) {
    std::this_thread::yield();
    return;
  }
  const auto start = SteadyClock::now();
  std::this_thread::sleep_for(std::chrono::microseconds(static_cast<std::int64_t>(ms * 1000.0 / speed())));
  t_sleptMicroseconds += std::chrono::duration_cast<std::chrono::microseconds>(SteadyClock::now() - start).count();
}

}  // namespace

DWORD GetTickCount() {
  ClockState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (s.manual) return static_cast<DWORD>(s.manualTicks);
  return static_cast<DWORD>(TicksLocked(s));
}

void Sleep(DWORD ms) { SleepAtSpeed(ms, &qm::ClockSpeed); }

namespace qm {

double ClockSpeed() {
  ClockState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  return SpeedLocked(s);
}

void SetClockSpeed(double speed) {
  ClockState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  // Keep the count continuous across the change: it carries on, unfloored, from the
  // same reading of the uptime the new origin takes (a floored count or a second
  // reading would leave it behind the uptime).
  const double now = UptimeMs();
  s.startTicks = TicksAtLocked(s, now);
  s.originMs = now;
  s.speed = speed > 0 ? speed : ReadClockSpeed();
}

void Pause(DWORD ms) { SleepAtSpeed(ms, &PauseSpeed); }

double PauseSpeed() {
  ClockState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  return PauseSpeedLocked(s);
}

void SetPauseSpeed(double speed) {
  ClockState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.pauseSpeed = speed > 0 ? speed : ReadPauseSpeed();
}

std::int64_t SleptMicrosecondsOfThisThread() { return t_sleptMicroseconds; }

std::int64_t RealMsFor(DWORD clockMs) {
  if (clockMs == 0) return 0;
  auto real = static_cast<std::int64_t>(clockMs / ClockSpeed());
  return real > 0 ? real : 1;
}

void UseManualClock(DWORD startTick) {
  ClockState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.manual = true;
  s.manualTicks = startTick;
}

void AdvanceClock(DWORD ms) {
  ClockState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.manualTicks = static_cast<DWORD>(s.manualTicks + ms);
}

void UseRealClock() {
  ClockState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.manual = false;
}

bool IsManualClock() {
  ClockState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.manual;
}

Deadline::Deadline(DWORD limitMs) : m_start(GetTickCount()), m_limit(limitMs) {}

bool Deadline::Expired() const { return GetTickCount() - m_start > m_limit; }

DWORD Deadline::RemainingMs() const {
  DWORD spent = GetTickCount() - m_start;
  return spent >= m_limit ? 0 : m_limit - spent;
}

WaitDeadline::WaitDeadline(DWORD limitMs) : m_firstStart(GetTickCount()), m_start(m_firstStart), m_limit(limitMs) {}

bool WaitDeadline::Expired(DWORD* elapsedMs) {
  const DWORD now = GetTickCount();
  if (now < m_start) m_start = now;  // the tick count wrapped: the wait starts again
  const DWORD elapsed = now - m_start;
  if (elapsedMs) *elapsedMs = elapsed;
  return elapsed > m_limit;
}

DWORD WaitDeadline::RemainingMs() const {
  const DWORD spent = GetTickCount() - m_start;
  return spent >= m_limit ? 0 : m_limit - spent;
}

DWORD WaitDeadline::SpentMs() const { return GetTickCount() - m_firstStart; }

}  // namespace qm
