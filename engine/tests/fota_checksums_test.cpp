/*
 * Pins the FOTA byte sum, whole-file checksum, packet sum and CRC-32 variant to worked values, to
 * plain reference loops over many lengths and start offsets, to running values carried across a
 * split, and to the 32-bit packet sum's wrap on a buffer whose 64-bit byte sum passes 2^32.
 */
#include "engine/FotaChecksums.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

// Seeded, so every run sees the same bytes; each byte is the low 8 bits of an mt19937 draw.
std::vector<unsigned char> RandomBytes(std::size_t size, unsigned seed) {
  std::mt19937 rng(seed);
  std::vector<unsigned char> data(size);
  for (auto& b : data) b = static_cast<unsigned char>(rng());
  return data;
}

// Bit by bit, straight from the definition: reflected 0xEDB88320, start 0, no final xor.
std::uint32_t Crc32BitByBit(const unsigned char* p, std::size_t n) {
  std::uint32_t crc = 0;
  for (std::size_t i = 0; i < n; ++i) {
    crc ^= p[i];
    for (int k = 0; k < 8; ++k) crc = (crc & 1) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
  }
  return crc;
}

}  // namespace

TEST(FotaChecksums, WorkedExamples) {
  const char* abc = "abc";
  EXPECT_EQ(FotaByteSum(abc, 3), 294u);
  // 294 negated modulo 2^64: 18446744073709551616 - 294.
  EXPECT_EQ(FotaWholeFileChecksum(FotaByteSum(abc, 3)), 18446744073709551322ull);
  EXPECT_EQ(FotaCrc32(abc, 3), 0xCA6598D0u);
  // The same CRC read as a signed 32-bit value: 0xCA6598D0 - 2^32.
  EXPECT_EQ(static_cast<std::int32_t>(FotaCrc32(abc, 3)), -899311408);
  EXPECT_EQ(FotaWholeFileChecksum(0), 0u);  // bytes that sum to 0
  EXPECT_EQ(FotaCrc32(abc, 0), 0u);
}

TEST(FotaChecksums, SumAndCrcMatchPlainLoopsAtEveryLengthAndAlignment) {
  std::vector<unsigned char> data = RandomBytes(5000, 11);
  for (std::size_t offset : {0u, 1u, 3u, 7u}) {
    // The largest offset, 7, plus 4986 bytes ends at 4993, inside the 5000-byte buffer.
    for (std::size_t size : {0u, 1u, 7u, 8u, 9u, 63u, 2047u, 2048u, 2049u, 4993u - 7u}) {
      const unsigned char* p = data.data() + offset;
      std::uint64_t sum = 0;
      for (std::size_t i = 0; i < size; ++i) sum += p[i];
      EXPECT_EQ(FotaByteSum(p, size), sum) << offset << "/" << size;
      EXPECT_EQ(FotaCrc32(p, size), Crc32BitByBit(p, size)) << offset << "/" << size;
    }
  }
}

TEST(FotaChecksums, RunningValuesContinueAcrossChunks) {
  std::vector<unsigned char> data = RandomBytes(10000, 3);
  std::uint64_t sum = FotaByteSum(data.data(), 6144);
  sum = FotaByteSum(data.data() + 6144, data.size() - 6144, sum);
  EXPECT_EQ(sum, FotaByteSum(data.data(), data.size()));
  // The CRC can resume from a running value because it has no final xor to undo.
  std::uint32_t crc = FotaCrc32(data.data(), 13);
  EXPECT_EQ(FotaCrc32(data.data() + 13, data.size() - 13, crc), FotaCrc32(data.data(), data.size()));
}

TEST(FotaChecksums, LargeBuffersOfHighBytesWrapThePacketSumAndNotTheLanes) {
  // 16843010 bytes of 0xFF sum to 2^32 + 254: the 32-bit packet sum wraps to 254.
  std::vector<unsigned char> ff(16843010, 0xFF);
  // The 64-bit sum keeps the whole 4294967550.
  EXPECT_EQ(FotaByteSum(ff.data(), ff.size()), 16843010ull * 255);
  EXPECT_EQ(FotaPacketSum(ff.data(), ff.size()), static_cast<std::uint32_t>(16843010ull * 255));
}
