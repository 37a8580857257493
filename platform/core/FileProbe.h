// What a path leads to, as a reader of the file would find it.
#pragma once
#include <optional>
#include <string>

namespace qm {

enum class PathState {
  Missing,     // nothing there (or a folder on the way cannot be searched)
  Folder,
  NotRegular,  // a device, a pipe, a socket...
  Unreadable,  // a regular file this process may not read
  Readable,    // a regular file this process may read
};

PathState ProbePath(const std::string& path);

// What a path leads to, as the system would find it when asked to run it.
enum class ProgramState {
  Missing,
  Folder,
  NotRegular,
  NotExecutable,   // a regular file this process may not run
  BadInterpreter,  // a script whose #! line names an interpreter that cannot run
  UnknownFormat,   // neither an ELF program nor a script, and no binfmt_misc handler is seen enabled
  Runnable,
};
struct ProgramProbe {
  ProgramState state = ProgramState::Missing;
  // For BadInterpreter and UnknownFormat: why the system would not start it.
  std::string fault;
};
// What the system that starts a program gives it.
struct ProgramHost {
  // The binfmt_misc folder: an enabled handler there may start files of any other kind.
  std::string binfmtFolder;
  // The PATH the program inherits, which `env` searches; nullopt when it is unset.
  std::optional<std::string> searchPath;
};
// This process's: binfmt_misc under the machine root the devices are read under
// (<QUENMARK_DEVICE_ROOT>/proc/sys/fs/binfmt_misc, or /proc/...), and its own PATH.
ProgramHost ThisHost();
// A script's interpreter is the first word of its #! line, as the system takes it: a
// line that ends in "\r\n" names one whose name ends in '\r'. An interpreter named
// `env` gets the rest of the line as one word, the program it looks for on the PATH
// (with -S, the first word that sets no variable); a line that leaves env no program
// (nothing after it, only -i, -u NAME, "-" or NAME=VALUE words, or -S alone) is refused,
// since env would start the script itself again, without end. Its other forms are not judged.
ProgramProbe ProbeProgram(const std::string& path, const ProgramHost& host);
ProgramProbe ProbeProgram(const std::string& path);

// True when this process may make and rename files in the folder.
bool FolderWritable(const std::string& dir);

// True when the bytes are well-formed UTF-8.
bool IsUtf8(const std::string& bytes);
// The bytes with each one that is not part of well-formed UTF-8 written as \xNN.
std::string EscapeNonUtf8(const std::string& bytes);
// The same, and the controls a terminal would act on written as \xNN of their bytes too:
// bytes below 0x20 other than \n and \t (so '\r' as well: it would let the text overwrite
// its line), 0x7F, and the C1 controls U+0080..U+009F as UTF-8 (U+009B starts an escape
// sequence on some terminals). Outside text made safe to print.
std::string EscapeForTerminal(const std::string& bytes);

}  // namespace qm
