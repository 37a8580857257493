// The bytes of a file under tests/fixtures/ (golden texts and sample inputs).
#pragma once
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace qmtest {

// "" when the file cannot be read; the source folder comes from QM_SOURCE_DIR.
inline std::string ReadFixture(const std::string& relative) {
  const char* source = std::getenv("QM_SOURCE_DIR");
  std::ifstream in(std::string(source ? source : ".") + "/tests/fixtures/" + relative, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

}  // namespace qmtest
