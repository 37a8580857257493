// A fixed modification time for files whose kept names carry it.
#pragma once
#include <ctime>
#include <string>
#include <utime.h>

namespace qmtest {

// Sets the file's modification time to 2024-03-05 06:07:08 local time, the time the
// kept names "...-Time20240305060708_..." show; false when it cannot.
inline bool DateTheFile(const std::string& path) {
  std::tm parts{};
  parts.tm_year = 124;
  parts.tm_mon = 2;
  parts.tm_mday = 5;
  parts.tm_hour = 6;
  parts.tm_min = 7;
  parts.tm_sec = 8;
  parts.tm_isdst = -1;
  const std::time_t when = std::mktime(&parts);
  const utimbuf times{when, when};
  return utime(path.c_str(), &times) == 0;
}

}  // namespace qmtest
