#include "platform/core/FileProbe.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>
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

// The character of `length` bytes at bytes[i] is one a terminal acts on instead of
// showing it: a C0 control other than '\n' and '\t', DEL, or a C1 control (C2 80..C2 9F).
bool IsTerminalControl(const std::string& bytes, std::size_t i, std::size_t length) {
  const auto lead = static_cast<unsigned char>(bytes[i]);
  if (length == 1) return (lead < 0x20 && lead != '\n' && lead != '\t') || lead == 0x7F;
  return length == 2 && lead == 0xC2 && static_cast<unsigned char>(bytes[i + 1]) < 0xA0;
}

// The bytes with each one outside well-formed UTF-8 (and, with `controls`, each byte of
// a terminal control) written as \xNN.
std::string Escape(const std::string& bytes, bool controls) {
  std::string out;
  for (std::size_t i = 0; i < bytes.size();) {
    const std::size_t length = SequenceLength(bytes, i);
    if (length > 0 && !(controls && IsTerminalControl(bytes, i, length))) {
      out.append(bytes, i, length);
      i += length;
      continue;
    }
    for (const std::size_t end = i + std::max<std::size_t>(length, 1); i < end; ++i) {
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned char>(bytes[i]));
      out += escaped;
    }
  }
  return out;
}

// The system reads this much of a file to tell its kind and a script's #! line.
constexpr std::size_t SCRIPT_HEAD_BYTES = 256;
constexpr const char* ELF_MAGIC = "\x7F" "ELF";
// What ends the interpreter's name on a #! line and is trimmed around its argument.
constexpr const char* LINE_BLANKS = " \t";
// What separates words under `env -S`.
constexpr const char* SPLIT_BLANKS = " \t\n\v\f\r";
// Where execvp looks when PATH is unset.
constexpr const char* UNSET_PATH = "/bin:/usr/bin";
constexpr const char* WINDOWS_LINE_ENDS =
    ": the line ends in \\r (Windows line ends); save the script with Unix line ends";

ProgramState ProbeFile(const std::string& path) {
  struct stat info {};
  if (path.empty() || stat(path.c_str(), &info) != 0) return ProgramState::Missing;
  if (S_ISDIR(info.st_mode)) return ProgramState::Folder;
  if (!S_ISREG(info.st_mode)) return ProgramState::NotRegular;
  return access(path.c_str(), X_OK) == 0 ? ProgramState::Runnable : ProgramState::NotExecutable;
}

// The first bytes of a file; nullopt when it cannot be read (then the system says why
// when it is started).
std::optional<std::string> FileHead(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return std::nullopt;
  char head[SCRIPT_HEAD_BYTES];
  const std::size_t read = std::fread(head, 1, sizeof head, file);
  std::fclose(file);
  return std::string(head, read);
}

// A name as the faults show it: '\r' as "\r", the rest made safe for a terminal.
std::string Shown(const std::string& name) {
  std::string shown;
  for (char c : name) shown += c == '\r' ? std::string("\\r") : std::string(1, c);
  return EscapeForTerminal(shown);
}

// The first line of a file, without its line end, or the errno that kept it from being read.
struct FirstLine {
  std::string line;
  int error = 0;
};
FirstLine ReadFirstLine(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "r");
  if (!file) return {"", errno};
  FirstLine first;
  for (int c = std::fgetc(file); c != EOF && c != '\n'; c = std::fgetc(file)) first.line += static_cast<char>(c);
  if (std::ferror(file)) first = {"", errno};
  std::fclose(file);
  return first;
}

