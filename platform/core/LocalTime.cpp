#include "platform/core/LocalTime.h"

#include <chrono>
#include <ctime>
#include <mutex>
#include <optional>

namespace qm {
namespace {
std::mutex g_fixedMutex;
std::optional<LocalTime> g_fixed;
}  // namespace

LocalTime NowLocal() {
  {
    std::lock_guard<std::mutex> lock(g_fixedMutex);
    if (g_fixed) return *g_fixed;
  }
  using namespace std::chrono;
  auto now = system_clock::now();
  std::time_t seconds = system_clock::to_time_t(now);
  std::tm parts{};
  localtime_r(&seconds, &parts);
  LocalTime t;
  t.year = parts.tm_year + 1900;
  t.month = parts.tm_mon + 1;
  t.day = parts.tm_mday;
  t.hour = parts.tm_hour;
  t.minute = parts.tm_min;
  t.second = parts.tm_sec;
  t.millisecond = static_cast<int>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
  return t;
}

void SetLocalTimeForTests(const LocalTime& fixed) {
  std::lock_guard<std::mutex> lock(g_fixedMutex);
  g_fixed = fixed;
}

void ClearLocalTimeForTests() {
  std::lock_guard<std::mutex> lock(g_fixedMutex);
  g_fixed.reset();
}
}  // namespace qm
