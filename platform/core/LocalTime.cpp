/*
 * Turns the wall clock and file modification times into local calendar fields through localtime_r.
 * A mutex-guarded optional lets tests pin what NowLocal answers.
 */
#include "platform/core/LocalTime.h"

#include <chrono>
#include <ctime>
#include <mutex>
#include <optional>
#include <sys/stat.h>

namespace qm {
namespace {
std::mutex g_fixedMutex;
std::optional<LocalTime> g_fixed;

LocalTime FromSeconds(std::time_t seconds, int millisecond) {
  std::tm parts{};
  localtime_r(&seconds, &parts);
  LocalTime t;
  // tm_year counts from 1900 and tm_mon from 0: 122 gives 2022, and 0 gives month 1.
  t.year = parts.tm_year + 1900;
  t.month = parts.tm_mon + 1;
  t.day = parts.tm_mday;
  t.hour = parts.tm_hour;
  t.minute = parts.tm_min;
  t.second = parts.tm_sec;
  t.millisecond = millisecond;
  return t;
}
}  // namespace

LocalTime NowLocal() {
  {
    std::lock_guard<std::mutex> lock(g_fixedMutex);
    if (g_fixed) return *g_fixed;
  }
  using namespace std::chrono;
  auto now = system_clock::now();
  // Milliseconds are the remainder of epoch milliseconds, so 1234 gives 234.
  return FromSeconds(system_clock::to_time_t(now),
                     static_cast<int>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000));
}

bool ModifiedLocal(const std::string& path, LocalTime* when) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return false;
  *when = FromSeconds(info.st_mtim.tv_sec, static_cast<int>(info.st_mtim.tv_nsec / 1000000));
  return true;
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
