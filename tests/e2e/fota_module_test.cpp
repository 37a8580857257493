// modsim's FOTA side is as strict as a module: every malformed exchange is refused
// with ERROR and the reason in its journal, so the workflow tests catch wrong bytes.
#include "engine/FotaChecksums.h"
#include "tests/e2e/fota_e2e.h"
#include "tests/support/Md5Of.h"

#include <algorithm>
#include <cstring>

using namespace fota_e2e;

namespace {

using qmtest::Md5Of;

constexpr DWORD kReplyMs = 15000;
const std::string kCtrlZ = "\x1a";

std::string Announce(const std::string& package, std::uint64_t checksum) {
  return "AT+QXUDSET=1," + std::to_string(checksum) + "," + std::to_string(package.size()) + "\r\n";
}
std::uint64_t Checksum(const std::string& package) { return FotaWholeFileChecksum(FotaByteSum(package.data(), package.size())); }
std::string PacketCommand(std::size_t length, std::uint32_t sum, int index) {
  return "AT+QXUD=" + std::to_string(length) + "," + std::to_string(sum) + "," + std::to_string(index) + "\r\n";
}

// One step of an exchange: bytes to write and what to wait for (nullptr: nothing).
struct Step {
  std::string bytes;
  const char* expect;
};

class FotaModule : public FotaE2e {
protected:
  // 1: the expected text came; 2: ERROR came instead; -1: nothing within the window.
  int Exchange(const Step& step) {
    char* buffer = new char[step.bytes.size() + 1];
    std::memcpy(buffer, step.bytes.data(), step.bytes.size());
    return link->SendExpectPrompt(ConsoleReporter(LogTarget::None), &link->m_Port, kReplyMs, buffer, static_cast<int>(step.bytes.size()), step.expect);
  }
  bool Open() {
    // What an earlier test's port left in this thread's queue (its read error when its
    // modsim ended) must not end this test's first wait.
    PumpPendingMessages([](const MSG& m) { FreeCommMessage(m.message, m.wParam, m.lParam); });
    DWORD self = GetCurrentThreadId();
    return OpenPort(kAtPortCom, &self, &link->m_Port) == 1;
  }
};

}  // namespace

