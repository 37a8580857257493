#include "platform/diag/DiagFrames.h"
#include <algorithm>
#include <gtest/gtest.h>

using namespace qm::diag;

TEST(DiagFrames, CrcOfDownloadSwitchIsTheKnownFrameCheck) {
  // The download-switch frame carries 0x0F54 over its four packet bytes.
  EXPECT_EQ(Crc16X25(DownloadSwitchPacket()), 0x0F54);
  EXPECT_EQ(EncodeFrame(DownloadSwitchPacket()), (Bytes{0x4B, 0x65, 0x01, 0x00, 0x54, 0x0F, 0x7E}));
  // The catalogue check value of CRC-16/X.25.
  const std::string check = "123456789";
  EXPECT_EQ(Crc16X25(reinterpret_cast<const std::uint8_t*>(check.data()), check.size()), 0x906E);
}

TEST(DiagFrames, FlagAndEscapeBytesAreEscapedAndComeBack) {
  const Bytes packet{0x26, 0x7E, 0x7D, 0x00, 0x5E};
  const Bytes frame = EncodeFrame(packet);
  ASSERT_EQ(frame.back(), HDLC_FLAG);
  for (std::size_t i = 0; i + 1 < frame.size(); ++i) EXPECT_NE(frame[i], HDLC_FLAG) << i;
  EXPECT_EQ(frame[1], HDLC_ESCAPE);
  EXPECT_EQ(frame[2], 0x5E);
  EXPECT_EQ(frame[3], HDLC_ESCAPE);
  EXPECT_EQ(frame[4], 0x5D);

  FrameDecoder decoder;
  auto frames = decoder.Feed(frame);
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_TRUE(frames[0].crcOk);
  EXPECT_EQ(frames[0].packet, packet);
}

TEST(DiagFrames, DecoderJoinsSplitFramesSkipsEmptyOnesAndFlagsBadCrc) {
  Bytes stream{HDLC_FLAG};  // a leading flag, as some hosts send
  const Bytes first = EncodeFrame(BuildVersionRequest());
  Bytes second = EncodeFrame(Bytes{0x7D, 0x01});
  stream.insert(stream.end(), first.begin(), first.end());
  stream.insert(stream.end(), second.begin(), second.end());
  Bytes corrupt = EncodeFrame(Bytes{0x01, 0x02});
  corrupt[0] ^= 0x01;
  stream.insert(stream.end(), corrupt.begin(), corrupt.end());

  // Fed one byte at a time, including a split escape sequence.
  FrameDecoder decoder;
  std::vector<Frame> frames;
  for (std::uint8_t b : stream) {
    for (Frame& f : decoder.Feed(&b, 1)) frames.push_back(f);
  }
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_TRUE(frames[0].crcOk);
  EXPECT_EQ(frames[0].packet, BuildVersionRequest());
  EXPECT_TRUE(frames[1].crcOk);
  EXPECT_EQ(frames[1].packet, (Bytes{0x7D, 0x01}));
  EXPECT_FALSE(frames[2].crcOk);

  // A frame too short for a CRC is never good.
  FrameDecoder shortDecoder;
  auto tiny = shortDecoder.Feed(Bytes{0x01, HDLC_FLAG});
  ASSERT_EQ(tiny.size(), 1u);
  EXPECT_FALSE(tiny[0].crcOk);
}

