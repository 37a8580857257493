// AT exchanges, module queries and send operations against the simulated module over
// real pseudo-terminals, with the clock sped up.
#include "device/AnsiText.h"
#include "device/Reporter.h"
#include "device/ComThreadProcess.h"
#include "device/ModuleQueries.h"
#include "platform/core/Clock.h"
#include "platform/core/Dialogs.h"
#include "platform/core/Threads.h"
#include "platform/core/Window.h"
#include "settings/ConfigUpdater.h"
#include "tests/e2e/support/Modsim.h"

#include <chrono>
#include <cstring>
#include <functional>
#include "tests/support/NewCommand.h"
#include "tests/support/WorkflowMessageText.h"

#include <gtest/gtest.h>
#include <mutex>
#include <thread>

namespace {

// The FOTA run's queries log into "Quenmark_Foat.log" (whatever the form of the reporter).
const ConsoleReporter kFotaLog(LogTarget::Fota);
// The console's FOTA run: its queries log nothing.
const ConsoleReporter kQuiet(LogTarget::None);

constexpr int AT_PORT_COM = 3;
// For exchanges the module answers: fast enough for short tests, slow enough that a
// loaded machine still answers within the shortest window (600 ms, 300 real ms).
constexpr double ANSWERING_CLOCK_SPEED = 2;
// For a module that never answers: nothing races the windows.
constexpr double SILENT_CLOCK_SPEED = 100;

using qmtest::NewCommand;

// Asks again (five times at most) while the answer is missing: on a loaded machine the
// module's reply can miss a query's window, which is no fault of the query. Whatever an
// attempt gives is checked by the caller.
bool AskUntilAnswered(const std::function<bool()>& ask) {
  for (int attempt = 0; attempt < 5; ++attempt)
    if (ask()) return true;
  return false;
}

int Count(const std::string& text, const std::string& part) {
  int n = 0;
  for (std::size_t pos = text.find(part); pos != std::string::npos; pos = text.find(part, pos + 1)) ++n;
  return n;
}

class DeviceAt : public ::testing::Test {
protected:
  void SetUp() override {
    CConfigUpdater::GetInstance()->Load(AnsiToWide(Modsim::BinDir() + "ATSettings.ini"));
    qm::SetMessageBoxHandler([this](HWND, const std::wstring& text, const std::wstring& caption, UINT) {
      std::lock_guard<std::mutex> lock(boxesLock);  // the serial kit shows its boxes from its own thread
      boxes.push_back(WideToAnsi(caption) + ": " + WideToAnsi(text));
      return IDOK;
    });
  }
  void TearDown() override {
    link->m_Port.ClosePort();
    PumpPendingMessages([](const MSG& msg) { FreeCommMessage(msg.message, msg.wParam, msg.lParam); });
    qm::SetMessageBoxHandler({});
  }
  bool Open(int com = AT_PORT_COM) {
    DWORD self = GetCurrentThreadId();
    return OpenPort(com, &self, &link->m_Port) == 1;
  }
  // The exchanges' window lines, as the FOTA run's window gets them, start afresh.
  void WatchLines() { window.Clear(); }
  std::vector<std::string> Lines() {
    std::vector<std::string> texts;
    for (const auto& record : window.Records()) texts.push_back(record.text);
    return texts;
  }

