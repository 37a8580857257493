// Text conversions. Wide text is std::wstring; the narrow "ANSI" code page is UTF-8 here.
#pragma once
#include <cstddef>
#include <string>

namespace qm {
std::string WideToUtf8(const std::wstring& text);   // stops at the first NUL
std::wstring Utf8ToWide(const std::string& text);   // stops at the first NUL; bad bytes become U+FFFD
std::string ToUpperAscii(std::string text);
std::wstring ToUpperAscii(std::wstring text);
std::string ToLowerAscii(std::string text);
// The decimal number at the start of the text after leading white space, 0 when there is
// none, as the C runtime reads it (_wtoi): a sign, then digits; a number out of int's
// range gives the end of the range on its side. `used`, when given, receives how many
// characters the number took (0 when the text does not begin with one), as wcstol's end.
int LeadingNumber(const std::wstring& text, std::size_t* used = nullptr);
// printf into a std::string, cut to at most `maxBytes` bytes of text.
std::string FormatCut(std::size_t maxBytes, const char* format, ...) __attribute__((format(printf, 2, 3)));
}  // namespace qm
