/*
 * Computes MD5 digests incrementally. Md5Init seeds the state, Md5Update gathers bytes into
 * 64-byte blocks and hands them to Md5Transform, and Md5Final pads the message, appends the bit
 * length and writes the digest. Md5OfFile runs that sequence over a file in 4096-byte chunks and
 * renders the digest with Md5Hex. A context must be initialised before its first update, and Final
 * is called once, at the end.
 */
#include "engine/Md5.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// n must lie between 1 and 31, because a shift by 32 is undefined; every step here passes 4 to 23.
inline std::uint32_t RotateLeft(std::uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

// Assembles the word byte by byte, so the result is little-endian on any host.
inline std::uint32_t LoadLe32(const unsigned char* p) {
  return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
         (std::uint32_t(p[3]) << 24);
}

// The four auxiliary functions in forms that need fewer operations than the textbook ones.
#define MD5_F(x, y, z) ((z) ^ ((x) & ((y) ^ (z))))
#define MD5_G(x, y, z) ((y) ^ ((z) & ((x) ^ (y))))
#define MD5_H(x, y, z) ((x) ^ (y) ^ (z))
#define MD5_I(x, y, z) ((y) ^ ((x) | ~(z)))
// Expands to two statements without braces, so it may only stand as a whole statement, never as
// the body of an unbraced if or loop.
#define MD5_STEP(f, a, b, c, d, x, t, s) \
  (a) += f((b), (c), (d)) + (x) + (t);   \
  (a) = RotateLeft((a), (s)) + (b)

// Four rounds of 16 steps each. Every step rotates which of a, b, c and d it updates. The working
// values are then added back into the state, so each block builds on the previous ones.
void TransformOne(std::uint32_t state[4], const unsigned char* block) {
  std::uint32_t x[16];
  for (int i = 0; i < 16; ++i) x[i] = LoadLe32(block + 4 * i);
  std::uint32_t a = state[0], b = state[1], c = state[2], d = state[3];

  MD5_STEP(MD5_F, a, b, c, d, x[0], 0xd76aa478, 7);
  MD5_STEP(MD5_F, d, a, b, c, x[1], 0xe8c7b756, 12);
  MD5_STEP(MD5_F, c, d, a, b, x[2], 0x242070db, 17);
  MD5_STEP(MD5_F, b, c, d, a, x[3], 0xc1bdceee, 22);
  MD5_STEP(MD5_F, a, b, c, d, x[4], 0xf57c0faf, 7);
  MD5_STEP(MD5_F, d, a, b, c, x[5], 0x4787c62a, 12);
  MD5_STEP(MD5_F, c, d, a, b, x[6], 0xa8304613, 17);
  MD5_STEP(MD5_F, b, c, d, a, x[7], 0xfd469501, 22);
  MD5_STEP(MD5_F, a, b, c, d, x[8], 0x698098d8, 7);
  MD5_STEP(MD5_F, d, a, b, c, x[9], 0x8b44f7af, 12);
  MD5_STEP(MD5_F, c, d, a, b, x[10], 0xffff5bb1, 17);
  MD5_STEP(MD5_F, b, c, d, a, x[11], 0x895cd7be, 22);
  MD5_STEP(MD5_F, a, b, c, d, x[12], 0x6b901122, 7);
  MD5_STEP(MD5_F, d, a, b, c, x[13], 0xfd987193, 12);
  MD5_STEP(MD5_F, c, d, a, b, x[14], 0xa679438e, 17);
  MD5_STEP(MD5_F, b, c, d, a, x[15], 0x49b40821, 22);

  MD5_STEP(MD5_G, a, b, c, d, x[1], 0xf61e2562, 5);
  MD5_STEP(MD5_G, d, a, b, c, x[6], 0xc040b340, 9);
  MD5_STEP(MD5_G, c, d, a, b, x[11], 0x265e5a51, 14);
  MD5_STEP(MD5_G, b, c, d, a, x[0], 0xe9b6c7aa, 20);
  MD5_STEP(MD5_G, a, b, c, d, x[5], 0xd62f105d, 5);
  MD5_STEP(MD5_G, d, a, b, c, x[10], 0x02441453, 9);
  MD5_STEP(MD5_G, c, d, a, b, x[15], 0xd8a1e681, 14);
  MD5_STEP(MD5_G, b, c, d, a, x[4], 0xe7d3fbc8, 20);
  MD5_STEP(MD5_G, a, b, c, d, x[9], 0x21e1cde6, 5);
  MD5_STEP(MD5_G, d, a, b, c, x[14], 0xc33707d6, 9);
  MD5_STEP(MD5_G, c, d, a, b, x[3], 0xf4d50d87, 14);
  MD5_STEP(MD5_G, b, c, d, a, x[8], 0x455a14ed, 20);
  MD5_STEP(MD5_G, a, b, c, d, x[13], 0xa9e3e905, 5);
  MD5_STEP(MD5_G, d, a, b, c, x[2], 0xfcefa3f8, 9);
  MD5_STEP(MD5_G, c, d, a, b, x[7], 0x676f02d9, 14);
  MD5_STEP(MD5_G, b, c, d, a, x[12], 0x8d2a4c8a, 20);

  MD5_STEP(MD5_H, a, b, c, d, x[5], 0xfffa3942, 4);
  MD5_STEP(MD5_H, d, a, b, c, x[8], 0x8771f681, 11);
  MD5_STEP(MD5_H, c, d, a, b, x[11], 0x6d9d6122, 16);
  MD5_STEP(MD5_H, b, c, d, a, x[14], 0xfde5380c, 23);
  MD5_STEP(MD5_H, a, b, c, d, x[1], 0xa4beea44, 4);
  MD5_STEP(MD5_H, d, a, b, c, x[4], 0x4bdecfa9, 11);
  MD5_STEP(MD5_H, c, d, a, b, x[7], 0xf6bb4b60, 16);
  MD5_STEP(MD5_H, b, c, d, a, x[10], 0xbebfbc70, 23);
  MD5_STEP(MD5_H, a, b, c, d, x[13], 0x289b7ec6, 4);
  MD5_STEP(MD5_H, d, a, b, c, x[0], 0xeaa127fa, 11);
  MD5_STEP(MD5_H, c, d, a, b, x[3], 0xd4ef3085, 16);
  MD5_STEP(MD5_H, b, c, d, a, x[6], 0x04881d05, 23);
  MD5_STEP(MD5_H, a, b, c, d, x[9], 0xd9d4d039, 4);
  MD5_STEP(MD5_H, d, a, b, c, x[12], 0xe6db99e5, 11);
  MD5_STEP(MD5_H, c, d, a, b, x[15], 0x1fa27cf8, 16);
  MD5_STEP(MD5_H, b, c, d, a, x[2], 0xc4ac5665, 23);

  MD5_STEP(MD5_I, a, b, c, d, x[0], 0xf4292244, 6);
  MD5_STEP(MD5_I, d, a, b, c, x[7], 0x432aff97, 10);
  MD5_STEP(MD5_I, c, d, a, b, x[14], 0xab9423a7, 15);
  MD5_STEP(MD5_I, b, c, d, a, x[5], 0xfc93a039, 21);
  MD5_STEP(MD5_I, a, b, c, d, x[12], 0x655b59c3, 6);
  MD5_STEP(MD5_I, d, a, b, c, x[3], 0x8f0ccc92, 10);
  MD5_STEP(MD5_I, c, d, a, b, x[10], 0xffeff47d, 15);
  MD5_STEP(MD5_I, b, c, d, a, x[1], 0x85845dd1, 21);
  MD5_STEP(MD5_I, a, b, c, d, x[8], 0x6fa87e4f, 6);
  MD5_STEP(MD5_I, d, a, b, c, x[15], 0xfe2ce6e0, 10);
  MD5_STEP(MD5_I, c, d, a, b, x[6], 0xa3014314, 15);
  MD5_STEP(MD5_I, b, c, d, a, x[13], 0x4e0811a1, 21);
  MD5_STEP(MD5_I, a, b, c, d, x[4], 0xf7537e82, 6);
  MD5_STEP(MD5_I, d, a, b, c, x[11], 0xbd3af235, 10);
  MD5_STEP(MD5_I, c, d, a, b, x[2], 0x2ad7d2bb, 15);
  MD5_STEP(MD5_I, b, c, d, a, x[9], 0xeb86d391, 21);

  state[0] += a;
  state[1] += b;
  state[2] += c;
  state[3] += d;
}

}  // namespace

