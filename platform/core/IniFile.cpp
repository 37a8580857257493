/*
 * Reads an INI-style file once into sections of key/value pairs kept in file order, and answers
 * lookups from memory. Section and key names are stored as UTF-8 and compared after folding ASCII
 * letters only. GetString turns the found value, or the default, into a wide string and cuts it to
 * leave room for a terminator. GetPrivateProfileString builds a fresh IniFile for each call, so
 * every lookup through it rereads the file.
 */
#include "platform/core/IniFile.h"

#include "platform/core/Paths.h"
#include "platform/core/Text.h"

#include <string_view>

namespace qm {
namespace {

// '\r' and '\n' are left out because the constructor splits lines on them before trimming.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// Only ASCII a-z are folded; bytes of multi-byte UTF-8 must match exactly.
bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
    if (x != y) return false;
  }
  return true;
}

// A value in matching single or double quotes loses them.
std::string_view Unquote(std::string_view value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
    return value.substr(1, value.size() - 2);
  return value;
}

// Keeps at most bufferChars - 1 characters: 4 turns "abcdef" into "abc", and 0 gives "".
std::wstring CutTo(std::wstring text, std::size_t bufferChars) {
  std::size_t maxChars = bufferChars == 0 ? 0 : bufferChars - 1;
  if (text.size() > maxChars) text.resize(maxChars);
  return text;
}

}  // namespace

// Lines: "[section]", "key=value"; a line without '=' (a comment, an unclosed
// "[section") is a key without value and never matches; lines before the first
// section belong to none.
IniFile::IniFile(const std::string& path) {
  std::string content;
  if (path.empty() || !ReadFile(path, &content)) return;
  std::string_view text(content);
  // Drops a UTF-8 byte order mark so it does not stick to the first section name.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  std::size_t pos = 0;
  while (pos < text.size()) {
    // Splitting on either character makes "\r\n" yield an empty line, which holds no '=' and is
    // skipped.
    std::size_t end = text.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = Trim(text.substr(pos, end - pos));
    pos = end + 1;
    if (!line.empty() && line.front() == '[') {
      // The last ']' closes the name, so "[a]b]" names section "a]b"; text after it is ignored.
      std::size_t close = line.rfind(']');
      if (close != std::string_view::npos) {
        m_sections.push_back(Section{std::string(Trim(line.substr(1, close - 1))), {}});
        continue;
      }
    }
    // Keys that come before any section header are dropped.
    if (m_sections.empty()) continue;
    std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) continue;
    // Only the first '=' splits, so "a = b=c" gives key "a" and value "b=c"; trimming comes before
    // unquoting, so blanks inside the quotes survive.
    m_sections.back().entries.emplace_back(Trim(line.substr(0, equals)), Unquote(Trim(line.substr(equals + 1))));
  }
}

std::wstring IniFile::GetString(const std::wstring& section, const std::wstring& key,
                                const std::wstring& defaultValue, std::size_t bufferChars) const {
  const std::string sectionName = WideToUtf8(section);
  const std::string keyName = WideToUtf8(key);
  for (const Section& candidate : m_sections) {
    if (!EqualNoCase(candidate.name, sectionName)) continue;
    // Only the first section of the name counts.
    for (const auto& [entryKey, value] : candidate.entries)
      if (EqualNoCase(entryKey, keyName)) return CutTo(Utf8ToWide(value), bufferChars);
    // A section whose name matches but lacks the key ends the search, so a later section of the
    // same name is never consulted.
    break;
  }
  // Only trailing spaces are dropped from the default, not tabs.
  std::wstring fallback = defaultValue;
  while (!fallback.empty() && fallback.back() == L' ') fallback.pop_back();
  return CutTo(fallback, bufferChars);
}

std::wstring GetPrivateProfileString(const std::wstring& section, const std::wstring& key,
                                     const std::wstring& defaultValue, const std::string& iniPath,
                                     std::size_t bufferChars) {
  return IniFile(iniPath).GetString(section, key, defaultValue, bufferChars);
}

}  // namespace qm
