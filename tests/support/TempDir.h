// Temporary folders for tests, removed when the test program ends.
#pragma once
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace qmtest {

// A new empty folder under /tmp, ending in '/'; "" when it cannot be made.
inline std::string MakeTempDir() {
  static struct Registry {
    std::vector<std::string> dirs;
    ~Registry() {
      std::error_code ignored;
      for (const std::string& dir : dirs) std::filesystem::remove_all(dir, ignored);
    }
  } registry;
  char pattern[] = "/tmp/qm_test_XXXXXX";
  const char* dir = mkdtemp(pattern);
  if (!dir) return "";
  registry.dirs.push_back(dir);
  return std::string(dir) + "/";
}

}  // namespace qmtest
