/*
 * Checks the MD5 code three ways: against fixed input and digest pairs, against itself when the
 * same bytes are fed in pieces of different lengths, and against the system md5sum tool on files
 * whose sizes sit around the 64-byte block edges. A missing file must return -1 and leave the
 * output buffer untouched. Two helpers support the tests: one makes repeatable random bytes from a
 * seed, and one reads md5sum's answer through a pipe.
 */
#include "engine/Md5.h"
#include "tests/support/Md5Of.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

using qmtest::Md5Of;

// What the system's own md5sum says about a file.
std::string Md5sumTool(const std::string& path) {
  // The path is wrapped in single quotes so that spaces in the temporary directory reach md5sum as
  // one argument.
  std::string command = "md5sum '" + path + "'";
  std::FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return "";
  char line[256] = {};
  // md5sum prints the hex digest and then the file name, and only the first line is read. A failed
  // read leaves out empty.
  std::string out = std::fgets(line, sizeof line, pipe) ? std::string(line) : "";
  pclose(pipe);
  // The first 32 characters are the hex digest. When out is empty, substr gives an empty string,
  // which the caller's size check against 32 then rejects.
  return out.substr(0, 32);
}

std::string RandomBytes(std::size_t size, unsigned seed) {
  std::mt19937 rng(seed);
  std::string data(size, '\0');
  // Only the low byte of each 32-bit draw is kept, so a given seed always yields the same bytes.
  for (auto& c : data) c = static_cast<char>(rng() & 0xFF);
  return data;
}

}  // namespace

TEST(Md5, Rfc1321TestSuite) {
  struct Row { const char* input; const char* digest; } rows[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const Row& row : rows) EXPECT_EQ(Md5Of(row.input), row.digest) << '"' << row.input << '"';
}

TEST(Md5, UpdatesInPiecesGiveTheSameDigestAsOneUpdate) {
  std::string data = RandomBytes(1000, 7);
  std::string whole = Md5Of(data);
  // The lengths 63, 64 and 65 test buffering just under, at and just over one block, and 1 and 3
  // force many partial appends.
  for (std::size_t piece : {1u, 3u, 63u, 64u, 65u, 127u, 500u}) {
    Md5Context ctx;
    Md5Init(&ctx);
    // The last piece is cut to what remains. For example, with pieces of 63 over 1000 bytes, the
    // sixteenth update gets 1000 - 945 = 55 bytes.
    for (std::size_t at = 0; at < data.size(); at += piece)
      Md5Update(&ctx, data.data() + at, std::min(piece, data.size() - at));
    unsigned char digest[16];
    Md5Final(&ctx, digest);
    EXPECT_EQ(Md5Hex(digest), whole) << "pieces of " << piece;
  }
}

TEST(Md5, FileDigestMatchesMd5sum) {
  std::filesystem::path dir = qmtest::MakeTempDir("md5_test");
  std::filesystem::create_directories(dir);
  // Fifty-five bytes still leave room for the padding and length in one block, while 56 need a
  // second block. The last size is 1048579, which is 3 past a multiple of 64.
  for (std::size_t size : {0u, 1u, 55u, 56u, 63u, 64u, 65u, 1024u * 1024u + 3u}) {
    std::string name(1, 'f');
    std::string path = (dir / name.append(std::to_string(size))).string();
    // Seeding with size + 1 gives each file different content.
    std::ofstream(path, std::ios::binary) << RandomBytes(size, static_cast<unsigned>(size) + 1);
    // The buffer holds 32 hex digits plus the terminating zero.
    char out[33] = {};
    ASSERT_EQ(Md5OfFile(path.c_str(), out), 0);
    std::string expected = Md5sumTool(path);
    ASSERT_EQ(expected.size(), 32u);
    EXPECT_EQ(std::string(out), expected) << "size " << size;
  }
  std::filesystem::remove_all(dir);
}

TEST(Md5, MissingFileFailsAndLeavesOutputAlone) {
  char out[33] = "unchanged";
  EXPECT_EQ(Md5OfFile("/nonexistent/dir/file.zip", out), -1);
  EXPECT_STREQ(out, "unchanged");
}