// A port that talks without flags must not make the decoder grow: a frame longer than
// any packet is dropped, and the frames after the next flag come through.
TEST(DiagFrames, DecoderDropsFramesLongerThanAnyPacket) {
  const auto join = [](std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
  };
  const Bytes longest(MAX_PACKET_BYTES, 0x41);
  const Bytes tooLong(MAX_PACKET_BYTES + 1, 0x41);
  const Bytes flagsOnly(MAX_PACKET_BYTES, HDLC_FLAG);  // twice as long on the line, escaped
  const Bytes version = BuildVersionRequest();
  struct Case {
    const char* name;
    Bytes stream;
    std::vector<Bytes> packets;  // every frame handed out, each with a good CRC
  };
  const Case cases[] = {
      {"a megabyte of noise, then a frame", join({Bytes(1 << 20, 0x55), {HDLC_FLAG}, EncodeFrame(version)}), {version}},
      {"the longest packet", join({EncodeFrame(longest), EncodeFrame(version)}), {longest, version}},
      {"one byte longer", join({EncodeFrame(tooLong), EncodeFrame(version)}), {version}},
      {"escaped bytes count once", EncodeFrame(flagsOnly), {flagsOnly}},
  };
  for (const Case& c : cases) {
    FrameDecoder decoder;
    std::vector<Frame> frames;
    for (std::size_t at = 0; at < c.stream.size(); at += 4096) {  // as a port delivers it
      for (Frame& f : decoder.Feed(c.stream.data() + at, std::min<std::size_t>(4096, c.stream.size() - at)))
        frames.push_back(std::move(f));
    }
    ASSERT_EQ(frames.size(), c.packets.size()) << c.name;
    for (std::size_t i = 0; i < frames.size(); ++i) {
      EXPECT_TRUE(frames[i].crcOk) << c.name << " frame " << i;
      EXPECT_EQ(frames[i].packet, c.packets[i]) << c.name << " frame " << i;
    }
  }
}

TEST(DiagFrames, NvPacketLayoutAndParse) {
  std::uint8_t data[200];
  for (int i = 0; i < 200; ++i) data[i] = static_cast<std::uint8_t>(i + 1);
  const Bytes packet = BuildNvPacket(CMD_NV_WRITE, 0x1234, data, sizeof data, NV_NOT_ACTIVE);
  ASSERT_EQ(packet.size(), NV_PACKET_BYTES);
  EXPECT_EQ(packet[0], CMD_NV_WRITE);
  EXPECT_EQ(packet[1], 0x34);  // item id little-endian
  EXPECT_EQ(packet[2], 0x12);
  EXPECT_EQ(packet[3], 1);
  EXPECT_EQ(packet[3 + 127], 128);  // only 128 data bytes travel
  EXPECT_EQ(packet[131], NV_NOT_ACTIVE);
  EXPECT_EQ(packet[132], 0);

  auto nv = ParseNvPacket(packet);
  ASSERT_TRUE(nv);
  EXPECT_EQ(nv->command, CMD_NV_WRITE);
  EXPECT_EQ(nv->itemId, 0x1234);
  EXPECT_EQ(nv->data.size(), NV_ITEM_BYTES);
  EXPECT_EQ(nv->data[5], 6);
  EXPECT_EQ(nv->status, NV_NOT_ACTIVE);

  // Short data is padded with zeros.
  const Bytes padded = BuildNvPacket(CMD_NV_READ, 7, data, 3, 0);
  EXPECT_EQ(padded[5], 3);
  EXPECT_EQ(padded[6], 0);
}

TEST(DiagFrames, ParseRefusesOtherPackets) {
  struct Case { const char* name; Bytes packet; };
  Bytes wrongCode = BuildNvPacket(CMD_NV_READ, 1, nullptr, 0, 0);
  wrongCode[0] = CMD_VERSION;
  Bytes shortNv = BuildNvPacket(CMD_NV_READ, 1, nullptr, 0, 0);
  shortNv.pop_back();
  const Case cases[] = {{"version code", wrongCode}, {"one byte short", shortNv}, {"empty", Bytes{}},
                        {"bad command reply", Bytes{CMD_BAD_COMMAND, 0x26}}};
  for (const Case& c : cases) EXPECT_FALSE(ParseNvPacket(c.packet)) << c.name;

  Bytes version(VERSION_REPLY_BYTES, 0);
  EXPECT_TRUE(IsVersionReply(version));
  version.pop_back();
  EXPECT_FALSE(IsVersionReply(version));
}