// `blocks` must hold 64 * count contiguous bytes; a count of 0 leaves the state unchanged.
void Md5Transform(std::uint32_t state[4], const unsigned char* blocks, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) TransformOne(state, blocks + 64 * i);
}

// The block and buffer counts start at zero, and the state starts from the fixed MD5 starting
// words.
void Md5Init(Md5Context* ctx) {
  ctx->state[0] = 0x67452301;
  ctx->state[1] = 0xefcdab89;
  ctx->state[2] = 0x98badcfe;
  ctx->state[3] = 0x10325476;
  ctx->blocks = 0;
  ctx->buffered = 0;
}

void Md5Update(Md5Context* ctx, const void* data, std::size_t size) {
  auto* in = static_cast<const unsigned char*>(data);
  // First tops up a partly gathered block. For example, with 60 bytes buffered and 10 arriving, 4
  // bytes complete and transform the block, and the other 6 go on below.
  if (ctx->buffered > 0) {
    std::size_t take = 64 - ctx->buffered;
    if (take > size) take = size;
    std::memcpy(ctx->buffer + ctx->buffered, in, take);
    ctx->buffered += take;
    in += take;
    size -= take;
    // Too little data to finish the block: everything has been copied, so nothing is left for the
    // steps below.
    if (ctx->buffered < 64) return;
    Md5Transform(ctx->state, ctx->buffer, 1);
    ++ctx->blocks;
    ctx->buffered = 0;
  }
  // Whole blocks straight from the caller's data, without copying.
  std::size_t whole = size / 64;
  if (whole > 0) {
    Md5Transform(ctx->state, in, whole);
    ctx->blocks += whole;
    in += whole * 64;
    size -= whole * 64;
  }
  // Fewer than 64 bytes are left, and they wait in the buffer for the next update or for Final.
  if (size > 0) {
    std::memcpy(ctx->buffer, in, size);
    ctx->buffered = size;
  }
}

