/*
 * Tests qm's clock and thread layer: a manual 32-bit tick count that can be set, moved and wraps;
 * a speed factor that shortens real waits; a pause speed taken from QUENMARK_PAUSE_SPEED or else
 * from the clock; per-thread counts of real time slept; thread message queues; and
 * RecordingWindow, which answers sends and records messages. The clock settings are shared by
 * every test, so each test that changes them puts them back before it ends.
 */
#include "platform/core/Clock.h"
#include "platform/core/Threads.h"
#include "platform/core/Window.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>

TEST(Clock, ManualClockWrapsAndDeadlineSurvivesWrap) {
  // 256 ms below the top of the count, so Sleep(0x200) wraps to 0x100.
  qm::UseManualClock(0xFFFFFF00u);
  qm::Deadline deadline(1000);
  EXPECT_EQ(GetTickCount(), 0xFFFFFF00u);
  Sleep(0x200);
  EXPECT_EQ(GetTickCount(), 0x100u);
  EXPECT_FALSE(deadline.Expired());
  // Elapsed time is an unsigned difference: 0x100 - 0xFFFFFF00 is 0x200 across the wrap, leaving
  // 1000 - 512 = 488.
  EXPECT_EQ(deadline.RemainingMs(), 1000u - 0x200u);
  qm::AdvanceClock(1000);
  EXPECT_TRUE(deadline.Expired());
  qm::UseRealClock();
}

TEST(Clock, SpeedFactorScalesRealWaits) {
  qm::SetClockSpeed(100);
  // 15000 / 100 = 150; a 1 ms wait stays 1 rather than dropping to 0.
  EXPECT_EQ(qm::RealMsFor(15000), 150);
  EXPECT_EQ(qm::RealMsFor(1), 1);
  qm::SetClockSpeed(1);
}

TEST(Clock, PausesHaveTheirOwnSpeedThatDefaultsToTheClocks) {
  struct Row {
    const char* variable;  // QUENMARK_PAUSE_SPEED, null: unset
    double pauseSpeed;     // with the clock at 5
  } rows[] = {
      {nullptr, 5}, {"", 5}, {"1000", 1000}, {"2.5", 2.5}, {"0", 5}, {"-3", 5}, {"fast", 5},
  };
  qm::SetClockSpeed(5);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.variable ? row.variable : "unset");
    if (row.variable) {
      ::setenv("QUENMARK_PAUSE_SPEED", row.variable, 1);
    } else {
      ::unsetenv("QUENMARK_PAUSE_SPEED");
    }
    // 0 drops any pause speed set before, so the value comes from the variable or else the clock.
    qm::SetPauseSpeed(0);
    EXPECT_EQ(qm::PauseSpeed(), row.pauseSpeed);
    EXPECT_EQ(qm::ClockSpeed(), 5);
  }
  // Without a pause speed of its own, a pause follows the clock's changes.
  ::unsetenv("QUENMARK_PAUSE_SPEED");
  qm::SetPauseSpeed(0);
  qm::SetClockSpeed(40);
  EXPECT_EQ(qm::PauseSpeed(), 40);
  qm::SetPauseSpeed(250);
  EXPECT_EQ(qm::PauseSpeed(), 250);
  EXPECT_EQ(qm::ClockSpeed(), 40);
  qm::SetPauseSpeed(0);
  qm::SetClockSpeed(1);
}

TEST(Clock, PauseAdvancesTheManualClockByItsWholeLength) {
  qm::SetPauseSpeed(1000);
  qm::UseManualClock(500);
  // On the manual clock the pause moves it by its full 3000 ms; the pause speed scales only real
  // waits.
  qm::Pause(3000);
  EXPECT_EQ(GetTickCount(), 3500u);
  qm::UseRealClock();
  qm::SetPauseSpeed(0);
}