  ComThread_Process* link = ComThread_Process::GetInstance();
  qm::RecordingWindow window{&WorkflowMessageText};
  const WindowReporter watched{window.Handle(), LogTarget::Fota};  // the FOTA run's window
  std::vector<std::string> Boxes() {
    std::lock_guard<std::mutex> lock(boxesLock);
    return boxes;
  }
  std::mutex boxesLock;
  std::vector<std::string> boxes;
};

TEST_F(DeviceAt, ReadyModuleAnswersEveryQuery) {
  Modsim sim({"--model", "QX200-GL", "--version", "QX200GLR01A05", "--sn", "SN778899", "--imei", "866000111222333"},
             ANSWERING_CLOCK_SPEED);
  ASSERT_TRUE(sim.Ready()) << sim.Output();
  ASSERT_TRUE(Open());

  EXPECT_EQ(link->IsModuleReady(ConsoleReporter(LogTarget::WholePackage), &link->m_Port, 60), 1);
  std::string model, version, sn, imei;
  EXPECT_TRUE(AskUntilAnswered([&] { return link->Get_Modual_Name(&link->m_Port, &model) == 1; }));
  EXPECT_NE(model.find("\"QX200-GL\""), std::string::npos) << model;  // the whole reply
  EXPECT_TRUE(AskUntilAnswered([&] { return link->Get_VER(kFotaLog, &link->m_Port, &version) == 1; }));
  EXPECT_EQ(version, "QX200GLR01A05");
  link->Set_SYS_EN(&link->m_Port);
  EXPECT_TRUE(AskUntilAnswered([&] {
    link->Get_SN_IMEI(&link->m_Port, &sn, &imei);
    // Each value from its own reply, never the other's.
    if (!sn.empty()) {
      EXPECT_EQ(sn, "SN778899");
    }
    if (!imei.empty()) {
      EXPECT_EQ(imei, "866000111222333");
    }
    return !sn.empty() && !imei.empty();
  }));

  // The console forms take the same road.
  std::string consoleVersion;
  EXPECT_EQ(link->IsModuleReady(kQuiet, &link->m_Port, 15), 1);
  EXPECT_TRUE(AskUntilAnswered([&] { return link->Get_VER(kQuiet, &link->m_Port, &consoleVersion) == 1; }));
  EXPECT_EQ(consoleVersion, "QX200GLR01A05");

  // The module saw exactly the commands built from the settings.
  const std::string journal = sim.Journal();
  for (const char* line : {"AT <- ATI8", "AT <- AT+CGMM?", "AT <- AT+QSYSEN=1", "AT <- AT+QXSN=0,5", "AT <- AT+QXSN=0,7"})
    EXPECT_NE(journal.find(line), std::string::npos) << line << "\n" << journal;
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(DeviceAt, SilentModuleIsNotReadyAfterFivePhaseOneTriesAndOnePhaseTwoTry) {
  Modsim sim({"--fault", "silent"}, SILENT_CLOCK_SPEED);
  ASSERT_TRUE(sim.Ready()) << sim.Output();
  ASSERT_TRUE(Open());
  const DWORD start = GetTickCount();
  EXPECT_EQ(link->IsModuleReady(kFotaLog, &link->m_Port, 15), -1);
  const DWORD spent = GetTickCount() - start;
  EXPECT_GE(spent, 12000u);  // six tries of a 1000 ms window and a 1000 ms pause
  // The module reads in order: once it has the last command, it has every one before.
  ASSERT_TRUE(sim.WaitForJournal("AT <- AT+CGMR?")) << sim.Journal();
  const std::string journal = sim.Journal();
  EXPECT_EQ(Count(journal, "AT <- ATI8"), 5) << journal;
  EXPECT_EQ(Count(journal, "AT <- AT+CGMR?"), 1) << journal;

  std::string version;
  EXPECT_EQ(link->Get_VER(kFotaLog, &link->m_Port, &version), -1);
  EXPECT_EQ(version, "");
}

TEST_F(DeviceAt, SplitRepliesAreJudgedAsAWhole) {
  Modsim sim({"--fault", "split"}, ANSWERING_CLOCK_SPEED);
  ASSERT_TRUE(sim.Ready()) << sim.Output();
  ASSERT_TRUE(Open());
  WatchLines();

  EXPECT_EQ(link->SendPackage(watched, &link->m_Port, NewCommand("AT\r\n"), 4, 7), 1);
  EXPECT_EQ(link->SendExpect(watched, &link->m_Port, 15000, NewCommand("ATI8\r\n"), 6, "\r\nOK\r\n"), 1);
  EXPECT_EQ(link->SendExpectPrompt(watched, &link->m_Port, 15000, NewCommand("at\r\n"), 4, "OK"), 1);
  std::string version;
  EXPECT_TRUE(AskUntilAnswered([&] { return link->Get_VER(kFotaLog, &link->m_Port, &version) == 1; }));
  EXPECT_FALSE(version.empty());

  ASSERT_TRUE(window.WaitFor(UM_LOG_TEXT, 3, 10000));
  const auto lines = Lines();
  EXPECT_EQ(lines[0], "Send pkg:7 success!\n");
  EXPECT_NE(lines[1].find("OK"), std::string::npos);
  EXPECT_EQ(lines[2], "AT\r\nOK\n");
}

TEST_F(DeviceAt, SendOperationsOnAnswersAndErrors) {
  Modsim sim({}, ANSWERING_CLOCK_SPEED);
  ASSERT_TRUE(sim.Ready()) << sim.Output();
  ASSERT_TRUE(Open());
  WatchLines();

  // A null expectation writes and returns at once, posting nothing.
  EXPECT_EQ(link->SendExpect(watched, &link->m_Port, 15000, NewCommand("AT\r\n"), 4, nullptr), 1);
  // A line end ends SendExpectLine.
  EXPECT_EQ(link->SendExpectLine(watched, &link->m_Port, NewCommand("AT\r\n"), 4), 1);
  // An error reply ends the prompt wait at once with 2 instead of running to its limit.
  const DWORD start = GetTickCount();
  EXPECT_EQ(link->SendExpectPrompt(watched, &link->m_Port, 60000, NewCommand("AT+NOSUCH\r\n"), 11, ">"), 2);
  EXPECT_LT(GetTickCount() - start, 10000u);
  // Expected text never sent: the whole limit, then -1.
  const DWORD start2 = GetTickCount();
  EXPECT_EQ(link->SendExpect(watched, &link->m_Port, 3000, NewCommand("AT\r\n"), 4, "CONNECT"), -1);
  EXPECT_GE(GetTickCount() - start2, 3000u);

  // Send_Recv_A_While takes its whole window even when the reply came at once.
  EXPECT_TRUE(AskUntilAnswered([&] {
    std::string reply;
    const DWORD start3 = GetTickCount();
    link->Send_Recv_A_While(watched, &link->m_Port, 2000, "ATI8\r\n", &reply);
    EXPECT_GE(GetTickCount() - start3, 2000u);
    return reply.find("OK") != std::string::npos;
  }));

  ASSERT_TRUE(window.WaitFor(UM_LOG_TEXT, 2, 10000));
  const auto lines = Lines();
  EXPECT_EQ(lines[0], "AT\r\nOK\n");
  EXPECT_EQ(lines[1], "AT+NOSUCH\r\nERROR\n");
}

TEST_F(DeviceAt, PortThatVanishesDuringAWaitIsClosedAndFails) {
  Modsim sim({"--fault", "vanish"}, ANSWERING_CLOCK_SPEED);
  ASSERT_TRUE(sim.Ready()) << sim.Output();
  ASSERT_TRUE(Open());
  const DWORD start = GetTickCount();
  EXPECT_EQ(link->SendExpect(watched, &link->m_Port, 60000, NewCommand("ATI8\r\n"), 6, "OK"), -1);
  EXPECT_LT(GetTickCount() - start, 30000u);  // ended by the read error, not the limit
  EXPECT_FALSE(link->m_Port.IsOpen());
  // The port's thread shows its box after the port closed: the wait did not wait for it.
  std::vector<std::string> shown;
  for (int i = 0; i < 1000 && shown.empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    shown = Boxes();
  }
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown[0].rfind("COM ReadFile Error", 0), 0u) << shown[0];

  // Opening it again fails: the device is gone.
  {
    std::lock_guard<std::mutex> lock(boxesLock);
    boxes.clear();
  }
  EXPECT_FALSE(Open());
  shown = Boxes();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].rfind("COM InitPort Error", 0), 0u);
  EXPECT_NE(shown[1].find(": Serial port open failed!"), std::string::npos) << shown[1];
}

TEST_F(DeviceAt, ExchangeEndsAtOnceWhenThePortVanishes) {
  Modsim sim({"--fault", "vanish"}, ANSWERING_CLOCK_SPEED);
  ASSERT_TRUE(sim.Ready()) << sim.Output();
  ASSERT_TRUE(Open());
  std::string reply;
  const DWORD start = GetTickCount();
  link->Send_Recv_A_While(kQuiet, &link->m_Port, 60000, "ATI8\r\n", &reply);
  EXPECT_LT(GetTickCount() - start, 30000u);
  EXPECT_FALSE(link->m_Port.IsOpen());
  EXPECT_TRUE(reply.empty() || reply.rfind("ATI8", 0) == 0) << reply;  // at most the echo came
}

}  // namespace
