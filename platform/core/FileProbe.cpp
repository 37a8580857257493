#include "platform/core/FileProbe.h"

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace qm {
namespace {

// Length of the well-formed UTF-8 sequence at bytes[i], 0 when there is none.
std::size_t SequenceLength(const std::string& bytes, std::size_t i) {
  const auto at = [&](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
  const unsigned char lead = at(i);
  if (lead < 0x80) return 1;
  std::size_t extra;
  char32_t cp;
  char32_t minimum;
  if ((lead & 0xE0) == 0xC0) { extra = 1; cp = lead & 0x1F; minimum = 0x80; }
  else if ((lead & 0xF0) == 0xE0) { extra = 2; cp = lead & 0x0F; minimum = 0x800; }
  else if ((lead & 0xF8) == 0xF0) { extra = 3; cp = lead & 0x07; minimum = 0x10000; }
  else return 0;
  if (i + extra >= bytes.size()) return 0;
  for (std::size_t k = 1; k <= extra; ++k) {
    if ((at(i + k) & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (at(i + k) & 0x3F);
  }
  if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return extra + 1;
}

}  // namespace

PathState ProbePath(const std::string& path) {
  struct stat info {};
  if (path.empty() || stat(path.c_str(), &info) != 0) return PathState::Missing;
  if (S_ISDIR(info.st_mode)) return PathState::Folder;
  if (!S_ISREG(info.st_mode)) return PathState::NotRegular;
  return access(path.c_str(), R_OK) == 0 ? PathState::Readable : PathState::Unreadable;
}

ProgramState ProbeProgram(const std::string& path) {
  struct stat info {};
  if (path.empty() || stat(path.c_str(), &info) != 0) return ProgramState::Missing;
  if (S_ISDIR(info.st_mode)) return ProgramState::Folder;
  if (!S_ISREG(info.st_mode)) return ProgramState::NotRegular;
  return access(path.c_str(), X_OK) == 0 ? ProgramState::Runnable : ProgramState::NotExecutable;
}

bool FolderWritable(const std::string& dir) {
  struct stat info {};
  return !dir.empty() && stat(dir.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
         access(dir.c_str(), W_OK | X_OK) == 0;
}

bool IsUtf8(const std::string& bytes) {
  for (std::size_t i = 0; i < bytes.size();) {
    const std::size_t length = SequenceLength(bytes, i);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

std::string EscapeNonUtf8(const std::string& bytes) {
  std::string out;
  for (std::size_t i = 0; i < bytes.size();) {
    const std::size_t length = SequenceLength(bytes, i);
    if (length > 0) {
      out.append(bytes, i, length);
      i += length;
      continue;
    }
    char escaped[5];
    std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned char>(bytes[i]));
    out += escaped;
    ++i;
  }
  return out;
}

}  // namespace qm
