// The console argument parser on any argument vector (the input's pieces between zero
// bytes): tokens start where an option starts, and numbers read like the C runtime's.
#include "app/CommandLine.h"
#include "platform/core/Text.h"
#include "tests/fuzz/FuzzSupport.h"

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cwchar>
#include <string>
#include <vector>

using namespace qm::console;

namespace {

// _wtoi: leading blanks, a sign, digits; out of range gives the nearest int.
int ExpectedNumber(const std::wstring& text) {
  long long value = std::wcstoll(text.c_str(), nullptr, 10);
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> arguments(1);
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0) arguments.emplace_back();
    else arguments.back() += static_cast<char>(data[i]);
  }
  const std::wstring line = JoinArguments(arguments);

  std::vector<std::wstring> tokens;
  SplitCmdLine(line, tokens);
  std::size_t length = 0;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    qmfuzz::Check(!tokens[i].empty() && tokens[i] != L" ", "empty token kept");
    qmfuzz::Check(i == 0 || tokens[i][0] == L'-', "a token that starts no option");
    length += tokens[i].size();
  }
  qmfuzz::Check(length <= line.size(), "tokens longer than the line");

  const ConsoleOptions options = ParseOptions(line);
  qmfuzz::Check(options.fileGiven || options.file.empty(), "a file without the file option");
  for (const std::wstring& text : {options.mode, options.port, line})
    qmfuzz::Check(qm::LeadingNumber(text) == ExpectedNumber(text), "number read unlike the C runtime");
  return 0;
}
