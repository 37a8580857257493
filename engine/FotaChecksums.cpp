#include "engine/FotaChecksums.h"

#include <array>
#include <cstring>

namespace {

constexpr std::uint64_t kLowBytes = 0x00FF00FF00FF00FFull;
// A 16-bit lane takes at most 257 bytes of 255 before it would overflow.
constexpr std::size_t kWordsPerFlush = 256;

std::uint64_t LoadWord(const unsigned char* p) {
  std::uint64_t w;
  std::memcpy(&w, p, sizeof w);
  return w;
}

// Adds the four 16-bit lanes of `lanes`.
std::uint64_t FoldLanes(std::uint64_t lanes) {
  return (lanes & 0xFFFF) + ((lanes >> 16) & 0xFFFF) + ((lanes >> 32) & 0xFFFF) + (lanes >> 48);
}

// Slicing-by-8 tables of the reflected polynomial; table[0] is the byte-wise table.
using CrcTables = std::array<std::array<std::uint32_t, 256>, 8>;

CrcTables MakeCrcTables() {
  CrcTables t{};
  for (std::uint32_t i = 0; i < 256; ++i) {
    std::uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : (c >> 1);
    t[0][i] = c;
  }
  for (std::uint32_t i = 0; i < 256; ++i) {
    for (int s = 1; s < 8; ++s) t[s][i] = (t[s - 1][i] >> 8) ^ t[0][t[s - 1][i] & 0xFF];
  }
  return t;
}

const CrcTables& Tables() {
  static const CrcTables tables = MakeCrcTables();
  return tables;
}

}  // namespace

std::uint64_t FotaByteSum(const void* data, std::size_t size, std::uint64_t sum) {
  auto* p = static_cast<const unsigned char*>(data);
  // Eight bytes at a time: even and odd bytes gathered in 16-bit lanes, folded before
  // a lane can overflow.
  while (size >= 8) {
    std::size_t words = size / 8;
    if (words > kWordsPerFlush) words = kWordsPerFlush;
    std::uint64_t even = 0, odd = 0;
    for (std::size_t i = 0; i < words; ++i) {
      std::uint64_t w = LoadWord(p + 8 * i);
      even += w & kLowBytes;
      odd += (w >> 8) & kLowBytes;
    }
    sum += FoldLanes(even) + FoldLanes(odd);
    p += words * 8;
    size -= words * 8;
  }
  while (size-- > 0) sum += *p++;
  return sum;
}

std::uint32_t FotaCrc32(const void* data, std::size_t size, std::uint32_t crc) {
  auto* p = static_cast<const unsigned char*>(data);
  const CrcTables& t = Tables();
  while (size >= 8) {
    std::uint32_t lo = crc ^ (std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 |
                              std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24);
    crc = t[7][lo & 0xFF] ^ t[6][(lo >> 8) & 0xFF] ^ t[5][(lo >> 16) & 0xFF] ^ t[4][lo >> 24] ^
          t[3][p[4]] ^ t[2][p[5]] ^ t[1][p[6]] ^ t[0][p[7]];
    p += 8;
    size -= 8;
  }
  while (size-- > 0) crc = (crc >> 8) ^ t[0][(crc ^ *p++) & 0xFF];
  return crc;
}
