/*
 * Exercises the FOTA command and packet builders over real files in a scratch folder. The fixed
 * commands come back in a FotaBuffer that Take reads and releases, and a command longer than its
 * buffer is refused. BuildFotaPacket reads the next piece of an open file, moves sent forward,
 * sets size to the bytes it read, and fills a command line plus wire bytes: the default variant
 * doubles each Ctrl-Z and ends the data with one more, while the 575 variant sends the bytes raw
 * with a signed CRC. On failure sent and size stay as they were. The file-facts functions are
 * checked for size, negated byte sum and MD5.
 */
#include "engine/FotaChecksums.h"
#include "engine/FotaProtocol.h"
#include "engine/Md5.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

// The announce, MD5-check and delta names are fixed; only the packet name can be changed, and an
// empty one shows that the packet command starts at its '='.
FotaConfig Config(FotaVariant v, std::string packetName = "AT+QXUD") {
  FotaConfig cfg;
  cfg.variant = v;
  cfg.announceName = "AT+QXUDSET";
  cfg.packetName = packetName;
  cfg.md5CheckName = "AT+QXUDCHECK";
  cfg.deltaName = "AT+QXDELTA";
  return cfg;
}

// A builder's buffer: its text, then freed as the send operations would free it.
std::string Take(FotaBuffer& b) {
  // Copies length characters, then resets data so the buffer is released.
  std::string text(b.data.get(), static_cast<std::size_t>(b.length));
  b.data.reset();
  return text;
}

// A default-variant packet's stuffed data and the end mark that follows it on the wire.
std::string Stuffed(const FotaWirePacket& p) { return std::string(p.data.data(), static_cast<std::size_t>(p.dataLength)); }
// Everything between the stuffed data's end and wireLength; the default variant puts one Ctrl-Z
// there.
std::string EndMark(const FotaWirePacket& p) {
  const std::size_t at = static_cast<std::size_t>(p.dataLength);
  return std::string(p.data.data() + at, p.wireLength - at);
}

