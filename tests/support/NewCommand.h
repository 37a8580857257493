// A command as the send operations take it: a new[] copy, which they free.
#pragma once
#include <cstring>
#include <string>

namespace qmtest {

inline char* NewCommand(const std::string& text) {
  char* buffer = new char[text.size() + 1];
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  return buffer;
}

}  // namespace qmtest
