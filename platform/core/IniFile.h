// Private-profile (INI) reading with the results of the Windows reader: section and key
// names compared without regard to case, blanks around names and values trimmed, a value
// in matching quotes unquoted, the value cut to bufferChars - 1 characters.
#pragma once
#include <string>

namespace qm {
std::wstring GetPrivateProfileString(const std::wstring& section, const std::wstring& key,
                                     const std::wstring& defaultValue, const std::string& iniPath,
                                     std::size_t bufferChars = 1024);
}  // namespace qm
