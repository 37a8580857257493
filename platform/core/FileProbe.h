// What a path leads to, as a reader of the file would find it.
#pragma once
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
  Runnable,
};
struct ProgramProbe {
  ProgramState state = ProgramState::Missing;
  // For BadInterpreter: what is wrong with the interpreter, naming it.
  std::string interpreterFault;
};
// A script's interpreter is the first word of its #! line, as the system takes it: a
// line that ends in "\r\n" names one whose name ends in '\r'.
ProgramProbe ProbeProgram(const std::string& path);

// True when this process may make and rename files in the folder.
bool FolderWritable(const std::string& dir);

// True when the bytes are well-formed UTF-8.
bool IsUtf8(const std::string& bytes);
// The bytes with each one that is not part of well-formed UTF-8 written as \xNN.
std::string EscapeNonUtf8(const std::string& bytes);
// The same, and the control bytes a terminal would act on (below 0x20 other than \n, \r
// and \t, and 0x7F) written as \xNN too: outside text made safe to print.
std::string EscapeForTerminal(const std::string& bytes);

}  // namespace qm
