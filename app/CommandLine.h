// Console command line: reading the options out of the program's arguments. Pure text
// work, no output.
#pragma once
#include <string>
#include <vector>

namespace qm::console {

// The values of the -m option. Not WorkflowMode's numbers: 2 here is a whole-package
// update that erases all, in WorkflowMode it is FOTA.
enum class ConsoleMode : int { WholePackage = 1, WholePackageEraseAll = 2, Fota = 3 };

// The mode an -m value names: its leading number (a number outside the enum names none).
ConsoleMode ConsoleModeOf(const std::wstring& value);

// The COM number a -p value names: its leading number, "COM<n>" read as <n>.
int PortNumberOf(const std::wstring& value);

// The options of one run. A later token overwrites an earlier value.
struct ConsoleOptions {
  bool help = false;
  bool exit = false;
  bool scan = false;
  bool fileGiven = false;
  std::wstring port;
  std::wstring mode = L"1";
  std::wstring file;
  std::string fileBytes;  // the file's path as given, before any conversion
  // What is wrong with the first argument the tool cannot use, naming it; "" when none.
  std::string refused;
};

// Reads the options out of the arguments. Each argument is one token, never cut: a path
// holding " -e" stays one value. A flag (-h, -e, -s and their other names) is its whole
// argument; an option with a value (-p, -m, -f) is its name, '=' and the value. Any
// other argument, an option with a value given without '=', and a port or mode value
// holding a blank followed by '-' (several options quoted as one) are refused.
ConsoleOptions ParseOptions(const std::vector<std::string>& arguments);

// The argument vector of the program (without the program name) as one command line text.
std::wstring JoinArguments(const std::vector<std::string>& arguments);

}  // namespace qm::console
