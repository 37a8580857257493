/*
 * Checks qm's text helpers: UTF-8 and wide text converted both ways, with bad input turned into
 * U+FFFD and output ending at the first NUL; case changes that touch ASCII letters only; a printf
 * that keeps at most a given number of bytes; and LeadingNumber, which reads an int the way the C
 * runtime does and can say how many characters it used.
 */
#include "platform/core/Text.h"

#include <climits>
#include <gtest/gtest.h>

TEST(Text, Utf8RoundTripsWideText) {
  const std::wstring samples[] = {L"", L"AT+CGMR", L"Grüße", L"\u4E2D\u6587", L"\U0001F600 emoji"};
  for (const std::wstring& sample : samples) EXPECT_EQ(qm::Utf8ToWide(qm::WideToUtf8(sample)), sample);
  // U+00FC is the two bytes C3 BC in UTF-8.
  EXPECT_EQ(qm::WideToUtf8(L"\u00FC"), "\xC3\xBC");
}

TEST(Text, ConversionsStopAtFirstNul) {
  EXPECT_EQ(qm::WideToUtf8(std::wstring(L"ab\0cd", 5)), "ab");
  EXPECT_EQ(qm::Utf8ToWide(std::string("ab\0cd", 5)), L"ab");
}

TEST(Text, InvalidUtf8BecomesReplacementCharacters) {
  struct Case { const char* name; std::string bytes; std::wstring wide; };
  // Each bad byte becomes its own U+FFFD: the overlong C0 AF gives two, the encoded surrogate ED
  // A0 80 gives three.
  const Case cases[] = {
      {"full-width exclamation in code page 936", "OK\xA3\xA1", L"OK\uFFFD\uFFFD"},
      {"lone continuation byte", "\x80z", L"\uFFFDz"},
      {"truncated sequence at end", "a\xE4\xB8", L"a\uFFFD\uFFFD"},
      {"overlong encoding", "\xC0\xAF", L"\uFFFD\uFFFD"},
      {"encoded surrogate", "\xED\xA0\x80", L"\uFFFD\uFFFD\uFFFD"},
  };
  for (const Case& c : cases) EXPECT_EQ(qm::Utf8ToWide(c.bytes), c.wide) << c.name;
}

TEST(Text, WideOutOfRangeBecomesReplacement) {
  std::wstring bad(1, static_cast<wchar_t>(0xD800));
  // EF BF BD is U+FFFD in UTF-8, so a lone surrogate is not passed through.
  EXPECT_EQ(qm::WideToUtf8(bad), "\xEF\xBF\xBD");
}

TEST(Text, CaseChangesTouchAsciiOnly) {
  EXPECT_EQ(qm::ToUpperAscii(std::string("at+qsyscmd ü")), "AT+QSYSCMD ü");
  EXPECT_EQ(qm::ToUpperAscii(std::wstring(L"usb at port ü")), L"USB AT PORT ü");
  EXPECT_EQ(qm::ToLowerAscii(std::string("AT+QSYSCMD")), "at+qsyscmd");
}

TEST(Text, FormatCutLimitsBytes) {
  EXPECT_EQ(qm::FormatCut(255, "%s-%d", "x", 7), "x-7");
  // The limit counts bytes kept: 5 keeps "abcde", and 0 keeps nothing.
  EXPECT_EQ(qm::FormatCut(5, "%s", "abcdefgh"), "abcde");
  EXPECT_EQ(qm::FormatCut(0, "%s", "abc"), "");
}

// Read as the C runtime reads it: settings values and console options alike.
TEST(Text, LeadingNumberReadsLikeTheCRuntime) {
  struct Case { const wchar_t* text; int value; };
  const Case cases[] = {
      {L"27", 27},
      {L"3abc", 3},
      {L" 3 ", 3},
      {L"\t\n 7", 7},
      {L"+5", 5},
      {L"", 0},
      {L"x1", 0},
      {L"COM3", 0},
      {L"-m 2", 0},
      {L"-1000000000", -1000000000},
      // Out of int's range the value clamps to the end of the range on its side.
      {L"2147483647", INT_MAX},
      {L"2147483648", INT_MAX},
      {L"99999999999999999999", INT_MAX},
      {L"-2147483647", -INT_MAX},
      {L"-2147483648", INT_MIN},
      {L"-2147483649", INT_MIN},
      {L"-99999999999999999999", INT_MIN},
  };
  for (const Case& c : cases) EXPECT_EQ(qm::LeadingNumber(c.text), c.value) << qm::WideToUtf8(c.text);
}

// Where the number ends, as wcstol's end pointer says: lists of numbers are read on from there.
TEST(Text, LeadingNumberTellsWhereTheNumberEnds) {
  struct Case { const wchar_t* text; std::size_t used; };
  const Case cases[] = {
      {L"4,1", 1}, {L" -12x", 4}, {L"4294967298,1", 10}, {L"", 0}, {L"x1", 0}, {L" -", 0}, {L"+", 0},
  };
  for (const Case& c : cases) {
    // Starts at 99, so a call that leaves the count untouched fails even where 0 is expected.
    std::size_t used = 99;
    qm::LeadingNumber(c.text, &used);
    EXPECT_EQ(used, c.used) << qm::WideToUtf8(c.text);
  }
}
