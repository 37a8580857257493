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

void SplitCmdLine(std::wstring text, std::vector<std::wstring>& tokens) {
  if (text.empty()) return;
  for (wchar_t& c : text) {
    if (c == L'\n') c = L' ';
  }
  text += L" -";
  for (;;) {
    std::size_t at = text.find(L" -");
    if (at == std::wstring::npos) break;
    std::wstring piece = text.substr(0, at);
    text.erase(0, at + 1);  // the rest starts with '-'
    if (!piece.empty() && piece != L" ") tokens.push_back(piece);
  }
}

ConsoleOptions ParseOptions(const std::wstring& cmdLine) {
  ConsoleOptions options;
  std::vector<std::wstring> tokens;
  SplitCmdLine(cmdLine, tokens);
  for (const std::wstring& token : tokens) {
    std::size_t equals = token.find(L'=');
    std::wstring key = equals == std::wstring::npos ? token : token.substr(0, equals);
    std::wstring value = equals == std::wstring::npos ? token : token.substr(equals + 1);
    switch (GroupOf(key)) {
      case Group::kHelp: options.help = true; break;
      case Group::kExit: options.exit = true; break;
      case Group::kScan: options.scan = true; break;
      case Group::kPort: options.port = value; break;
      case Group::kMode: options.mode = value; break;
      case Group::kFile:
        options.file = value;
        options.fileGiven = true;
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

}  // namespace qm::console
