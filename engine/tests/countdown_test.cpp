/*
 * Drives the countdown helpers against a manual clock and checks both what they put on the status
 * line and how far the clock moved. StatusRecorder tags every status line with the tick count at
 * which it arrived, so each line's timing is part of its text. Each case restarts the clock at 0,
 * and the real clock is put back at the end.
 */
#include "engine/Countdown.h"
#include "engine/UpdateEngine.h"

#include "platform/core/Clock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Keeps each status line with the tick it was said at.
class StatusRecorder final : public Reporter {
public:
  StatusRecorder() : Reporter(LogTarget::None) {}
  bool Console() const override { return false; }
  void Status(const std::string& text) const override { lines.push_back(text + "@" + std::to_string(GetTickCount())); }
  void Output(const std::string&, bool) const override {}
  void Progress(int) const override {}
  void Result(UINT, WPARAM, LPARAM) const override {}
  void ToolStarted(const void*) const override {}
  void ToolEnded(const void*) const override {}
  void ExchangeText(const std::string&) const override {}
  int Ask(const std::wstring&, const std::wstring&, UINT) const override { return 0; }
  // Mutable because the overridden Status is const.
  mutable std::vector<std::string> lines;
};

constexpr TextRow<int> kLeft = {{{"%d left", TO_STATUS, 0}}};

TEST(CountDownSeconds, SaysEachSecondLeftThenPausesASecond) {
  struct Row {
    int seconds;
    std::vector<std::string> lines;
    DWORD endTick;
  };
  // Three seconds say 3, 2 and 1 at 0, 1000 and 2000 ms, yet end at 3000, since a second still
  // passes after the last line; zero seconds say nothing and leave the clock at 0.
  const Row rows[] = {
      {3, {"3 left@0", "2 left@1000", "1 left@2000"}, 3000},
      {1, {"1 left@0"}, 1000},
      {0, {}, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.seconds);
    qm::UseManualClock(0);
    StatusRecorder report;
    CountDownSeconds(report, kLeft, row.seconds);
    EXPECT_EQ(report.lines, row.lines);
    EXPECT_EQ(GetTickCount(), row.endTick);
  }
  qm::UseRealClock();
}

TEST(Countdown2s, TellsTwoSecondsOnTheStatusLine) {
  qm::UseManualClock(0);
  StatusRecorder report;
  Countdown2s(report);
  EXPECT_EQ(report.lines, (std::vector<std::string>{"Wait for 2 seconds...@0", "Wait for 1 seconds...@1000"}));
  EXPECT_EQ(GetTickCount(), 2000u);
  qm::UseRealClock();
}

}  // namespace
