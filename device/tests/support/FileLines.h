// The lines of a log file as a test compares them; a last line without its line end is
// marked, so a torn write shows.
#pragma once
#include "platform/core/Paths.h"

#include <string>
#include <vector>

namespace qmtest {

inline std::vector<std::string> FileLines(const std::string& path) {
  std::string content;
  qm::ReadFile(path, &content);
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t nl; (nl = content.find('\n', start)) != std::string::npos; start = nl + 1)
    lines.push_back(content.substr(start, nl - start));
  if (start < content.size()) lines.push_back(content.substr(start) + "<no line end>");
  return lines;
}

}  // namespace qmtest
