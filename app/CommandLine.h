// Console command line: cutting the argument text into option tokens and reading the
// options out of them. Pure text work, no output.
#pragma once
#include <string>
#include <vector>

namespace qm::console {

// Cuts the text into tokens at every blank that is followed by '-'. Line feeds count as
// blanks; nothing is unquoted or trimmed, empty pieces and single blanks are dropped.
void SplitCmdLine(std::wstring text, std::vector<std::wstring>& tokens);

// The options of one run. A later token overwrites an earlier value.
struct ConsoleOptions {
  bool help = false;
  bool exit = false;
  bool scan = false;
  bool fileGiven = false;
  std::wstring port;
  std::wstring mode = L"1";
  std::wstring file;
};

// Reads the options of a whole command line. A token belongs to the first option group
// (help, exit, scan, port, mode, file) one of whose names begins its part before '=';
// its value is the text after the first '=' (the whole token when it holds none).
// Tokens of no group are ignored.
ConsoleOptions ParseOptions(const std::wstring& cmdLine);

// The argument vector of the program (without the program name) as one command line text.
std::wstring JoinArguments(const std::vector<std::string>& arguments);

}  // namespace qm::console