TEST_F(FotaModule, DefaultVariantRefusesEveryMalformedExchange) {
  Modsim sim(ModsimArgs({}), kClockSpeed);
  ASSERT_TRUE(sim.Ready()) << sim.Output();
  ASSERT_TRUE(Open());
  const std::string pkg = RandomPackage(100, 11).replace(10, 1, kCtrlZ);
  const std::string stuffed = std::string(pkg).replace(10, 1, kCtrlZ + kCtrlZ);
  const std::string loneZ = std::string(stuffed).replace(11, 1, "A");  // the pair broken up
  struct Row {
    const char* name;
    std::vector<Step> steps;  // all but the last must succeed; the last is refused
    const char* reason;
  } rows[] = {
      {"packet sum wrong",
       {{Announce(pkg, Checksum(pkg)), "OK"}, {PacketCommand(101, 12345, 0), ">"}, {stuffed, nullptr}, {kCtrlZ, "OK"}},
       "packet sum mismatch"},
      {"lone 0x1A in the data",
       {{Announce(pkg, Checksum(pkg)), "OK"}, {PacketCommand(101, 0, 0), ">"}, {loneZ, nullptr},
        {kCtrlZ, "OK"}},
       "lone 0x1A inside packet data"},
      {"packet not closed by 0x1A",
       {{Announce(pkg, Checksum(pkg)), "OK"}, {PacketCommand(101, FotaPacketSum(pkg.data(), 100), 0), ">"},
        {stuffed, nullptr}, {"X", "OK"}},
       "packet not closed by 0x1A"},
      {"first packet with index 1", {{Announce(pkg, Checksum(pkg)), "OK"}, {PacketCommand(101, 0, 1), ">"}},
       "packet index 1, expected 0"},
      {"length shorter than the data due", {{Announce(pkg, Checksum(pkg)), "OK"}, {PacketCommand(99, 0, 0), ">"}},
       "packet length 99 does not fit 100"},
      {"MD5 of other bytes",
       {{Announce(pkg, Checksum(pkg)), "OK"}, {PacketCommand(101, FotaPacketSum(pkg.data(), 100), 0), ">"},
        {stuffed, nullptr}, {kCtrlZ, "OK"}, {"AT+QXUDCHECK=\"" + Md5Of("other") + "\"\r\n", "OK"}},
       "MD5 mismatch"},
      {"announced checksum wrong",
       {{Announce(pkg, Checksum(pkg) + 1), "OK"}, {PacketCommand(101, FotaPacketSum(pkg.data(), 100), 0), ">"},
        {stuffed, nullptr}, {kCtrlZ, "OK"}, {"AT+QXUDCHECK=\"" + Md5Of(pkg) + "\"\r\n", "OK"}},
       "whole-file checksum mismatch"},
      {"MD5 check before all bytes came", {{Announce(pkg, Checksum(pkg)), "OK"}, {"AT+QXUDCHECK=\"" + Md5Of(pkg) + "\"\r\n", "OK"}},
       "received 0 of 100 bytes"},
      {"delta start without an accepted package", {{Announce(pkg, Checksum(pkg)), "OK"}, {"AT+QXDELTA\r\n", "OK"}},
       "delta start without an accepted package"},
      {"announce of the other variant", {{"AT+QXUDSET=100\r\n", "OK"}}, "malformed announce"},
      {"announce of an empty package", {{Announce("", 0), "OK"}}, "empty package announced"},
      {"MD5 check without MD5",
       {{Announce(pkg, Checksum(pkg)), "OK"}, {PacketCommand(101, FotaPacketSum(pkg.data(), 100), 0), ">"},
        {stuffed, nullptr}, {kCtrlZ, "OK"}, {"AT+QXUDCHECK=\"\"\r\n", "OK"}},
       "MD5 text empty"},
      {"MD5 with a letter that is no hex digit",
       {{Announce(pkg, Checksum(pkg)), "OK"}, {PacketCommand(101, FotaPacketSum(pkg.data(), 100), 0), ">"},
        {stuffed, nullptr}, {kCtrlZ, "OK"}, {"AT+QXUDCHECK=\"" + Md5Of(pkg).replace(0, 1, "g") + "\"\r\n", "OK"}},
       "MD5 text malformed"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    for (std::size_t i = 0; i + 1 < row.steps.size(); ++i) ASSERT_EQ(Exchange(row.steps[i]), 1) << "step " << i << sim.Journal();
    EXPECT_EQ(Exchange(row.steps.back()), 2) << sim.Journal();
    EXPECT_NE(sim.Journal().find(std::string("fota refused: ") + row.reason), std::string::npos) << sim.Journal();
  }
  EXPECT_FALSE(std::filesystem::exists(sim.StateDir() + "fota-package.bin"));
  link->m_Port.ClosePort();
}

TEST_F(FotaModule, Variant575RefusesAWrongCrcAndAStuffedLength) {
  std::string settings = Settings575();
  Modsim sim(ModsimArgs({"--settings", settings}), kClockSpeed);
  ASSERT_TRUE(sim.Ready()) << sim.Output();
  ASSERT_TRUE(Open());
  const std::string pkg = "abc";  // CRC 0xCA6598D0, -899311408
  struct Row {
    const char* name;
    std::vector<Step> steps;
    const char* reason;
  } rows[] = {
      {"CRC as unsigned is out of range",
       {{"AT+QXUDSET=3\r\n", "OK"}, {"AT+QXUD=3,3395655888,0\r\n", ">"}}, "packet CRC out of range"},
      {"CRC wrong", {{"AT+QXUDSET=3\r\n", "OK"}, {"AT+QXUD=3,-899311407,0\r\n", ">"}, {pkg, "OK"}},
       "packet CRC mismatch"},
      {"stuffed length", {{"AT+QXUDSET=3\r\n", "OK"}, {"AT+QXUD=4,-899311408,0\r\n", ">"}}, "packet length 4 does not fit 3"},
      {"quoted MD5",
       {{"AT+QXUDSET=3\r\n", "OK"}, {"AT+QXUD=3,-899311408,0\r\n", ">"}, {pkg, "OK"},
        {"AT+QXUDCHECK=\"" + Md5Of(pkg) + "\"\r\n", "OK"}},
       "MD5 text malformed"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    for (std::size_t i = 0; i + 1 < row.steps.size(); ++i) ASSERT_EQ(Exchange(row.steps[i]), 1) << "step " << i << sim.Journal();
    EXPECT_EQ(Exchange(row.steps.back()), 2) << sim.Journal();
    EXPECT_NE(sim.Journal().find(std::string("fota refused: ") + row.reason), std::string::npos) << sim.Journal();
  }
  link->m_Port.ClosePort();
}

// A host that leaves in the middle of a packet: after 120 s of silence on modsim's clock
// the transfer is dropped and the port takes commands again, instead of swallowing the
// next run's commands as the packet's data.
TEST_F(FotaModule, ATransferLeftHalfwayIsDroppedAfter120SecondsOfSilence) {
  constexpr double kFastClock = 200;  // 120 s of the clock pass in 0.6 s
  constexpr DWORD kWindowMs = 3000000;  // 15 s of real time for each answer
  constexpr DWORD kSilenceDropMs = 120000;
  Modsim sim(ModsimArgs({}), kFastClock);
  ASSERT_TRUE(sim.Ready()) << sim.Output();
  ASSERT_TRUE(Open());
  auto exchange = [&](const std::string& bytes, const char* expect) {
    char* buffer = new char[bytes.size() + 1];
    std::memcpy(buffer, bytes.data(), bytes.size());
    return link->SendExpectPrompt(ConsoleReporter(LogTarget::None), &link->m_Port, kWindowMs, buffer, static_cast<int>(bytes.size()), expect);
  };
  const std::string pkg = RandomPackage(100, 12);
  ASSERT_EQ(exchange(Announce(pkg, Checksum(pkg)), "OK"), 1) << sim.Journal();
  ASSERT_EQ(exchange(PacketCommand(100 + std::count(pkg.begin(), pkg.end(), '\x1a'), 0, 0), ">"), 1) << sim.Journal();
  exchange(pkg.substr(0, 20), nullptr);
  ::Sleep(30000);
  exchange(pkg.substr(20, 20), nullptr);  // 30 s later: still taken as the packet's data
  // Well beyond the limit: modsim may take the last piece in a little after it was sent.
  ::Sleep(kSilenceDropMs * 2);
  EXPECT_EQ(exchange("AT\r\n", "OK"), 1) << sim.Journal();
  const std::string journal = sim.Journal();
  EXPECT_NE(journal.find("fota transfer dropped after 120 s of silence"), std::string::npos) << journal;
  EXPECT_EQ(journal.find("fota transfer dropped"), journal.rfind("fota transfer dropped")) << journal;
  EXPECT_EQ(exchange(PacketCommand(100, 0, 0), "OK"), 2) << "no transfer left to add to";
  EXPECT_NE(sim.Journal().find("fota refused: packet without announce"), std::string::npos) << sim.Journal();
  link->m_Port.ClosePort();
}
