// MD5, the FOTA sums and the CRC-32 variant against OpenSSL, zlib and plain loops. The
// first byte sets the piece size the data is fed in, the next eight a starting value.
#include "engine/FotaChecksums.h"
#include "engine/Md5.h"
#include "tests/fuzz/FuzzSupport.h"

#include <openssl/evp.h>
#include <zlib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

// Hashes the whole buffer in one EVP_Digest call and writes each digest byte as two lowercase hex
// digits, high nibble first, so an MD5 gives 32 characters.
std::string OpenSslMd5Hex(const std::uint8_t* data, std::size_t size) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(data, size, digest, &length, EVP_md5(), nullptr);
  static const char* hex = "0123456789abcdef";
  std::string text;
  for (unsigned int i = 0; i < length; ++i) {
    text += hex[digest[i] >> 4];
    text += hex[digest[i] & 15];
  }
  return text;
}

// The variant's register without zlib's inversions before and after.
std::uint32_t ZlibRawCrc(std::uint32_t start, const std::uint8_t* data, std::size_t size) {
  // zlib inverts the register on entry and on exit; passing ~start and inverting the result
  // cancels both, so with start 0 this is a CRC with a zero start and no final xor.
  return ~static_cast<std::uint32_t>(crc32_z(~start & 0xFFFFFFFFul, data, size));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // One byte for the piece size and eight for the start value must come before the data.
  if (size < 9) return 0;
  // Pieces run from 1 to 256 bytes, so a zero first byte still moves the loop forward.
  const std::size_t piece = 1 + data[0];
  std::uint64_t start = 0;
  std::memcpy(&start, data + 1, sizeof start);
  data += 9;
  size -= 9;

  std::uint64_t plainSum = 0;
  for (std::size_t i = 0; i < size; ++i) plainSum += data[i];
  qmfuzz::Check(FotaByteSum(data, size) == plainSum, "byte sum");
  qmfuzz::Check(FotaByteSum(data, size, start) == start + plainSum, "byte sum from a start");
  qmfuzz::Check(FotaPacketSum(data, size) == static_cast<std::uint32_t>(plainSum), "packet sum");
  // The checksum is the sum's negation modulo 2^64, so adding the two wraps to zero.
  qmfuzz::Check(FotaWholeFileChecksum(plainSum) + plainSum == 0, "whole-file checksum");

  // Only the low 32 bits of the start seed the CRC.
  const std::uint32_t crcStart = static_cast<std::uint32_t>(start);
  qmfuzz::Check(FotaCrc32(data, size) == ZlibRawCrc(0, data, size), "CRC-32 variant");
  qmfuzz::Check(FotaCrc32(data, size, crcStart) == ZlibRawCrc(crcStart, data, size), "CRC-32 variant from a start");

  Md5Context md5;
  Md5Init(&md5);
  std::uint64_t pieceSum = 0;
  std::uint32_t pieceCrc = 0;
  // Each running value is passed back as the start for the next piece; the results must equal the
  // one-shot values.
  for (std::size_t at = 0; at < size; at += piece) {
    const std::size_t n = std::min(piece, size - at);
    Md5Update(&md5, data + at, n);
    pieceSum = FotaByteSum(data + at, n, pieceSum);
    pieceCrc = FotaCrc32(data + at, n, pieceCrc);
  }
  unsigned char digest[16];
  Md5Final(&md5, digest);
  const std::string expected = OpenSslMd5Hex(data, size);
  qmfuzz::Check(Md5Hex(digest) == expected, "MD5 fed in pieces");
  qmfuzz::Check(pieceSum == plainSum, "byte sum fed in pieces");
  qmfuzz::Check(pieceCrc == FotaCrc32(data, size), "CRC-32 variant fed in pieces");

  char fileMd5[33] = {};
  const std::string path = qmfuzz::WriteInput("package.zip", data, size);
  qmfuzz::Check(Md5OfFile(path.c_str(), fileMd5) == 0 && expected == fileMd5, "MD5 of a file");
  return 0;
}
