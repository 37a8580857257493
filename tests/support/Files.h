// Files that tests lay out and look for.
#pragma once
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

namespace qmtest {

// Writes `content` as the whole file; false when it cannot.
inline bool WriteFile(const std::string& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
  return static_cast<bool>(out);
}

// '*' any run of characters, '?' one character, everything else itself.
inline bool WildcardMatch(const char* pattern, const char* text) {
  if (*pattern == '*') return WildcardMatch(pattern + 1, text) || (*text && WildcardMatch(pattern, text + 1));
  if (!*text) return !*pattern;
  return (*pattern == '?' || *pattern == *text) && WildcardMatch(pattern + 1, text + 1);
}

// Names of the regular files in `dir` matching `pattern`, sorted; empty for a missing folder.
inline std::vector<std::string> ListFiles(const std::string& dir, const std::string& pattern) {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(dir.empty() ? "." : dir, error)) {
    const std::string name = entry.path().filename().string();
    if (entry.is_regular_file(error) && WildcardMatch(pattern.c_str(), name.c_str())) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Writes the file again with the first `from` in it replaced by `to`; false when it holds
// no `from` or cannot be rewritten.
inline bool ReplaceFirst(const std::string& path, const std::string& from, const std::string& to) {
  std::ifstream in(path, std::ios::binary);
  std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  in.close();
  const std::size_t at = text.find(from);
  if (at == std::string::npos) return false;
  return WriteFile(path, text.replace(at, from.size(), to));
}

// Drops the lines of a partition list that hold the rows of these labels; false when a
// label has no row or the list cannot be rewritten.
inline bool WithoutRows(const std::string& list, std::initializer_list<const char*> labels) {
  std::ifstream in(list, std::ios::binary);
  std::string kept;
  std::vector<bool> found(labels.size());
  for (std::string line; std::getline(in, line);) {
    bool dropped = false;
    std::size_t k = 0;
    for (const char* label : labels) {
      if (line.find("label=\"" + std::string(label) + "\"") != std::string::npos) dropped = found[k] = true;
      ++k;
    }
    if (!dropped) kept += line + "\n";
  }
  in.close();
  return std::find(found.begin(), found.end(), false) == found.end() && WriteFile(list, kept);
}

}  // namespace qmtest
