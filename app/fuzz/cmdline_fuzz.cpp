// The console argument parser on any argument vector (the input's pieces between zero
// bytes): each argument one token, and numbers read like the C runtime's.
#include "app/CommandLine.h"
#include "platform/core/Text.h"
#include "tests/fuzz/FuzzSupport.h"

#include <algorithm>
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
  const ConsoleOptions options = ParseOptions(arguments);
  qmfuzz::Check(options.fileGiven || options.file.empty(), "a file without the file option");
  qmfuzz::Check(qm::Utf8ToWide(options.fileBytes) == options.file, "the file's bytes and text differ");
  // A value is the rest of one argument: never longer than the longest argument.
  std::size_t longest = 0;
  for (const std::string& argument : arguments) longest = std::max(longest, argument.size());
  qmfuzz::Check(options.fileBytes.size() <= longest, "a file value longer than its argument");
  // Nothing is refused unless some argument is neither a whole flag nor a name with '='.
  bool allOptions = true;
  for (const std::string& argument : arguments) {
    bool option = false;
    for (const char* flag : {"-h", "-H", "-?", "-help", "--help", "-e", "-E", "--exit", "-s", "-S", "--scan"})
      option = option || argument == flag;
    for (const char* name : {"-p=", "-P=", "--port=", "-m=", "-M=", "--mode=", "-f=", "-F=", "--file="})
      option = option || argument.rfind(name, 0) == 0;
    allOptions = allOptions && option;
  }
  qmfuzz::Check(allOptions || !options.refused.empty(), "an argument of no option was taken");
  for (const std::wstring& text : {options.mode, options.port, line})
    qmfuzz::Check(qm::LeadingNumber(text) == ExpectedNumber(text), "number read unlike the C runtime");
  return 0;
}
