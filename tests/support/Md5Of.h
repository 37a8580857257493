// The MD5 of some bytes as 32 lower-case hex digits, through the tool's own digest.
#pragma once
#include "engine/Md5.h"

#include <string>

namespace qmtest {

inline std::string Md5Of(const std::string& data) {
  Md5Context ctx;
  Md5Init(&ctx);
  Md5Update(&ctx, data.data(), data.size());
  unsigned char digest[16];
  Md5Final(&ctx, digest);
  return Md5Hex(digest);
}

}  // namespace qmtest