// A scratch folder made on construction and removed with all its contents when the object goes.
class TempDir {
public:
  TempDir() : m_dir(qmtest::MakeTempDir("fota_protocol")) {
    std::filesystem::create_directories(m_dir);
  }
  ~TempDir() { std::filesystem::remove_all(m_dir); }
  std::string Write(const std::string& name, const std::string& bytes) const {
    std::string path = (m_dir / name).string();
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before its path is returned.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
private:
  std::filesystem::path m_dir;
};

// Skips a null handle, so a File may hold the result of a failed fopen.
struct FileCloser { void operator()(std::FILE* f) const { if (f) std::fclose(f); } };
using File = std::unique_ptr<std::FILE, FileCloser>;

std::string Pattern(std::size_t size) {
  std::string s(size, '\0');
  // Multiples of 7 modulo 256, shifted by one more every 251 bytes so the pattern does not repeat
  // every 256; for example, byte 251 is (1757 + 1) & 0xFF = 222.
  for (std::size_t i = 0; i < size; ++i) s[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
  return s;
}

}  // namespace

TEST(FotaProtocol, VariantFollowsTheModuleSettingCaseSensitively) {
  // Only the module setting picks the variant; lower-case command names given to MakeFotaConfig
  // come out as the upper-case names.
  EXPECT_EQ(MakeFotaConfig(L"ZX575X", L"", L"", L"", L"").variant, FotaVariant::V575);
  EXPECT_EQ(MakeFotaConfig(L"Common", L"", L"", L"", L"").variant, FotaVariant::Default);
  FotaConfig cfg = MakeFotaConfig(L"", L"at+qxudset", L"At+Qxud", L"at+qxudcheck", L"at+qxdelta");
  EXPECT_EQ(cfg.announceName, "AT+QXUDSET");
  EXPECT_EQ(cfg.packetName, "AT+QXUD");
  EXPECT_EQ(cfg.md5CheckName, "AT+QXUDCHECK");
  EXPECT_EQ(cfg.deltaName, "AT+QXDELTA");
}

TEST(FotaProtocol, FixedCommandsOfBothVariants) {
  // The MD5 of "abc".
  const char* md5 = "900150983cd24fb0d6963f7d28e17f72";
  struct Row {
    const char* name;
    FotaVariant variant;
    std::function<int(const FotaConfig&, FotaBuffer*)> build;
    const char* expected;
  } rows[] = {
      {"announce", FotaVariant::Default,
       [](const FotaConfig& c, FotaBuffer* b) { return Get_AT_total_len_checksum(c, ConsoleReporter(LogTarget::None), 18446744073709551322ull, 64513, b); },
       "AT+QXUDSET=1,18446744073709551322,64513\r\n"},
      {"announce 575", FotaVariant::V575,
       [](const FotaConfig& c, FotaBuffer* b) { return Get_AT_total_len_checksum(c, ConsoleReporter(LogTarget::None), 99, 64513, b); },
       "AT+QXUDSET=64513\r\n"},
      {"md5", FotaVariant::Default, [&](const FotaConfig& c, FotaBuffer* b) { return Get_AT_MD5SUM(c, ConsoleReporter(LogTarget::None), md5, b); },
       "AT+QXUDCHECK=\"900150983cd24fb0d6963f7d28e17f72\"\r\n"},
      {"md5 empty", FotaVariant::Default, [](const FotaConfig& c, FotaBuffer* b) { return Get_AT_MD5SUM(c, ConsoleReporter(LogTarget::None), "", b); },
       "AT+QXUDCHECK=\"\"\r\n"},
      {"md5 575", FotaVariant::V575, [&](const FotaConfig& c, FotaBuffer* b) { return Get_AT_MD5SUM(c, ConsoleReporter(LogTarget::None), md5, b); },
       "AT+QXUDCHECK=900150983cd24fb0d6963f7d28e17f72\r\n"},
      {"delta", FotaVariant::Default, [](const FotaConfig& c, FotaBuffer* b) { return Get_AT_DELTA(c, ConsoleReporter(LogTarget::None), b); },
       "AT+QXDELTA\r\n"},
      {"delta 575", FotaVariant::V575, [](const FotaConfig& c, FotaBuffer* b) { return Get_AT_DELTA(c, ConsoleReporter(LogTarget::None), b); },
       "AT+QXDELTA=1\r\n"},
  };
  // The default announce carries 1, the checksum and the size, while the 575 one carries only the
  // size; the default MD5 check quotes the digest and the 575 one does not; only the 575 delta
  // adds =1.
  for (auto& row : rows) {
    FotaBuffer b;
    // A positive return means the command was built.
    ASSERT_GT(row.build(Config(row.variant), &b), 0) << row.name;
    ASSERT_TRUE(b.data);
    EXPECT_EQ(b.data[b.length], '\0') << row.name;  // zeroed 100-byte buffer
    EXPECT_EQ(Take(b), row.expected) << row.name;
  }
}

TEST(FotaProtocol, CommandThatDoesNotFitItsBufferIsRefused) {
  FotaConfig cfg = Config(FotaVariant::Default);
  cfg.md5CheckName = "AT+" + std::string(60, 'Q');  // 63 + 2 quotes + 32 digits + CR LF = 99 > 98
  FotaBuffer b;
  EXPECT_EQ(Get_AT_MD5SUM(cfg, ConsoleReporter(LogTarget::None), "900150983cd24fb0d6963f7d28e17f72", &b), -1);
  // A refused command leaves no buffer behind.
  EXPECT_FALSE(b.data);
  cfg.md5CheckName = "AT+" + std::string(59, 'Q');  // exactly 99 characters with CR LF
  // One Q fewer makes the command 99 characters, which is accepted, so 100 is the first length
  // refused.
  ASSERT_EQ(Get_AT_MD5SUM(cfg, ConsoleReporter(LogTarget::None), "900150983cd24fb0d6963f7d28e17f72", &b), 1);
  EXPECT_EQ(Take(b).size(), 99u);
}

TEST(FotaProtocol, StuffingDoublesEveryCtrlZ) {
  struct Row { std::string in, out; } rows[] = {
      {"", ""},
      {"abc", "abc"},
      {"\x1a", "\x1a\x1a"},
      {"a\x1a\x1a" "b", "a\x1a\x1a\x1a\x1a" "b"},
      {std::string("\0\x1b\x19", 3), std::string("\0\x1b\x19", 3)},
  };
  for (auto& row : rows) {
    // Twice the input is room enough even when every byte is Ctrl-Z.
    std::string buf(2 * row.in.size(), '\0');
    const std::size_t len = StuffCtrlZ(row.in.data(), row.in.size(), buf.data());
    // The returned length marks where the stuffed bytes end; neighbours of 0x1A and NUL bytes pass
    // through unchanged.
    EXPECT_EQ(buf.substr(0, len), row.out);
  }
}

TEST(FotaProtocol, DefaultPacketsCarryStuffedDataRawSumAndEndMark) {
  TempDir dir;
  // Two full packets and a 5-byte tail, so the last packet is short.
  std::string content = Pattern(2 * kFotaPacketBytesDefault + 5);
  content[10] = '\x1a';
  content[kFotaPacketBytesDefault - 1] = '\x1a';  // last byte of packet 0
  std::string path = dir.Write("d.bin", content);
  File file(std::fopen(path.c_str(), "rb"));
  FotaConfig cfg = Config(FotaVariant::Default);
  std::int32_t sent = 0;
  std::string received;
  std::int32_t rawLengths[] = {kFotaPacketBytesDefault, kFotaPacketBytesDefault, 5};
  for (int index = 0; index < 3; ++index) {
    // Each call asks for a full packet; the builder cuts size down to what remains, 5 for the
    // last.
    std::int32_t size = kFotaPacketBytesDefault;
    FotaWirePacket p;
    ASSERT_EQ(BuildFotaPacket(cfg, file.get(), static_cast<std::int32_t>(content.size()), index, &sent, &size, &p),
              FotaBuild::Built);
    EXPECT_EQ(size, rawLengths[index]);
    std::string raw = content.substr(static_cast<std::size_t>(index) * kFotaPacketBytesDefault,
                                     static_cast<std::size_t>(size));
    std::string stuffed = Stuffed(p);
    // The command gives the stuffed length but the sum of the raw bytes, followed by the packet
    // index.
    std::string expectedCommand = "AT+QXUD=" + std::to_string(stuffed.size()) + "," +
                                  std::to_string(FotaPacketSum(raw.data(), raw.size())) + "," +
                                  std::to_string(index) + "\r\n";
    EXPECT_EQ(p.command, expectedCommand);
    EXPECT_EQ(EndMark(p), "\x1a");
    std::string unstuffed;
    // Undoes the stuffing by keeping one byte of each doubled Ctrl-Z.
    for (std::size_t i = 0; i < stuffed.size(); ++i) {
      unstuffed += stuffed[i];
      if (stuffed[i] == '\x1a') ++i;  // the doubled byte
    }
    EXPECT_EQ(unstuffed, raw);
    received += unstuffed;
  }
  // sent grows by each packet's raw size and reaches the file size after three calls.
  EXPECT_EQ(sent, static_cast<std::int32_t>(content.size()));
  EXPECT_EQ(received, content);
}

TEST(FotaProtocol, PacketOfOnlyCtrlZHasTwiceItsLengthAndTheRawSum) {
  TempDir dir;
  std::string path = dir.Write("z.bin", std::string(100, '\x1a'));
  File file(std::fopen(path.c_str(), "rb"));
  std::int32_t sent = 0, size = kFotaPacketBytesDefault;
  FotaWirePacket p;
  ASSERT_EQ(BuildFotaPacket(Config(FotaVariant::Default), file.get(), 100, 0, &sent, &size, &p), FotaBuild::Built);
  // 100 Ctrl-Z bytes stuff to 200, and their raw sum is 100 × 26 = 2600.
  EXPECT_EQ(p.command, "AT+QXUD=200,2600,0\r\n");
  EXPECT_EQ(Stuffed(p), std::string(200, '\x1a'));
}

TEST(FotaProtocol, ExactMultipleOfThePacketSizeEndsWithAFullPacket) {
  TempDir dir;
  std::string content = Pattern(2 * kFotaPacketBytesDefault);
  std::string path = dir.Write("m.bin", content);
  File file(std::fopen(path.c_str(), "rb"));
  std::int32_t total = static_cast<std::int32_t>(content.size());
  // The packet count rounds up: 2P bytes give 2, 2P + 1 give 3, and 0 gives 0.
  EXPECT_EQ(FotaPacketCount(total, FotaVariant::Default), 2);
  EXPECT_EQ(FotaPacketCount(0, FotaVariant::Default), 0);
  EXPECT_EQ(FotaPacketCount(total + 1, FotaVariant::Default), 3);
  std::int32_t sent = 0;
  int packets = 0;
  // Stops as soon as sent reaches the total, so an exact multiple produces no empty third packet.
  while (sent < total) {
    std::int32_t size = kFotaPacketBytesDefault;
    FotaWirePacket p;
    ASSERT_EQ(BuildFotaPacket(Config(FotaVariant::Default), file.get(), total, packets, &sent, &size, &p),
              FotaBuild::Built);
    EXPECT_EQ(size, kFotaPacketBytesDefault);
    ++packets;
  }
  EXPECT_EQ(packets, 2);
}

TEST(FotaProtocol, Variant575PacketsAreRawWithSignedCrcAndEmptyNameStartsWithEquals) {
  TempDir dir;
  std::string path = dir.Write("abc.bin", "abc");
  File file(std::fopen(path.c_str(), "rb"));
  std::int32_t sent = 0, size = kFotaPacketBytes575;
  FotaWirePacket p;
  ASSERT_EQ(BuildFotaPacket(Config(FotaVariant::V575, ""), file.get(), 3, 4, &sent, &size, &p), FotaBuild::Built);
  // With an empty name the line starts at '=': 3 bytes, the CRC of "abc" read as a signed 32-bit
  // value, and index 4 as passed, even though this is the file's first packet.
  EXPECT_EQ(p.command, "=3,-899311408,4\r\n");
  EXPECT_EQ(std::string(p.data.data(), p.wireLength), "abc");  // no end mark
  EXPECT_EQ(sent, 3);
}

TEST(FotaProtocol, PacketFailuresKeepTheCount) {
  TempDir dir;
  std::string path = dir.Write("s.bin", "short");
  File file(std::fopen(path.c_str(), "rb"));
  struct Row { const char* name; std::FILE* file; std::int32_t fileSize, request; FotaBuild result; } rows[] = {
      {"packet too large", file.get(), 5, kFotaPacketBytesDefault + 1, FotaBuild::TooLarge},
      {"short read", file.get(), 50, kFotaPacketBytesDefault, FotaBuild::ShortRead},
      {"file not open", nullptr, 5, kFotaPacketBytesDefault, FotaBuild::ShortRead},
  };
  // A request above the packet size, a file shorter than its stated 50 bytes, and a null file each
  // fail before sent or size change.
  for (auto& row : rows) {
    std::int32_t sent = 0, size = row.request;
    FotaWirePacket p;
    EXPECT_EQ(BuildFotaPacket(Config(FotaVariant::Default), row.file, row.fileSize, 0, &sent, &size, &p), row.result)
        << row.name;
    EXPECT_EQ(sent, 0) << row.name;
    EXPECT_EQ(size, row.request) << row.name;
  }
}

TEST(FotaProtocol, FileInfoComputesChecksumAndMd5OnlyAboveThirtySixBytes) {
  TempDir dir;
  std::string big = Pattern(1000);
  std::uint64_t sum = FotaByteSum(big.data(), big.size());
  std::string bigger = Pattern(3 * 65536 + 7);  // more than one read of the file
  std::uint64_t biggerSum = FotaByteSum(bigger.data(), bigger.size());
  // One byte more than a signed 32-bit size; sparse, so it takes no room on the disk.
  std::string huge = dir.Write("h", "");
  std::filesystem::resize_file(huge, std::uintmax_t{INT32_MAX} + 1);
  // Takes a fresh name from Write, then swaps the file for a folder of that name.
  std::string folder = dir.Write("f", "");
  std::filesystem::remove(folder);
  std::filesystem::create_directory(folder);
  // Checksum and MD5 stay zero and empty up to 36 bytes; above that the checksum is the byte sum's
  // negation modulo 2^64. Refusals return -1 with size 0.
  struct Row { const char* name; std::string path; int result; std::int32_t size; std::uint64_t checksum; bool md5; } rows[] = {
      {"missing", "/nonexistent/x_diff.zip", -1, 0, 0, false},
      {"a folder", folder, -1, 0, 0, false},
      {"over 2 GiB", huge, -1, 0, 0, false},
      {"empty", dir.Write("e", ""), 0, 0, 0, false},
      {"36 bytes", dir.Write("t", Pattern(36)), 0, 36, 0, false},
      {"1000 bytes", dir.Write("b", big), 0, 1000, 0 - sum, true},
      {"196615 bytes", dir.Write("c", bigger), 0, 196615, 0 - biggerSum, true},
  };
  for (auto& row : rows) {
    FotaFileFacts facts;
    EXPECT_EQ(Get_File_Info(ConsoleReporter(LogTarget::None), row.path.c_str(), &facts), row.result) << row.name;
    EXPECT_EQ(facts.size, row.size) << row.name;
    EXPECT_EQ(facts.checksum, row.checksum) << row.name;
    // The expected MD5 stays empty for rows that should not have one.
    char md5[33] = {};
    if (row.md5) Md5OfFile(row.path.c_str(), md5);
    EXPECT_STREQ(facts.md5, md5) << row.name;
  }
}

TEST(FotaProtocol, FileMd5Of575VariantRefusesMissingAndEmptyFiles) {
  TempDir dir;
  FotaFileFacts facts;
  // Missing and empty files are both refused, and the refused call leaves md5 empty.
  EXPECT_EQ(Get_File_MD5("/nonexistent/x_diff.zip", &facts), -1);
  EXPECT_EQ(Get_File_MD5(dir.Write("e", "").c_str(), &facts), -1);
  EXPECT_STREQ(facts.md5, "");
  ASSERT_EQ(Get_File_MD5(dir.Write("abc", "abc").c_str(), &facts), 0);
  EXPECT_EQ(facts.size, 3);
  EXPECT_STREQ(facts.md5, "900150983cd24fb0d6963f7d28e17f72");
  // This function computes no byte sum, so checksum stays 0.
  EXPECT_EQ(facts.checksum, 0u);
}

TEST(FotaProtocol, RunFactsAreThoseOfTheVariant) {
  TempDir dir;
  const std::string content = Pattern(1000);
  const std::string file = dir.Write("d.zip", content);
  char md5[33] = {};
  ASSERT_EQ(Md5OfFile(file.c_str(), md5), 0);
  struct Row {
    const char* name;
    FotaVariant variant;
    std::string path;
    bool ok;
    std::uint64_t checksum;  // only the default variant announces one
    const char* md5;
  } rows[] = {
      {"default", FotaVariant::Default, file, true, 0 - FotaByteSum(content.data(), content.size()), md5},
      {"575", FotaVariant::V575, file, true, 0, md5},
      {"default, missing file", FotaVariant::Default, "/nonexistent/x_diff.zip", false, 0, ""},
      {"575, empty file", FotaVariant::V575, dir.Write("e.zip", ""), false, 0, ""},
  };
  // Default facts match what Get_File_Info gave for a large file, and 575 facts match
  // Get_File_MD5: the same MD5 but no checksum; a failure leaves size 0.
  for (const Row& row : rows) {
    FotaFileFacts facts;
    EXPECT_EQ(FillFotaFileFacts(row.variant, ConsoleReporter(LogTarget::None), row.path.c_str(), &facts), row.ok) << row.name;
    EXPECT_EQ(facts.checksum, row.checksum) << row.name;
    EXPECT_STREQ(facts.md5, row.md5) << row.name;
    EXPECT_EQ(facts.size, row.ok ? 1000 : 0) << row.name;
  }
}

// Packets built one after the other into the same buffers: each carries exactly its own
// bytes, however long the one before it was, and the builder says nothing until asked.
TEST(FotaProtocol, PacketsBuiltIntoKeptBuffersCarryOnlyTheirOwnBytes) {
  TempDir dir;
  // Both variants run the same loop over kept buffers; only the packet size, the encoding and the
  // command differ.
  for (FotaVariant variant : {FotaVariant::Default, FotaVariant::V575}) {
    SCOPED_TRACE(variant == FotaVariant::V575 ? "575" : "default");
    const std::size_t p = static_cast<std::size_t>(FotaPacketBytes(variant));
    std::string content = Pattern(2 * p + 5);
    // Ctrl-Z bytes every 1000 from offset 3 make the default stuffed lengths differ from the raw
    // ones.
    for (std::size_t at = 3; at < content.size(); at += 1000) content[at] = '\x1a';
    const std::string path = dir.Write("k.bin", content);
    File file(std::fopen(path.c_str(), "rb"));
    const std::int32_t total = static_cast<std::int32_t>(content.size());
    std::int32_t sent = 0;
    // One packet object is reused for every build, so leftovers from a longer earlier packet would
    // show in wireLength or data.
    FotaWirePacket packet;
    for (int index = 0; sent < total; ++index) {
      // The raw slice the next packet should carry: up to p bytes from where sent stands.
      const std::string raw = content.substr(static_cast<std::size_t>(sent), std::min<std::size_t>(p, total - sent));
      std::int32_t size = static_cast<std::int32_t>(p);
      // Capturing stdout shows that the builder prints nothing on success.
      testing::internal::CaptureStdout();
      ASSERT_EQ(BuildFotaPacket(Config(variant), file.get(), total, index, &sent, &size, &packet), FotaBuild::Built);
      EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
      std::string wire, command;
      if (variant == FotaVariant::V575) {
        wire = raw;
        // The 575 command carries the raw length and the CRC as a signed 32-bit number.
        command = "AT+QXUD=" + std::to_string(raw.size()) + "," +
                  std::to_string(static_cast<std::int32_t>(FotaCrc32(raw.data(), raw.size()))) + ",";
      } else {
        // The default wire doubles each Ctrl-Z; its command gives that stuffed length and the raw
        // 32-bit sum.
        for (char c : raw) wire += c == '\x1a' ? std::string(2, c) : std::string(1, c);
        command = "AT+QXUD=" + std::to_string(wire.size()) + "," + std::to_string(FotaPacketSum(raw.data(), raw.size())) + ",";
        wire += '\x1a';  // the end mark
      }
      EXPECT_EQ(packet.command, command + std::to_string(index) + "\r\n");
      EXPECT_EQ(std::string(packet.data.data(), packet.wireLength), wire);
      EXPECT_EQ(size, static_cast<std::int32_t>(raw.size()));
    }
    EXPECT_EQ(sent, total);
    // One packet more than the file holds: a short read, told only when reported.
    std::int32_t size = static_cast<std::int32_t>(p);
    testing::internal::CaptureStdout();
    // Index 3 with a total one byte larger than the file asks for data the file lacks, giving
    // ShortRead with sent unchanged and nothing printed.
    EXPECT_EQ(BuildFotaPacket(Config(variant), file.get(), total + 1, 3, &sent, &size, &packet), FotaBuild::ShortRead);
    EXPECT_EQ(sent, total);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    testing::internal::CaptureStdout();
    // The message appears only when the result is reported.
    ReportFotaPacket(ConsoleReporter(LogTarget::None), FotaBuild::ShortRead, packet, 3);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "read failed!\n");
  }
}