void Md5Final(Md5Context* ctx, unsigned char digest[16]) {
  // Taken before padding, so the length counts only the caller's bytes.
  std::uint64_t bits = (ctx->blocks * 64 + ctx->buffered) * 8;
  // Starts with the 0x80 marker and is zero elsewhere. 128 bytes cover the longest pad, which is
  // 64 bytes when 56 are buffered.
  unsigned char tail[128] = {0x80};
  // Pad to 56 bytes mod 64, then the length: one or two blocks.
  std::size_t padLength = (ctx->buffered < 56) ? (56 - ctx->buffered) : (120 - ctx->buffered);
  unsigned char length[8];
  for (int i = 0; i < 8; ++i) length[i] = static_cast<unsigned char>(bits >> (8 * i));
  Md5Update(ctx, tail, padLength);
  Md5Update(ctx, length, 8);
  // Each state word is written low byte first.
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) digest[4 * i + j] = static_cast<unsigned char>(ctx->state[i] >> (8 * j));
  }
}

std::string Md5Hex(const unsigned char digest[16]) {
  static const char kDigits[] = "0123456789abcdef";
  std::string text(32, '0');
  for (int i = 0; i < 16; ++i) {
    // The high nibble comes first, so the byte 0x0f becomes "0f".
    text[2 * i] = kDigits[digest[i] >> 4];
    text[2 * i + 1] = kDigits[digest[i] & 0x0F];
  }
  return text;
}

// `out` needs room for 33 bytes: 32 digits and the terminating zero.
int Md5OfFile(const char* fileName, char* out) {
  std::FILE* file = std::fopen(fileName, "rb");
  if (!file) {
    std::fprintf(stderr, "can't open `%s': %s\n", fileName, std::strerror(errno));
    return -1;
  }
  Md5Context ctx;
  Md5Init(&ctx);
  unsigned char chunk[4096];
  std::size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) Md5Update(&ctx, chunk, got);
  // fread returns 0 both at end of file and on error, so ferror tells the two apart after the
  // loop.
  if (std::ferror(file)) {
    std::fprintf(stderr, "error reading `%s': %s\n", fileName, std::strerror(errno));
    std::fclose(file);
    return -1;
  }
  unsigned char digest[16];
  Md5Final(&ctx, digest);
  std::fclose(file);
  std::string hex = Md5Hex(digest);
  // The copy includes the terminating zero.
  std::memcpy(out, hex.c_str(), hex.size() + 1);
  return 0;
}
