#include "app/CommandLine.h"

#include "platform/core/Text.h"


namespace qm::console {
namespace {

enum class Group { kHelp, kExit, kScan, kPort, kMode, kFile, kNone };

struct GroupNames {
  Group group;
  std::vector<std::wstring> names;
};

// Tested in this order; the first name that begins the token's key decides.
const std::vector<GroupNames>& Groups() {
  static const std::vector<GroupNames> groups = {
      {Group::kHelp, {L"-h", L"-H", L"--help", L"-?"}},
      {Group::kExit, {L"-e", L"-E", L"--exit"}},
      {Group::kScan, {L"-s", L"-S", L"--scan"}},
      {Group::kPort, {L"-p", L"-P", L"--port"}},
      {Group::kMode, {L"-m", L"-M", L"--mode"}},
      {Group::kFile, {L"-f", L"-F", L"--file"}},
  };
  return groups;
}

// Only the start of the key counts: a value such as a path holding "-e" names nothing.
Group GroupOf(const std::wstring& key) {
  for (const GroupNames& entry : Groups()) {
    for (const std::wstring& name : entry.names) {
      if (key.compare(0, name.size(), name) == 0) return entry.group;
    }
  }
  return Group::kNone;
}

}  // namespace

ConsoleOptions ParseOptions(const std::vector<std::string>& arguments) {
  ConsoleOptions options;
  for (const std::string& argument : arguments) {
    const std::size_t equals = argument.find('=');
    const std::string value = equals == std::string::npos ? argument : argument.substr(equals + 1);
    const std::wstring key = Utf8ToWide(equals == std::string::npos ? argument : argument.substr(0, equals));
    switch (GroupOf(key)) {
      case Group::kHelp: options.help = true; break;
      case Group::kExit: options.exit = true; break;
      case Group::kScan: options.scan = true; break;
      case Group::kPort: options.port = Utf8ToWide(value); break;
      case Group::kMode: options.mode = Utf8ToWide(value); break;
      case Group::kFile:
        options.file = Utf8ToWide(value);
        options.fileBytes = value;
        options.fileGiven = true;
        options.fileWithoutEquals = equals == std::string::npos;
        break;
      case Group::kNone: break;
    }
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

}  // namespace qm::console