// What the binfmt_misc folder tells of its handlers.
struct BinfmtHandlers {
  // binfmt_misc is enabled and holds an enabled handler: that may start a file of any kind.
  bool enabled = false;
  // Why it could not be read ("" when it could, or when there is no binfmt_misc).
  std::string unreadable;
};
BinfmtHandlers ReadBinfmt(const std::string& folder) {
  const auto unreadable = [](const std::string& path, int error) {
    return BinfmtHandlers{false, Shown(path) + ": " + std::generic_category().message(error)};
  };
  const FirstLine status = ReadFirstLine(folder + "/status");
  // No folder, or binfmt_misc not mounted on it: no handler.
  if (status.error == ENOENT) return {};
  if (status.error != 0) return unreadable(folder + "/status", status.error);
  if (status.line != "enabled") return {};
  BinfmtHandlers handlers;
  std::error_code error;
  for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
    const std::string name = entry->path().filename().string();
    if (name == "status" || name == "register") continue;
    const FirstLine handler = ReadFirstLine(entry->path().string());
    if (handler.line == "enabled") return {true, ""};
    if (handler.error != 0 && handler.error != ENOENT) handlers = unreadable(entry->path().string(), handler.error);
  }
  if (error) return unreadable(folder, error.value());
  return handlers;
}

// What env starts, as far as its #! line tells: no program of its own (it then starts the
// script itself, again and again), a program it looks for on the PATH, or a form not
// judged here.
struct EnvStart {
  enum class Kind { NotJudged, NoProgram, Program } kind = Kind::NotJudged;
  std::string program;
};

// The words separated by SPLIT_BLANKS.
std::vector<std::string> SplitWords(const std::string& text) {
  std::vector<std::string> words;
  for (std::size_t at = text.find_first_not_of(SPLIT_BLANKS); at != std::string::npos;
       at = text.find_first_not_of(SPLIT_BLANKS, at)) {
    const std::size_t end = text.find_first_of(SPLIT_BLANKS, at);
    words.push_back(text.substr(at, end - at));
    at = end;
  }
  return words;
}

// What env starts given these words before the script's path: its options (only -i and
// -u NAME are judged), then "-" and NAME=VALUE words, then the program. Options or a
// PATH of its own change where the program is looked for: such a program is not judged.
EnvStart EnvWordsStart(const std::vector<std::string>& words) {
  std::size_t k = 0;
  bool changesSearch = false;
  for (; k < words.size() && words[k].starts_with('-') && words[k] != "-"; ++k) {
    const std::string& word = words[k];
    changesSearch = true;
    if (word == "-i") continue;
    // -u takes the next word; without one it would take the script's path.
    if (word == "-u" && k + 1 < words.size() && words[k + 1].find('=') == std::string::npos) {
      ++k;
      continue;
    }
    if (word.starts_with("-u") && word.size() > 2 && word.find('=') == std::string::npos) continue;
    return {};
  }
  if (k < words.size() && words[k] == "-") {
    changesSearch = true;
    ++k;
  }
  for (; k < words.size() && words[k].find('=') != std::string::npos; ++k) {
    if (words[k].starts_with("PATH=")) changesSearch = true;
  }
  if (k == words.size()) return {EnvStart::Kind::NoProgram, ""};
  const std::string& program = words[k];
  if (changesSearch || program.starts_with('-') || program.find('/') != std::string::npos) return {};
  return {EnvStart::Kind::Program, program};
}

// What env starts given the one word the system passes it from the #! line. With -S it
// splits the rest into words ($, quotes, '\' and '#' are not judged here); -S alone takes
// the script's own path as the words to split.
EnvStart EnvLineStart(const std::string& argument) {
  if (argument.empty()) return EnvWordsStart({});
  if (argument == "-S") return {EnvStart::Kind::NoProgram, ""};
  if (argument.starts_with("-S") && std::string(SPLIT_BLANKS).find(argument[2]) != std::string::npos) {
    if (argument.find_first_of("$\\'\"#") != std::string::npos) return {};
    return EnvWordsStart(SplitWords(argument.substr(2)));
  }
  return EnvWordsStart({argument});
}

// True when a folder of the PATH holds the program; nullopt when only a folder taken
// from the program's working folder (a relative or empty entry) could.
std::optional<bool> OnPath(const std::string& name, const std::optional<std::string>& searchPath) {
  const std::string folders = searchPath.value_or(UNSET_PATH);
  bool relative = false;
  for (std::size_t at = 0; at <= folders.size();) {
    std::size_t end = folders.find(':', at);
    if (end == std::string::npos) end = folders.size();
    const std::string folder = folders.substr(at, end - at);
    at = end + 1;
    if (!folder.starts_with('/')) {
      relative = true;
    } else if (ProbeFile(folder + "/" + name) == ProgramState::Runnable) {
      return true;
    }
  }
  if (relative) return std::nullopt;
  return false;
}

