// Private-profile (INI) reading with the results of the Windows reader: section and key
// names compared without regard to case, blanks around names and values trimmed, a value
// in matching quotes unquoted, the value cut to bufferChars - 1 characters.
#pragma once
#include <string>
#include <utility>
#include <vector>

namespace qm {

// A settings file read and parsed once; its values are then answered from memory.
class IniFile {
public:
  // Reads `path`; a missing or unreadable file (or an empty path) holds nothing.
  explicit IniFile(const std::string& path);

  // The value of key in the first section of that name, or `defaultValue` (without its
  // trailing blanks) when the section or key is absent; cut to bufferChars - 1 characters.
  std::wstring GetString(const std::wstring& section, const std::wstring& key, const std::wstring& defaultValue,
                         std::size_t bufferChars = 1024) const;

private:
  struct Section {
    std::string name;
    std::vector<std::pair<std::string, std::string>> entries;  // key, value, in file order
  };
  std::vector<Section> m_sections;  // in file order
};

// One value read from the file at `iniPath` (the file is read for this call alone).
std::wstring GetPrivateProfileString(const std::wstring& section, const std::wstring& key,
                                     const std::wstring& defaultValue, const std::string& iniPath,
                                     std::size_t bufferChars = 1024);
}  // namespace qm
