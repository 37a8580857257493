// The local calendar time, for log stamps.
#pragma once
#include <string>

namespace qm {
struct LocalTime {
  int year = 0;    // all digits, e.g. 2022
  int month = 0;   // 1-12
  int day = 0;     // 1-31
  int hour = 0;
  int minute = 0;
  int second = 0;
  int millisecond = 0;
};

LocalTime NowLocal();
// The local time the file at `path` was last modified; false when it cannot be read.
bool ModifiedLocal(const std::string& path, LocalTime* when);
// Makes NowLocal answer `fixed` (tests); ClearLocalTimeForTests restores the real time.
void SetLocalTimeForTests(const LocalTime& fixed);
void ClearLocalTimeForTests();
}  // namespace qm
