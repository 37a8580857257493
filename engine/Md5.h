// MD5 message digest (RFC 1321) and the MD5 of a file as 32 lower-case hex digits.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

struct Md5Context {
  std::uint32_t state[4];
  std::uint64_t blocks;         // whole 64-byte blocks processed so far
  unsigned char buffer[64];     // bytes of the block being gathered
  std::size_t buffered;         // number of bytes in `buffer`
};

void Md5Init(Md5Context* ctx);
void Md5Update(Md5Context* ctx, const void* data, std::size_t size);
// Pads, appends the bit length and writes the 16-byte digest.
void Md5Final(Md5Context* ctx, unsigned char digest[16]);
// The block function: runs `count` consecutive 64-byte blocks through the state.
void Md5Transform(std::uint32_t state[4], const unsigned char* blocks, std::size_t count);

// 32 lower-case hexadecimal digits of a digest.
std::string Md5Hex(const unsigned char digest[16]);

// MD5 of a whole file into `out` (32 hex digits and a terminating zero; room for 33).
// 0 on success; -1 after printing "can't open" or "error reading" on standard error.
int Md5OfFile(const char* fileName, char* out);
