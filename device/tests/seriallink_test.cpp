// The serial link over a pseudo-terminal played by the test: whole-reply judging,
// bad input (garbage, NUL bytes, a huge reply without a line end, a node that is no
// terminal), exclusive open, and the workflow starter.
#include "device/ComThreadProcess.h"
#include "device/SharedTypes.h"
#include "platform/core/Clock.h"
#include "platform/core/Threads.h"
#include "tests/support/PtyModuleTest.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include "tests/support/NewCommand.h"

#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The send operations' reporter where the test looks only at their results.
const ConsoleReporter kQuiet(LogTarget::None);

// Where the module must answer within a window, the clock runs slower, so a loaded
// machine still answers in time (a 3000 ms window is 600 real ms). Elsewhere it runs
// fast: nothing races the windows.
constexpr double ANSWERING_CLOCK_SPEED = 5;
constexpr double SILENT_CLOCK_SPEED = 100;

using qmtest::NewCommand;

class SerialLink : public qmtest::PtyModuleTest {
protected:
  SerialLink() : PtyModuleTest("qm-serial", SILENT_CLOCK_SPEED) {}
  void TearDown() override {
    StopModule();
    link->m_Port.ClosePort();
    PumpPendingMessages([](const MSG& msg) { FreeCommMessage(msg.message, msg.wParam, msg.lParam); });
    PtyModuleTest::TearDown();
  }
  bool Open() {
    DWORD self = GetCurrentThreadId();
    return OpenPort(3, &self, &link->m_Port) == 1;
  }
  // The module answers the next command (the next bytes it reads, or, when `command` is
  // given, once it has read that text) with these pieces, each in its own write. It
  // gives up when told to stop and when nothing could be written for a while (the port
  // was closed and no one reads), so it always ends.
  void AnswerWith(std::vector<std::string> pieces, std::string command = "") {
    StopModule();
    stopModule = false;
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    module = std::thread([this, pieces, command] {
      constexpr int GIVE_UP_IDLE_MS = 5000;
      std::string heard;
      char buffer[256];
      for (int idle = 0; !stopModule && idle < GIVE_UP_IDLE_MS; ++idle) {
        const ssize_t n = ::read(master, buffer, sizeof buffer);
        if (n > 0) heard.append(buffer, static_cast<std::size_t>(n));
        if (!heard.empty() && heard.find(command) != std::string::npos) break;
        if (n <= 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      for (const std::string& piece : pieces) {
        int idle = 0;
        for (std::size_t done = 0; done < piece.size() && !stopModule && idle < GIVE_UP_IDLE_MS;) {
          const ssize_t n = ::write(master, piece.data() + done, piece.size() - done);
          if (n > 0) {
            done += static_cast<std::size_t>(n);
            idle = 0;
          } else {
            ++idle;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
          }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
    });
  }
  void StopModule() {
    stopModule = true;
    if (module.joinable()) module.join();
  }
  // Waits until the module has written everything it was given, without stopping it.
  void FinishAnswer() {
    if (module.joinable()) module.join();
  }
  // The module writes `text` late: the test waits (5 s at most) until all of it lies in
  // this thread's queue, where it stays, in order, for the next command to find.
  void ArriveLate(const std::string& text) {
    ASSERT_EQ(::write(master, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    std::vector<MSG> chunks;
    std::size_t received = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (received < text.size() && std::chrono::steady_clock::now() < end) {
      MSG msg;
      if (PeekMessage(&msg, nullptr, WM_COMM_RXTEXT, WM_COMM_RXTEXT, PM_REMOVE)) {
        received += reinterpret_cast<CommRxInfo*>(msg.lParam)->byteCount;
        chunks.push_back(msg);
      } else {
        WaitMessageRealMs(1);
      }
    }
    for (const MSG& msg : chunks) PostThreadMessage(GetCurrentThreadId(), msg.message, msg.wParam, msg.lParam);
    ASSERT_EQ(received, text.size());
  }

  // Everything the module wrote so far reaches this thread's queue: a marker byte written
  // behind it is waited for (5 s at most), and the chunks stay queued, in order.
  void WaitUntilAllQueued() {
    constexpr char MARKER = '\x01';
    ASSERT_EQ(::write(master, &MARKER, 1), 1);
    std::vector<MSG> chunks;
    bool marked = false;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!marked && std::chrono::steady_clock::now() < end) {
      MSG msg;
      if (PeekMessage(&msg, nullptr, WM_COMM_RXTEXT, WM_COMM_RXTEXT, PM_REMOVE)) {
        const auto* info = reinterpret_cast<CommRxInfo*>(msg.lParam);
        marked = info->byteCount > 0 && reinterpret_cast<const char*>(msg.wParam)[info->byteCount - 1] == MARKER;
        chunks.push_back(msg);
      } else {
        WaitMessageRealMs(1);
      }
    }
    for (const MSG& msg : chunks) PostThreadMessage(GetCurrentThreadId(), msg.message, msg.wParam, msg.lParam);
    ASSERT_TRUE(marked);
  }

  // The same for a port this thread holds in direct use: the test waits (5 s at most)
  // until all of `text` can be read from the device.
  void ArriveLateAtTheDevice(const std::string& text) {
    ASSERT_EQ(::write(master, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    int waiting = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (::ioctl(slave, FIONREAD, &waiting) == 0 && waiting < static_cast<int>(text.size()) &&
           std::chrono::steady_clock::now() < end)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(waiting, static_cast<int>(text.size()));
  }
  // After a command the module answers too late (its reply brought by `arriveLate`),
  // each operation in turn: the late reply must answer none of them.
  void ExpectNoLateReplyAnswers(const std::function<void(const std::string&)>& arriveLate) {
    struct Case {
      const char* name;
      std::string late;
      std::function<int()> next;  // the module never answers it
    };
    const Case cases[] = {
        {"SendExpect", "\r\nOK\r\n",
         [&] { return link->SendExpect(kQuiet, &link->m_Port, 3000, NewCommand("AT+B\r\n"), 6, "OK"); }},
        {"SendPackage", "\r\nOK\r\n", [&] { return link->SendPackage(kQuiet, &link->m_Port, NewCommand("data"), 4, 2); }},
        {"SendExpectPrompt", "\r\n> ",
         [&] { return link->SendExpectPrompt(kQuiet, &link->m_Port, 3000, NewCommand("AT+B\r\n"), 6, ">"); }},
        {"SendExpectPrompt after a late error", "\r\nERROR\r\n",
         [&] { return link->SendExpectPrompt(kQuiet, &link->m_Port, 3000, NewCommand("AT+B\r\n"), 6, ">"); }},
        {"SendExpectLine", "\r\n", [&] { return link->SendExpectLine(kQuiet, &link->m_Port, NewCommand("AT+B\r\n"), 6); }},
    };
    for (const Case& c : cases) {
      EXPECT_EQ(link->SendExpect(kQuiet, &link->m_Port, 1000, NewCommand("AT+A\r\n"), 6, "OK"), -1) << c.name;
      arriveLate(c.late);
      EXPECT_EQ(c.next(), -1) << c.name;
    }
  }

  std::thread module;
  std::atomic<bool> stopModule{false};
  ComThread_Process* link = ComThread_Process::GetInstance();
};

TEST_F(SerialLink, ReplySplitAcrossReadsIsJudgedAsAWhole) {
  qm::SetClockSpeed(ANSWERING_CLOCK_SPEED);
  ASSERT_TRUE(Open());
  AnswerWith({"\r\nO", "K\r\n"});
  EXPECT_EQ(link->SendPackage(kQuiet, &link->m_Port, NewCommand("AT+QXUD=1\r\n"), 11, 1), 1);
}

// (How the exchange gathers chunks that hold a NUL is shown on posted chunks in the
// reply wait's tests: a port may deliver two writes in one chunk.)
TEST_F(SerialLink, NulBytesAreSearched) {
  qm::SetClockSpeed(ANSWERING_CLOCK_SPEED);
  ASSERT_TRUE(Open());
  AnswerWith({std::string("\0\0O", 3), std::string("K\0\r\n", 4)});
  EXPECT_EQ(link->SendExpect(kQuiet, &link->m_Port, 15000, NewCommand("AT\r\n"), 4, "OK"), 1);
}

TEST_F(SerialLink, GarbageNeverMatchesAndTheWaitEndsAtItsLimit) {
  ASSERT_TRUE(Open());
  std::string garbage;
  for (int i = 0; i < 4096; ++i) garbage += static_cast<char>((i * 37 + 11) % 256 == 'O' ? 0xFF : (i * 37 + 11) % 256);
  AnswerWith({garbage});
  const DWORD start = GetTickCount();
  EXPECT_EQ(link->SendExpect(kQuiet, &link->m_Port, 3000, NewCommand("AT\r\n"), 4, "OK"), -1);
  EXPECT_GE(GetTickCount() - start, 3000u);
  EXPECT_TRUE(link->m_Port.IsOpen());
}

TEST_F(SerialLink, HugeReplyWithoutLineEndFailsWithinTheLimit) {
  ASSERT_TRUE(Open());
  AnswerWith({std::string(1 << 20, 'x')});
  EXPECT_EQ(link->SendExpectLine(kQuiet, &link->m_Port, NewCommand("AT\r\n"), 4), -1);
  FinishAnswer();
  // The rest of the first reply lies in the queue when the next command is written.
  WaitUntilAllQueued();
  qm::SetClockSpeed(ANSWERING_CLOCK_SPEED);
  AnswerWith({std::string(1 << 20, 'y')});
  std::string reply;
  ComThread_Process::GetInstance()->Send_Recv_A_While(kQuiet, &link->m_Port, 3000, "ATI\r\n", &reply);
  EXPECT_GT(reply.size(), 0u);
  EXPECT_LE(reply.size(), std::size_t(1) << 20);
  EXPECT_EQ(reply.find_first_not_of('y'), std::string::npos);
}

// A command the module answers too late: its reply lies in the queue when the next
// command is written, and must answer none of the operations.
TEST_F(SerialLink, LateReplyAnswersNoLaterCommand) {
  ASSERT_TRUE(Open());
  ExpectNoLateReplyAnswers([this](const std::string& late) { ArriveLate(late); });

  // The next exchange gathers its own reply, and only that.
  ArriveLate("\r\nOK\r\n");
  qm::SetClockSpeed(ANSWERING_CLOCK_SPEED);
  AnswerWith({"fresh\r\n"}, "ATI\r\n");
  std::string reply;
  ComThread_Process::GetInstance()->Send_Recv_A_While(kQuiet, &link->m_Port, 3000, "ATI\r\n", &reply);
  EXPECT_EQ(reply, "fresh\r\n");
}

// The same while this thread holds the port in direct use (a bulk transfer): the late
// reply lies in the device, not in the queue. Bulk data drops it too.
TEST_F(SerialLink, LateReplyAnswersNoLaterCommandInDirectUse) {
  ASSERT_TRUE(Open());
  CSerialPort::DirectUse direct(link->m_Port);
  ASSERT_TRUE(direct.Active());
  ExpectNoLateReplyAnswers([this](const std::string& late) { ArriveLateAtTheDevice(late); });

  ArriveLateAtTheDevice("\r\nOK\r\n");
  EXPECT_TRUE(link->SendData(direct, &link->m_Port, "data", 4, 1000));
  EXPECT_EQ(link->SendExpect(kQuiet, &link->m_Port, 3000, nullptr, 0, "OK"), -1);
  std::string reply = "old";
  ComThread_Process::GetInstance()->Send_Recv_A_While(kQuiet, &link->m_Port, 1000, "", &reply);
  EXPECT_EQ(reply, "");
  EXPECT_TRUE(Captions().empty());
}

// A device that vanishes while a command's backlog is dropped in direct use: the wait
// that follows ends at once with the port's error, as it does when the port's thread
// finds it.
TEST_F(SerialLink, DeviceGoneBeforeADirectCommandEndsItsWaitAtOnce) {
  ASSERT_TRUE(Open());
  CSerialPort::DirectUse direct(link->m_Port);
  ASSERT_TRUE(direct.Active());
  ModuleVanishes();
  const DWORD start = GetTickCount();
  EXPECT_EQ(link->SendExpect(kQuiet, &link->m_Port, 60000, NewCommand("AT\r\n"), 4, "OK"), -1);
  EXPECT_LT(GetTickCount() - start, 60000u);
  EXPECT_EQ(Captions(1), std::vector<std::string>{"COM ReadFile Error"});
  EXPECT_FALSE(link->m_Port.IsOpen());
}

TEST_F(SerialLink, NodeThatIsNoTerminalFailsToOpen) {
  fs::remove(root + "dev/ttyUSB2");
  std::ofstream(root + "dev/ttyUSB2") << "not a terminal";
  EXPECT_FALSE(Open());
  ASSERT_EQ(Captions().size(), 2u);
  EXPECT_EQ(Captions()[0], "COM InitPort Error");
  EXPECT_FALSE(link->m_Port.IsOpen());
}

TEST_F(SerialLink, PortIsOpenedForExclusiveUseAndClosesTwice) {
  ASSERT_TRUE(Open());
  CSerialPort second;
  EXPECT_FALSE(second.InitPortEX(GetCurrentThreadId(), 3));
  EXPECT_EQ(Captions().size(), 1u);
  link->m_Port.ClosePort();
  link->m_Port.ClosePort();
  EXPECT_FALSE(link->m_Port.IsOpen());
  EXPECT_TRUE(second.InitPortEX(GetCurrentThreadId(), 3));  // free again
}

TEST_F(SerialLink, WrittenBytesReachTheModule) {
  ASSERT_TRUE(Open());
  link->m_Port.WriteToPort("ATI8\r\n");
  std::string got;
  for (int i = 0; i < 1000 && got.size() < 6; ++i) {
    char buffer[64];
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    ssize_t n = ::read(master, buffer, sizeof buffer);
    if (n > 0) got.append(buffer, n);
    else std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(got, "ATI8\r\n");
}

// ---- the workflow starter ----

std::atomic<int> g_runs[ComThread_Process::MODE_COUNT + 1];
std::atomic<bool> g_release{false};
ThreadSlot g_seenSlot;
WorkflowRun g_seenRun;

// Holds its mode busy until released.
template <int Mode>
void TestWorkflow(ComThread_Process* link, const WorkflowRun& run) {
  g_seenSlot = link->Slot(Mode);
  g_seenRun = run;
  ++g_runs[Mode];
  while (!g_release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  link->ClearSlot(Mode);
}

bool WaitUntil(const std::function<bool()>& done) {
  for (int i = 0; i < 5000 && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return done();
}

TEST(Workflows, StartRunsTheRegisteredFunctionWhileNoModeRuns) {
  ComThread_Process* link = ComThread_Process::GetInstance();
  ComThread_Process::RegisterWorkflow(MODE_NV_BACKUP, &TestWorkflow<MODE_NV_BACKUP>);
  ComThread_Process::RegisterWorkflow(MODE_WHOLE_PACKAGE, &TestWorkflow<MODE_WHOLE_PACKAGE>);
  const auto report = std::make_shared<WindowReporter>(reinterpret_cast<HWND>(0x1234), LogTarget::WholePackage);
  auto runOn = [&](int platform) {
    WorkflowRun run;
    run.inputs.platform = platform;
    run.report = report;
    return run;
  };
  EXPECT_FALSE(link->StartWorkflow(runOn(PLAT_QUALCOMM), 0));
  EXPECT_FALSE(link->StartWorkflow(runOn(PLAT_QUALCOMM), 6));
  EXPECT_FALSE(link->StartWorkflow(runOn(PLAT_QUALCOMM), MODE_FOAT)) << "no function registered";
  ASSERT_TRUE(link->StartWorkflow(runOn(PLAT_MTK), MODE_NV_BACKUP));
  EXPECT_TRUE(link->IsBusy(MODE_NV_BACKUP));
  // The run holds the module: a start of any mode, its own or another, would take its port.
  EXPECT_FALSE(link->StartWorkflow(runOn(PLAT_MTK), MODE_NV_BACKUP));
  EXPECT_FALSE(link->StartWorkflow(runOn(PLAT_QUALCOMM), MODE_WHOLE_PACKAGE));
  ASSERT_TRUE(WaitUntil([] { return g_runs[MODE_NV_BACKUP] == 1; }));
  EXPECT_NE(g_seenSlot.threadId, 0u);  // complete before the worker ran
  EXPECT_NE(g_seenSlot.hThread, 0u);
  EXPECT_EQ(g_seenRun.ownerThreadId, g_seenSlot.threadId);  // the worker receives the run's replies
  EXPECT_EQ(g_seenRun.report, report);
  EXPECT_EQ(g_seenRun.inputs.platform, PLAT_MTK);
  g_release = true;
  EXPECT_TRUE(WaitUntil([&] { return !link->AnyRunBusy(); }));
  EXPECT_EQ(g_runs[MODE_WHOLE_PACKAGE], 0);
  const ThreadSlot& cleared = link->Slot(MODE_NV_BACKUP);
  EXPECT_EQ(cleared.threadId, 0u);
  EXPECT_EQ(cleared.hThread, 0u);

  // Free again: the next run, of any mode, starts.
  ASSERT_TRUE(link->StartWorkflow(runOn(PLAT_QUALCOMM), MODE_WHOLE_PACKAGE));
  EXPECT_TRUE(WaitUntil([&] { return g_runs[MODE_WHOLE_PACKAGE] == 1 && !link->AnyRunBusy(); }));
}

}  // namespace
