/*
 * Checks the INI reader that answers like the Windows private-profile call. Sections and keys
 * match without case, values are trimmed and unquoted, and the default comes back for anything
 * absent, malformed or unreadable. An IniFile object reads its file once and answers every later
 * lookup from that reading.
 */
#include "platform/core/IniFile.h"
#include "platform/core/Paths.h"

#include "tests/support/TempDir.h"
#include "tests/support/Files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

namespace {
using qmtest::MakeTempDir;

std::string WriteIni(const std::string& content) {
  // Each call makes a new temporary folder, so every file is fresh.
  std::string path = MakeTempDir() + "ATSettings.ini";
  qmtest::WriteFile(path, content);
  return path;
}
}  // namespace

// Only the first occurrence counts: the first Dup wins, and the repeated [PROJECT_TYPE] is
// ignored, so Later is not found. Spaces around keys, values and section names are stripped, one
// matching pair of quotes is removed, and a lone quote stays.
TEST(IniFile, ReadsLikeThePrivateProfileReader) {
  const std::string path = WriteIni(
      "; comment line\r\n"
      "[PROJECT_TYPE]\r\n"
      "MODULE = ZX25 \r\n"
      "Empty=\r\n"
      "Quoted=\"  spaced  \"\r\n"
      "Single='x'\r\n"
      "HalfQuote=\"abc\r\n"
      "NoEquals\r\n"
      "Dup=first\r\n"
      "Dup=second\r\n"
      "  [ mark_type ]  \n"
      "cgmm=AT+CGMM\n"
      "Eq=a=b\n"
      "[PROJECT_TYPE]\n"
      "Later=hidden\n");
  struct Case { const wchar_t* section; const wchar_t* key; const wchar_t* expected; };
  const Case cases[] = {
      {L"PROJECT_TYPE", L"MODULE", L"ZX25"},
      {L"project_type", L"module", L"ZX25"},
      {L"PROJECT_TYPE", L"Empty", L""},
      {L"PROJECT_TYPE", L"Quoted", L"  spaced  "},
      {L"PROJECT_TYPE", L"Single", L"x"},
      {L"PROJECT_TYPE", L"HalfQuote", L"\"abc"},
      {L"PROJECT_TYPE", L"NoEquals", L"dflt"},
      {L"PROJECT_TYPE", L"Dup", L"first"},
      {L"MARK_TYPE", L"CGMM", L"AT+CGMM"},
      {L"MARK_TYPE", L"Eq", L"a=b"},
      {L"MARK_TYPE", L"MODULE", L"dflt"},
      {L"PROJECT_TYPE", L"Later", L"dflt"},
      {L"MISSING", L"MODULE", L"dflt"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(qm::GetPrivateProfileString(c.section, c.key, L"dflt", path), c.expected)
        << qm::BaseName(path) << " " << c.key;
}

// Values are cut to the buffer size minus one: 1023 with the default buffer, 2 with a buffer of 3.
// A default that is too long is cut the same way.
TEST(IniFile, CutsValuesToBufferMinusOne) {
  const std::string path = WriteIni("[S]\nK=" + std::string(1500, 'v') + "\nShort=abc\n");
  EXPECT_EQ(qm::GetPrivateProfileString(L"S", L"K", L"", path), std::wstring(1023, L'v'));
  EXPECT_EQ(qm::GetPrivateProfileString(L"S", L"Short", L"", path, 3), L"ab");
  EXPECT_EQ(qm::GetPrivateProfileString(L"S", L"None", std::wstring(2000, L'd'), path), std::wstring(1023, L'd'));
}

// A line that cannot be parsed is skipped rather than ending the read. A good key is still found
// among binary bytes, after an unclosed section header, or after a 100 kB line.
TEST(IniFile, BadFilesGiveDefaultsOrWhatTheyHold) {
  std::string binary;
  // 4096 bytes of a varied pattern, written around a good section in the second case.
  for (int i = 0; i < 4096; ++i) binary += static_cast<char>((i * 7919) & 0xFF);
  struct Case { const char* name; std::string content; std::wstring expected; };
  const Case cases[] = {
      {"binary bytes", binary, L"dflt"},
      {"binary bytes around a good key", binary + "\n[S]\nK=v\n" + binary, L"v"},
      {"lines without equals", "[S]\nK\nnothing here\n", L"dflt"},
      {"section never closed", "[S\nK=v\n", L"dflt"},
      {"section never closed after a good one", "[S]\n[T\nK=v\n", L"v"},
      {"100 kB line", "[S]\n" + std::string(100 * 1024, 'x') + "\nK=v\n", L"v"},
      {"100 kB value", "[S]\nK=" + std::string(100 * 1024, 'y'), std::wstring(1023, L'y')},
      {"NUL inside a value", std::string("[S]\nK=ab\0cd\n", 12), L"ab"},
      {"invalid UTF-8 value", "[S]\nK=\xA3\xA1\n", L"\uFFFD\uFFFD"},
      {"BOM first", "\xEF\xBB\xBF[S]\nK=v\n", L"v"},
      {"empty file", "", L"dflt"},
  };
  // A NUL ends a value, bytes that are not UTF-8 become U+FFFD, and a leading BOM is ignored.
  for (const Case& c : cases) {
    const std::string path = WriteIni(c.content);
    EXPECT_EQ(qm::GetPrivateProfileString(L"S", L"K", L"dflt", path), c.expected) << c.name;
  }
  EXPECT_EQ(qm::GetPrivateProfileString(L"S", L"K", L"dflt", "/nonexistent/ATSettings.ini"), L"dflt");
  // A missing file and a folder both give the default, without an error.
  EXPECT_EQ(qm::GetPrivateProfileString(L"S", L"K", L"dflt", "/tmp"), L"dflt");  // a folder
}

TEST(IniFile, AnswersEveryKeyFromTheOneReading) {
  const std::string path = WriteIni("[S]\nK=v\n[T]\nK=w\n");
  // The object keeps what it read when it was built. Later writes and the file's removal do not
  // reach its answers.
  const qm::IniFile file(path);
  // Changed and then gone after the reading: the answers stay those of the reading.
  qmtest::WriteFile(path, "[S]\nK=changed\n");
  std::filesystem::remove(path);
  EXPECT_EQ(file.GetString(L"s", L"k", L"dflt"), L"v");
  EXPECT_EQ(file.GetString(L"T", L"K", L"dflt"), L"w");
  // Spaces at the end of the default are trimmed in the answer as well.
  EXPECT_EQ(file.GetString(L"T", L"None", L"dflt  "), L"dflt");
  EXPECT_EQ(qm::IniFile(path).GetString(L"S", L"K", L"dflt"), L"dflt");
}