TEST(Clock, EachThreadCountsTheRealTimeItSleptItself) {
  qm::SetClockSpeed(200);
  qm::SetPauseSpeed(0);
  const std::int64_t before = qm::SleptMicrosecondsOfThisThread();
  Sleep(1000);     // 5 real ms
  qm::Pause(600);  // 3 real ms
  const std::int64_t slept = qm::SleptMicrosecondsOfThisThread() - before;
  // 5 + 3 real ms is 8000 µs; a sleep can run longer, hence at least.
  EXPECT_GE(slept, 8000);
  std::int64_t otherThread = -1;
  std::thread([&] { otherThread = qm::SleptMicrosecondsOfThisThread(); }).join();
  // A new thread's count starts at 0: each thread counts only its own sleeps.
  EXPECT_EQ(otherThread, 0);
  // A manual clock only moves: nothing is slept.
  qm::UseManualClock(0);
  const std::int64_t beforeManual = qm::SleptMicrosecondsOfThisThread();
  Sleep(60000);
  EXPECT_EQ(qm::SleptMicrosecondsOfThisThread(), beforeManual);
  qm::UseRealClock();
  qm::SetClockSpeed(1);
}

TEST(Threads, PostedMessagesArriveInOrderAndFilterByRange) {
  DWORD me = GetCurrentThreadId();
  ASSERT_TRUE(PostThreadMessage(me, 0x477, 1, 0));
  ASSERT_TRUE(PostThreadMessage(me, 0x900, 2, 0));
  ASSERT_TRUE(PostThreadMessage(me, 0x477, 3, 0));
  MSG msg;
  // The range 0x800 to 0xFFFF takes the 0x900 message ahead of the ones posted earlier; 0, 0 then
  // takes any message, in posting order.
  ASSERT_TRUE(PeekMessage(&msg, nullptr, 0x800, 0xFFFF, PM_REMOVE));
  EXPECT_EQ(msg.wParam, 2u);
  ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.wParam, 1u);
  ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.wParam, 3u);
  EXPECT_FALSE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST(Threads, StartThreadPublishesIdBeforeBodyRuns) {
  std::atomic<DWORD> published{0};
  std::atomic<DWORD> seenByBody{0};
  std::atomic<bool> done{false};
  DWORD id = 0;
  ASSERT_TRUE(qm::StartThread(
      [&] {
        seenByBody = published.load();
        done = true;
      },
      &id, [&](DWORD newId) { published = newId; }));
  while (!done) WaitMessageRealMs(1);
  EXPECT_EQ(seenByBody.load(), id);
  EXPECT_NE(id, 0u);
}

TEST(Threads, WaitOnManualClockAdvancesWhenQueueIsEmpty) {
  qm::UseManualClock(500);
  GetCurrentThreadId();
  // With nothing queued, the wait returns false and the manual clock jumps by the whole 250 ms.
  EXPECT_FALSE(WaitMessageFor(250));
  EXPECT_EQ(GetTickCount(), 750u);
  qm::UseRealClock();
}

TEST(Window, SendRunsOnOwnerThreadAndPostIsRecorded) {
  qm::RecordingWindow window;
  window.SetResult(42);
  DWORD senderThread = 0;
  std::atomic<LRESULT> answer{0};
  std::atomic<bool> done{false};
  qm::StartThread(
      [&] {
        // Blocks until the owner thread, here the test thread inside WaitFor, handles the send;
        // the answer is the 42 from SetResult.
        answer = SendMessage(window.Handle(), 0x291C, 7, 0);
        PostMessage(window.Handle(), 0x2150, 90, 0);
        done = true;
      },
      &senderThread);
  EXPECT_TRUE(window.WaitFor(0x2150));
  while (!done) WaitMessageRealMs(1);  // the sender uses this frame's variables until then
  EXPECT_EQ(answer.load(), 42);
  auto records = window.Records();
  // The send is recorded before the post, as the sender made them in that order.
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].message, 0x291Cu);
  EXPECT_EQ(records[1].wParam, 90u);
}

TEST(Window, PostToDeadWindowFails) {
  HWND dead;
  {
    qm::RecordingWindow window;
    dead = window.Handle();
  }
  // Once the window is destroyed its handle is dead: a post fails, a send returns 0, and a null
  // handle fails too.
  EXPECT_FALSE(PostMessage(dead, 0x2150, 1, 0));
  EXPECT_EQ(SendMessage(dead, 0x2150, 1, 0), 0);
  EXPECT_FALSE(PostMessage(nullptr, 0x2150, 1, 0));
}
