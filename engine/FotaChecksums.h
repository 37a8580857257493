// The sums the FOTA transfer carries: the whole-file checksum of the announce, the
// 32-bit packet sum of the default variant and the CRC-32 variant of the "575" variant.
#pragma once
#include <cstddef>
#include <cstdint>

// Sum of the bytes (each 0..255), modulo 2^64. Feed a file chunk by chunk.
std::uint64_t FotaByteSum(const void* data, std::size_t size, std::uint64_t sum = 0);

// The announce's checksum: two's complement of the 64-bit byte sum.
inline std::uint64_t FotaWholeFileChecksum(std::uint64_t byteSum) { return 0 - byteSum; }

// Default variant: sum of the packet's raw bytes modulo 2^32.
inline std::uint32_t FotaPacketSum(const void* data, std::size_t size) {
  return static_cast<std::uint32_t>(FotaByteSum(data, size));
}

// "575" variant: table-driven reflected CRC-32 (polynomial 0xEDB88320), initial value 0
// and no final inversion ("abc" gives 0xCA6598D0).
std::uint32_t FotaCrc32(const void* data, std::size_t size, std::uint32_t crc = 0);
