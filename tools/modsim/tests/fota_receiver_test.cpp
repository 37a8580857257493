// modsim takes a FOTA packet's data piece by piece as the terminal hands it over: the
// verdict and the package must not depend on where the pieces were cut.
#include "tools/modsim/FotaReceiver.h"
#include "tools/modsim/PackageStore.h"
#include "tests/support/TempDir.h"
#include "platform/core/Clock.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <fstream>
#include <iterator>

namespace modsim {
namespace {

const char kZ = 0x1A;

FotaNames Names(bool variant575) {
  FotaNames names;
  names.variant575 = variant575;
  names.announce = "AT+QXUDSET";
  names.packet = "AT+QXUD";
  names.md5Check = "AT+QXUDCHECK";
  names.delta = "AT+QXDELTA";
  return names;
}

std::uint64_t ByteSum(const std::string& bytes) {
  std::uint64_t sum = 0;
  for (unsigned char b : bytes) sum += b;
  return sum;
}

std::string Md5Hex(const std::string& bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_md5(), nullptr);
  std::string hex;
  char two[3];
  for (unsigned int i = 0; i < length; ++i) {
    std::snprintf(two, sizeof two, "%02x", digest[i]);
    hex += two;
  }
  return hex;
}

std::string Stuffed(const std::string& raw) {
  std::string out;
  for (char c : raw) {
    out += c;
    if (c == kZ) out += c;
  }
  return out;
}

// Announces `raw` as the whole package and sends one default-variant packet whose data is
// `wire` in two pieces cut at `cut`; the verdict, and the store fed as the module feeds it.
std::string SendInTwo(FotaReceiver& rx, PackageStore& store, const std::string& raw, const std::string& wire,
                      std::size_t cut) {
  EXPECT_EQ(rx.Announce("AT+QXUDSET=1," + std::to_string(0 - ByteSum(raw)) + "," + std::to_string(raw.size())), "");
  store.Restart();
  std::size_t dataBytes = 0;
  const std::string command = "AT+QXUD=" + std::to_string(wire.size()) + "," +
                              std::to_string(static_cast<std::uint32_t>(ByteSum(raw))) + ",0";
  EXPECT_EQ(rx.PacketCommand(command, &dataBytes), "");
  EXPECT_EQ(dataBytes, wire.size());
  rx.PacketData(wire.data(), cut);
  rx.PacketData(wire.data() + cut, wire.size() - cut);
  std::string verdict = rx.PacketEnd(kZ);
  if (verdict.empty()) store.Accept(rx.Packet());
  return verdict;
}

TEST(FotaReceiver, DefaultVariantGivesOneVerdictWhereverThePiecesAreCut) {
  // Twins side by side and one last, after enough bytes for the whole-file checksum.
  const std::string raw = std::string(34, 'p') + std::string("a\x1a\x1a" "bc\x1a", 6);
  const std::string stuffed = Stuffed(raw);
  std::string lone = stuffed;
  lone.erase(lone.size() - 1);  // the last 0x1A without its twin
  std::string broken = stuffed;
  broken[36] = 'x';  // the first pair broken up
  struct Row {
    const char* name;
    std::string wire;
    const char* verdict;
  } rows[] = {
      {"stuffed as it should be", stuffed, ""},
      {"last 0x1A without its twin", lone, "lone 0x1A inside packet data"},
      {"a pair broken up", broken, "lone 0x1A inside packet data"},
  };
  const std::string dir = qmtest::MakeTempDir("qm-modsim-fota");
  for (const Row& row : rows) {
    for (std::size_t cut = 0; cut <= row.wire.size(); ++cut) {
      SCOPED_TRACE(std::string(row.name) + ", cut at " + std::to_string(cut));
      FotaReceiver rx(Names(false));
      PackageStore store(dir + "package.part");
      ASSERT_EQ(SendInTwo(rx, store, raw, row.wire, cut), row.verdict);
      if (*row.verdict) {
        EXPECT_EQ(store.Digest().size, 0u);
        continue;
      }
      EXPECT_EQ(rx.Packet(), raw);
      EXPECT_TRUE(rx.Complete());
      EXPECT_EQ(store.Digest().md5, Md5Hex(raw));
      // Size, whole-file checksum and MD5 as the host announced them.
      EXPECT_EQ(rx.Md5Check("AT+QXUDCHECK=\"" + Md5Hex(raw) + "\"", store.Digest(), false), "");
    }
  }
}

TEST(FotaReceiver, Variant575ChecksTheCrcOverEveryCut) {
  const std::string raw = "abc";  // CRC variant 0xCA6598D0, -899311408 as the host writes it
  for (const char* crc : {"-899311408", "-899311407"}) {
    for (std::size_t cut = 0; cut <= raw.size(); ++cut) {
      SCOPED_TRACE(std::string(crc) + ", cut at " + std::to_string(cut));
      FotaReceiver rx(Names(true));
      ASSERT_EQ(rx.Announce("AT+QXUDSET=3"), "");
      std::size_t dataBytes = 0;
      ASSERT_EQ(rx.PacketCommand(std::string("AT+QXUD=3,") + crc + ",0", &dataBytes), "");
      rx.PacketData(raw.data(), cut);
      rx.PacketData(raw.data() + cut, raw.size() - cut);
      EXPECT_EQ(rx.PacketEnd(-1), crc == std::string("-899311408") ? "" : "packet CRC mismatch");
    }
  }
}

// The digest follows every packet that joins, also after it was asked for; a new
// transfer starts from nothing; the package is kept as it was digested.
TEST(PackageStore, DigestFollowsTheAcceptedPackets) {
  const std::string dir = qmtest::MakeTempDir("qm-modsim-store");
  PackageStore store(dir + "package.part");
  store.Restart();
  store.Accept("first transfer");
  EXPECT_EQ(store.Digest().md5, Md5Hex("first transfer"));
  store.Restart();
  EXPECT_EQ(store.Digest().size, 0u);
  EXPECT_EQ(store.Digest().md5, Md5Hex(""));
  store.Accept("kept");
  EXPECT_EQ(store.Digest().md5, Md5Hex("kept"));
  store.Accept(" bytes");
  EXPECT_EQ(store.Digest().size, 10u);
  EXPECT_EQ(store.Digest().md5, Md5Hex("kept bytes"));
  store.Keep(dir + "package.bin");
  std::ifstream kept(dir + "package.bin", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "kept bytes");
}

// A transfer the host leaves halfway is dropped after 120 s of silence on the module's
// clock (here a manual one, started just before the tick count wraps), not before.
TEST(FotaReceiver, ATransferLeftHalfwayIsDroppedAfter120SecondsOfSilence) {
  qm::UseManualClock(0xFFFFFFFFu - 60000);
  FotaReceiver rx(Names(false));
  qm::AdvanceClock(500000);
  EXPECT_FALSE(rx.DropIfSilent()) << "nothing to drop before an announce";
  const std::string raw(100, 'p');
  ASSERT_EQ(rx.Announce("AT+QXUDSET=1," + std::to_string(0 - ByteSum(raw)) + ",100"), "");
  std::size_t dataBytes = 0;
  const std::string command = "AT+QXUD=100," + std::to_string(ByteSum(raw)) + ",0";
  ASSERT_EQ(rx.PacketCommand(command, &dataBytes), "");
  rx.PacketData(raw.data(), 50);
  qm::AdvanceClock(FotaReceiver::kSilenceDropMs - 1);
  EXPECT_FALSE(rx.DropIfSilent());
  rx.PacketData(raw.data() + 50, 10);  // heard again: the silence starts over
  qm::AdvanceClock(FotaReceiver::kSilenceDropMs - 1);
  EXPECT_FALSE(rx.DropIfSilent());
  qm::AdvanceClock(1);
  EXPECT_TRUE(rx.DropIfSilent());
  EXPECT_FALSE(rx.DropIfSilent());
  EXPECT_EQ(rx.PacketCommand(command, &dataBytes), "packet without announce");
  // A new transfer starts from the beginning.
  ASSERT_EQ(rx.Announce("AT+QXUDSET=1," + std::to_string(0 - ByteSum(raw)) + ",100"), "");
  ASSERT_EQ(rx.PacketCommand(command, &dataBytes), "");
  rx.PacketData(raw.data(), raw.size());
  EXPECT_EQ(rx.PacketEnd(kZ), "");
  EXPECT_TRUE(rx.Complete());
  qm::UseRealClock();
}

}  // namespace
}  // namespace modsim
