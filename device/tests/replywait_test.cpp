// The reply wait and the exchanges on the manual clock, with the serial kit's messages
// posted by the test as the port's receive thread posts them.
#include "device/ComThreadProcess.h"
#include "device/ReplyWait.h"
#include "device/tests/support/FoatLog.h"
#include "platform/core/Clock.h"
#include "platform/core/Threads.h"

#include <cstring>
#include "tests/support/NewCommand.h"

#include <gtest/gtest.h>

namespace {

using qmtest::NewCommand;

// Queues `text` (NULs included) for this thread as one received chunk.
void PostChunk(const std::string& text) {
  char* chunk = new char[text.size() + 1];
  std::memcpy(chunk, text.data(), text.size());
  chunk[text.size()] = '\0';
  PostThreadMessage(GetCurrentThreadId(), WM_COMM_RXTEXT, reinterpret_cast<WPARAM>(chunk),
                    reinterpret_cast<LPARAM>(new CommRxInfo{3, static_cast<DWORD>(text.size())}));
}

void DropQueue() {
  PumpPendingMessages([](const MSG& msg) { FreeCommMessage(msg.message, msg.wParam, msg.lParam); });
}

class ReplyWait : public ::testing::Test {
protected:
  void SetUp() override { qm::UseManualClock(5000); }
  void TearDown() override {
    DropQueue();
    qm::UseRealClock();
  }
};

// A port that never stops talking (an NMEA port chosen by mistake): a chunk every
// `spacingMs`. The window still ends at its limit, one chunk late at most.
TEST_F(ReplyWait, WindowEndsAtItsLimitWhileThePortKeepsTalking) {
  const std::string sentence = "$GPGSV,3,1,11,03,03,111,00,04,15,270,00,06,01,010,00,13,06,292,00*74\r\n";
  struct Case { DWORD limitMs, spacingMs; } cases[] = {{2000, 100}, {2000, 1}, {15000, 700}};
  for (const Case& c : cases) {
    const DWORD chunksInWindow = c.limitMs / c.spacingMs + 1;  // the last one ends past the limit
    DWORD handled = 0;
    DWORD spent = 0;
    PostChunk(sentence);
    const WaitEnd end = WaitForChunks(nullptr, c.limitMs, [&](const char*, DWORD) {
      qm::AdvanceClock(c.spacingMs);
      // The next sentence is there at once. A wait that never looks at the clock is let
      // go after ten windows' worth, so it fails here instead of running for ever.
      if (++handled < 10 * chunksInWindow) PostChunk(sentence);
      return false;
    }, &spent);
    EXPECT_EQ(end, WaitEnd::TimeOver) << c.limitMs << " / " << c.spacingMs;
    EXPECT_EQ(handled, chunksInWindow) << c.limitMs << " / " << c.spacingMs;
    EXPECT_GT(spent, c.limitMs);
    EXPECT_LE(spent, c.limitMs + c.spacingMs);
    DropQueue();
  }
}

TEST_F(ReplyWait, DropTakesOnlyTheQueuedChunks) {
  PostChunk("late OK\r\n");
  PostThreadMessage(GetCurrentThreadId(), WM_USER + 5, 0, 0);
  PostChunk(std::string("AB\0CD", 5));
  PostThreadMessage(GetCurrentThreadId(), WM_COMM_ERR_DETECTED, COMM_ERR_READ, 0);
  const DroppedChunks dropped = DropQueuedChunks();
  EXPECT_EQ(dropped.byteCount, 14u);
  EXPECT_EQ(dropped.text, "late OK\r\nAB");  // each chunk up to its first NUL
  std::vector<UINT> left;
  PumpPendingMessages([&](const MSG& msg) { left.push_back(msg.message); });
  EXPECT_EQ(left, (std::vector<UINT>{WM_USER + 5, WM_COMM_ERR_DETECTED}));
}

// Text queued before a command is written is dropped and logged; a read error queued
// meanwhile still ends the exchange. A bare wait (no command) takes what is there.
TEST_F(ReplyWait, TextFromBeforeTheCommandIsDroppedAndLogged) {
  qmtest::FoatLog foat;
  ComThread_Process* link = ComThread_Process::GetInstance();
  CSerialPort idle;  // not open: writes go nowhere, the module stays silent

  PostChunk("\r\nOK\r\n");
  EXPECT_EQ(link->SendExpect(ConsoleReporter(LogTarget::None), &idle, 3000, NewCommand("AT\r\n"), 4, "OK"), -1);

  PostChunk(std::string("late\0x", 6));
  PostChunk("OK");
  PostThreadMessage(GetCurrentThreadId(), WM_COMM_ERR_DETECTED, COMM_ERR_READ, 0);
  std::string reply = "old";
  link->Send_Recv_A_While(ConsoleReporter(LogTarget::Fota), &idle, 2000, "ATI\r\n", &reply);
  EXPECT_EQ(reply, "");

  PostChunk("+URC: 1\r\n");
  ComThread_Process::GetInstance()->Send_Recv_A_While(ConsoleReporter(LogTarget::None), &idle, 2000, "", &reply);
  EXPECT_EQ(reply, "+URC: 1\r\n");

  const std::string log = foat.Text();
  for (const char* line : {"SendExpect(): dropped before the command: recv bytes = [6], recv str = [\r\nOK\r\n]\n",
                           "Send_Recv_A_While(): dropped before the command: recv bytes = [8], recv str = [lateOK]\n",
                           "Send_Recv_A_While(): WM_COMM_ERR_DETECTED\n"})
    EXPECT_NE(log.find(line), std::string::npos) << line << "\nin\n" << log;
}

TEST_F(ReplyWait, ExchangeGathersEachChunkUpToItsFirstNul) {
  PostChunk(std::string("AB\0CD", 5));
  PostChunk("EF");
  std::string reply;
  ComThread_Process::GetInstance()->Send_Recv_A_While(ConsoleReporter(LogTarget::None), nullptr, 2000, "", &reply);
  EXPECT_EQ(reply, "ABEF");
}

// A reply longer than a log line: every chunk is logged with the reply so far, cut where
// the log's writer cuts its lines.
TEST_F(ReplyWait, LongReplyIsGatheredWholeAndLoggedAsTheWriterCutsIt) {
  qmtest::FoatLog foat;
  const std::string pieces[] = {std::string(3000, 'a'), std::string(3000, 'b'), std::string(3000, 'c')};
  for (const std::string& piece : pieces) PostChunk(piece);
  std::string reply;
  ComThread_Process::GetInstance()->Send_Recv_A_While(ConsoleReporter(LogTarget::Fota), nullptr, 2000, "", &reply);
  EXPECT_EQ(reply, pieces[0] + pieces[1] + pieces[2]);

  const std::string log = foat.Text();
  std::string gathered;
  for (const std::string& piece : pieces) {
    gathered += piece;
    const std::string line = "Send_Recv_A_While(): recv str = [" + gathered + "]";
    const std::string written = line.substr(0, CLogFile::LINE_TEXT_MAX_BYTES) + "\n";
    EXPECT_NE(log.find(": " + written), std::string::npos) << gathered.size();
  }
  EXPECT_NE(log.find("Send_Recv_A_While(): recv bytes = [3000]\n"), std::string::npos);
}

}  // namespace
