// Temporary folders for tests, removed when the test program ends.
#pragma once
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace qmtest {

// A new empty folder under /tmp whose name starts with `name`, ending in '/'; "" when
// it cannot be made.
inline std::string MakeTempDir(const std::string& name = "qm_test") {
  static struct Registry {
    std::vector<std::string> dirs;
    ~Registry() {
      std::error_code ignored;
      for (const std::string& dir : dirs) std::filesystem::remove_all(dir, ignored);
    }
  } registry;
  std::string pattern = "/tmp/" + name + "_XXXXXX";
  const char* dir = mkdtemp(pattern.data());
  if (!dir) return "";
  registry.dirs.push_back(dir);
  return std::string(dir) + "/";
}

}  // namespace qmtest
