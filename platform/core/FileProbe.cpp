#include "platform/core/FileProbe.h"

#include <cstdio>
#include <optional>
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

// A byte a terminal acts on instead of showing it.
bool IsTerminalControl(unsigned char byte) {
  return (byte < 0x20 && byte != '\n' && byte != '\r' && byte != '\t') || byte == 0x7F;
}

// The bytes with each one outside well-formed UTF-8 (and, with `controls`, each
// terminal control) written as \xNN.
std::string Escape(const std::string& bytes, bool controls) {
  std::string out;
  for (std::size_t i = 0; i < bytes.size();) {
    const std::size_t length = SequenceLength(bytes, i);
    if (length > 0 && !(controls && IsTerminalControl(static_cast<unsigned char>(bytes[i])))) {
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

// The system reads this much of a script for its #! line.
constexpr std::size_t SCRIPT_HEAD_BYTES = 256;

ProgramState ProbeFile(const std::string& path) {
  struct stat info {};
  if (path.empty() || stat(path.c_str(), &info) != 0) return ProgramState::Missing;
  if (S_ISDIR(info.st_mode)) return ProgramState::Folder;
  if (!S_ISREG(info.st_mode)) return ProgramState::NotRegular;
  return access(path.c_str(), X_OK) == 0 ? ProgramState::Runnable : ProgramState::NotExecutable;
}

// The #! line of a script, without "#!" and its '\n'; nullopt when the file has none (or
// cannot be read: then the system says why when it is started).
std::optional<std::string> InterpreterLine(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return std::nullopt;
  char head[SCRIPT_HEAD_BYTES];
  const std::size_t read = std::fread(head, 1, sizeof head, file);
  std::fclose(file);
  const std::string text(head, read);
  if (!text.starts_with("#!")) return std::nullopt;
  const std::size_t end = text.find('\n');
  return text.substr(2, end == std::string::npos ? std::string::npos : end - 2);
}

// What keeps the interpreter of the #! line from running; "" when nothing does (or the
// line names none: the system tells that itself).
std::string InterpreterFault(const std::string& line) {
  const std::size_t start = line.find_first_not_of(" \t");
  if (start == std::string::npos) return "";
  const std::string interpreter = line.substr(start, line.find_first_of(" \t", start) - start);
  const ProgramState state = ProbeFile(interpreter);
  if (state == ProgramState::Runnable) return "";
  std::string shown;
  for (char c : interpreter) shown += c == '\r' ? std::string("\\r") : std::string(1, c);
  std::string fault = "its #! line names the interpreter " + EscapeForTerminal(shown) + ", which " +
                      (state == ProgramState::Missing ? "does not exist" : "is not an executable file");
  if (line.ends_with('\r')) {
    fault += ": the line ends in \\r (Windows line ends); save the script with Unix line ends";
  }
  return fault;
}

}  // namespace

PathState ProbePath(const std::string& path) {
  struct stat info {};
  if (path.empty() || stat(path.c_str(), &info) != 0) return PathState::Missing;
  if (S_ISDIR(info.st_mode)) return PathState::Folder;
  if (!S_ISREG(info.st_mode)) return PathState::NotRegular;
  return access(path.c_str(), R_OK) == 0 ? PathState::Readable : PathState::Unreadable;
}

ProgramProbe ProbeProgram(const std::string& path) {
  ProgramProbe probe{ProbeFile(path), ""};
  if (probe.state != ProgramState::Runnable) return probe;
  if (const std::optional<std::string> line = InterpreterLine(path)) probe.interpreterFault = InterpreterFault(*line);
  if (!probe.interpreterFault.empty()) probe.state = ProgramState::BadInterpreter;
  return probe;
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

std::string EscapeNonUtf8(const std::string& bytes) { return Escape(bytes, /*controls=*/false); }

std::string EscapeForTerminal(const std::string& bytes) { return Escape(bytes, /*controls=*/true); }

}  // namespace qm
