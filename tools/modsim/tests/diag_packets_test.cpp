// The simulator's own reading of DIAG packets and its answers, held against packets
// written out byte by byte: the switch to download mode, an NV read and an NV write of
// item 550 (0x0226) with their status words.
#include "tools/modsim/DiagPackets.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace modsim::diagpkt {
namespace {

// An NV packet of item 550: code, id 26 02, data starting with `head` (then zeros), status.
Bytes NvPacket(std::uint8_t code, Bytes head, std::uint8_t statusLow, std::uint8_t statusHigh) {
  Bytes packet = {code, 0x26, 0x02};
  head.resize(128, 0x00);
  packet.insert(packet.end(), head.begin(), head.end());
  packet.push_back(statusLow);
  packet.push_back(statusHigh);
  return packet;
}

TEST(DiagPackets, ReadsEachRequestFromItsBytes) {
  const Request version = ReadRequest({0x00});
  EXPECT_EQ(version.kind, Kind::Version);
  EXPECT_EQ(ReadRequest({0x4B, 0x65, 0x01, 0x00}).kind, Kind::DownloadSwitch);

  const Request read = ReadRequest(NvPacket(0x26, {}, 0x00, 0x00));
  EXPECT_EQ(read.kind, Kind::NvRead);
  EXPECT_EQ(read.itemId, 550);
  EXPECT_EQ(read.data, std::string(128, '\0'));
  EXPECT_EQ(read.status, 0);

  const Request write = ReadRequest(NvPacket(0x27, {0x7E, 0x7D, 0x01}, 0x05, 0x01));
  EXPECT_EQ(write.kind, Kind::NvWrite);
  EXPECT_EQ(write.itemId, 550);
  EXPECT_EQ(write.data, std::string("\x7E\x7D\x01", 3) + std::string(125, '\0'));
  EXPECT_EQ(write.status, 0x0105);
}

TEST(DiagPackets, RefusesWhatItDoesNotKnowOrWhatIsCut) {
  struct Case {
    const char* name;
    Bytes packet;
    Kind kind;
  } cases[] = {
      {"empty", {}, Kind::Unknown},
      {"version with a tail", {0x00, 0x00}, Kind::Unknown},
      {"switch to another subsystem", {0x4B, 0x66, 0x01, 0x00}, Kind::Unknown},
      {"switch with another command", {0x4B, 0x65, 0x02, 0x00}, Kind::Unknown},
      {"switch cut short", {0x4B, 0x65, 0x01}, Kind::Unknown},
      {"nv read without its status", {0x26, 0x26, 0x02}, Kind::BadLength},
      {"unknown code", {0x29}, Kind::Unknown},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadRequest(c.packet).kind, c.kind) << c.name;
  Bytes longWrite = NvPacket(0x27, {}, 0x00, 0x00);
  longWrite.push_back(0x00);
  EXPECT_EQ(ReadRequest(longWrite).kind, Kind::BadLength);
}

TEST(DiagPackets, AnswersNvReadsAndWritesWithTheirStatusWords) {
  // A read of an item never written: no data, status 5 (not active).
  EXPECT_EQ(NvReply(CODE_NV_READ, 550, "", STATUS_NOT_ACTIVE), NvPacket(0x26, {}, 0x05, 0x00));
  // A read that found the item: its bytes, status 0.
  EXPECT_EQ(NvReply(CODE_NV_READ, 550, "AB", STATUS_DONE), NvPacket(0x26, {0x41, 0x42}, 0x00, 0x00));
  // A write refused: the data echoed, status 4 (failed).
  EXPECT_EQ(NvReply(CODE_NV_WRITE, 550, "\x7E\x7D", STATUS_FAIL), NvPacket(0x27, {0x7E, 0x7D}, 0x04, 0x00));
  // Data longer than an item is cut to its 128 bytes.
  EXPECT_EQ(NvReply(CODE_NV_WRITE, 550, std::string(200, 'x'), STATUS_DONE).size(), 133u);
}

TEST(DiagPackets, VersionReplyAndRefusal) {
  const Bytes reply = VersionReply("ZX100A-CN");
  ASSERT_EQ(reply.size(), 55u);
  EXPECT_EQ(reply[0], 0x00);
  EXPECT_EQ(std::string(reply.begin() + 39, reply.begin() + 47), "ZX100A-C");
  const Bytes shortModel = VersionReply("ZX");
  EXPECT_EQ(std::string(shortModel.begin() + 39, shortModel.begin() + 47), "ZX      ");

  EXPECT_EQ(Refusal(CODE_BAD_COMMAND, {0x29, 0x01}), (Bytes{0x13, 0x29, 0x01}));
  const Bytes cut = Refusal(CODE_BAD_LENGTH, NvPacket(0x26, {}, 0x00, 0x00));
  ASSERT_EQ(cut.size(), 17u);
  EXPECT_EQ(cut[0], 0x15);
  EXPECT_EQ(cut[1], 0x26);
}

}  // namespace
}  // namespace modsim::diagpkt
