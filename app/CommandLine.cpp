#include "app/CommandLine.h"

#include "platform/core/Text.h"

#include <string_view>

namespace qm::console {
namespace {

enum class Group { kHelp, kExit, kScan, kPort, kMode, kFile };

struct OptionNames {
  Group group;
  std::vector<std::string> names;
  const char* missingValue;  // for an option with a value: the refusal of its name alone
};

// Flags, each only as its whole argument.
const std::vector<OptionNames>& Flags() {
  static const std::vector<OptionNames> flags = {
      // "-help" as the short help names it.
      {Group::kHelp, {"-h", "-H", "-help", "--help", "-?"}, nullptr},
      {Group::kExit, {"-e", "-E", "--exit"}, nullptr},
      {Group::kScan, {"-s", "-S", "--scan"}, nullptr},
  };
  return flags;
}

// Options with a value, each as its name, '=' and the value.
const std::vector<OptionNames>& ValueOptions() {
  static const std::vector<OptionNames> options = {
      {Group::kPort, {"-p", "-P", "--port"}, "The port option needs its number after '=', as in -p=N"},
      {Group::kMode, {"-m", "-M", "--mode"}, "The mode option needs its number after '=', as in -m=N"},
      {Group::kFile, {"-f", "-F", "--file"}, "The file option needs its path after '=', as in -f=FILE"},
  };
  return options;
}

bool HoldsAnotherOption(const std::string& value) {
  for (std::size_t at = value.find('-'); at != std::string::npos; at = value.find('-', at + 1)) {
    if (at > 0 && (value[at - 1] == ' ' || value[at - 1] == '\t')) return true;
  }
  return false;
}

// Reads one argument into `options`; returns what is wrong with it, "" when nothing.
std::string ReadArgument(const std::string& argument, ConsoleOptions& options) {
  for (const OptionNames& flag : Flags()) {
    for (const std::string& name : flag.names) {
      if (argument != name) continue;
      if (flag.group == Group::kHelp) options.help = true;
      if (flag.group == Group::kExit) options.exit = true;
      if (flag.group == Group::kScan) options.scan = true;
      return "";
    }
  }
  for (const OptionNames& option : ValueOptions()) {
    for (const std::string& name : option.names) {
      if (argument == name) return option.missingValue;
      if (argument.compare(0, name.size() + 1, name + "=") != 0) continue;
      const std::string value = argument.substr(name.size() + 1);
      // A path may hold " -x"; a number never does: that is several options in one argument.
      if (option.group != Group::kFile && HoldsAnotherOption(value)) {
        return "The argument \"" + argument + "\" holds more than one option: give each option as an argument of its own";
      }
      if (option.group == Group::kPort) options.port = Utf8ToWide(value);
      if (option.group == Group::kMode) options.mode = Utf8ToWide(value);
      if (option.group == Group::kFile) {
        options.file = Utf8ToWide(value);
        options.fileBytes = value;
        options.fileGiven = true;
      }
      return "";
    }
  }
  return "Unknown option \"" + argument + "\" (the options are -h, -e, -s, -p=N, -m=N and -f=FILE)";
}

}  // namespace

ConsoleOptions ParseOptions(const std::vector<std::string>& arguments) {
  ConsoleOptions options;
  for (const std::string& argument : arguments) {
    std::string fault = ReadArgument(argument, options);
    if (options.refused.empty()) options.refused = std::move(fault);
  }
  return options;
}

std::wstring JoinArguments(const std::vector<std::string>& arguments) {
  std::wstring line;
  for (const std::string& argument : arguments) {
    if (!line.empty()) line += L' ';
    line += Utf8ToWide(argument);
  }
  return line;
}

ConsoleMode ConsoleModeOf(const std::wstring& value) { return static_cast<ConsoleMode>(LeadingNumber(value)); }

int PortNumberOf(const std::wstring& value) {
  const std::wstring_view prefix = L"COM";
  return LeadingNumber(value.starts_with(prefix) ? value.substr(prefix.size()) : value);
}

}  // namespace qm::console
