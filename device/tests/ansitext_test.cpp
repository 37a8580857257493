/*
 * Checks that WideToAnsi and AnsiToWide use UTF-8 both ways, that each invalid byte becomes
 * U+FFFD, and that an embedded NUL ends the text.
 */
#include "device/AnsiText.h"

#include <gtest/gtest.h>

TEST(Conversions, Utf8IsTheAnsiCodePage) {
  EXPECT_EQ(WideToAnsi(L"Gr\u00FC\u00DFe"), "Gr\xC3\xBC\xC3\x9F" "e");
  EXPECT_EQ(AnsiToWide("Gr\xC3\xBC\xC3\x9F" "e"), L"Gr\u00FC\u00DFe");
  EXPECT_EQ(WideToAnsi(L"\u4E2D"), "\xE4\xB8\xAD");
  EXPECT_EQ(AnsiToWide("fail\xA3\xA1"), L"fail\uFFFD\uFFFD");
  EXPECT_EQ(WideToAnsi(std::wstring(L"a\0b", 3)), "a");
}