// What keeps a script from starting, from its head: its #! line names no interpreter,
// one that cannot run, or env with a program the PATH lacks; "" when nothing does.
std::string ScriptFault(const std::string& head, const ProgramHost& host) {
  const std::size_t lineEnd = head.find('\n');
  const std::string line = head.substr(2, lineEnd == std::string::npos ? std::string::npos : lineEnd - 2);
  const std::size_t start = line.find_first_not_of(LINE_BLANKS);
  if (start == std::string::npos) return "its #! line names no interpreter";
  const std::size_t stop = line.find_first_of(LINE_BLANKS, start);
  const std::string interpreter = line.substr(start, stop - start);
  std::string fault;
  if (const ProgramState state = ProbeFile(interpreter); state != ProgramState::Runnable) {
    fault = "its #! line names the interpreter " + Shown(interpreter) + ", which " +
            (state == ProgramState::Missing ? "does not exist" : "is not an executable file");
  } else if (interpreter.substr(interpreter.rfind('/') + 1) == "env" &&
             (lineEnd != std::string::npos || head.size() < SCRIPT_HEAD_BYTES)) {
    // The system passes all that follows the interpreter, blanks trimmed, as one word.
    const std::size_t from = stop == std::string::npos ? std::string::npos : line.find_first_not_of(LINE_BLANKS, stop);
    const std::size_t to = line.find_last_not_of(LINE_BLANKS);
    const std::string argument = from == std::string::npos ? "" : line.substr(from, to + 1 - from);
    const EnvStart start = EnvLineStart(argument);
    if (start.kind == EnvStart::Kind::NoProgram) {
      fault = "its #! line names " + Shown(interpreter) + " but no program for it to start";
    } else if (start.kind == EnvStart::Kind::Program && OnPath(start.program, host.searchPath) == false) {
      fault = "its #! line has " + Shown(interpreter) + " start " + Shown(start.program) +
              ", which is not a program in any folder of the PATH";
      if (start.program.find_first_of(LINE_BLANKS) != std::string::npos) {
        fault += ": all that follows the interpreter reaches it as one word (env -S splits it)";
      }
    }
  }
  if (!fault.empty() && line.ends_with('\r')) fault += WINDOWS_LINE_ENDS;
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

ProgramHost ThisHost() {
  const char* root = std::getenv("QUENMARK_DEVICE_ROOT");
  std::string folder = (root && *root) ? root : "/";
  if (!folder.ends_with('/')) folder += '/';
  const char* path = std::getenv("PATH");
  return {folder + "proc/sys/fs/binfmt_misc", path ? std::optional<std::string>(path) : std::nullopt};
}

ProgramProbe ProbeProgram(const std::string& path, const ProgramHost& host) {
  ProgramProbe probe{ProbeFile(path), ""};
  if (probe.state != ProgramState::Runnable) return probe;
  const std::optional<std::string> head = FileHead(path);
  if (!head) return probe;
  if (head->starts_with("#!")) {
    probe.fault = ScriptFault(*head, host);
    if (!probe.fault.empty()) probe.state = ProgramState::BadInterpreter;
  } else if (!head->starts_with(ELF_MAGIC)) {
    const BinfmtHandlers handlers = ReadBinfmt(host.binfmtFolder);
    if (handlers.enabled) return probe;
    probe.state = ProgramState::UnknownFormat;
    probe.fault = "it is neither an ELF program nor a script starting with #!, and ";
    probe.fault += handlers.unreadable.empty()
                       ? "no binfmt_misc handler is enabled to start it"
                       : "binfmt_misc cannot be read to tell whether a handler is enabled to start it: " +
                             handlers.unreadable;
  }
  return probe;
}

ProgramProbe ProbeProgram(const std::string& path) { return ProbeProgram(path, ThisHost()); }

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
