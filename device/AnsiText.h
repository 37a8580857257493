// Text conversions of the workflows; the "ANSI" code page is UTF-8. Each stops at the
// first NUL.
#pragma once
#include <string>

std::string WideToAnsi(const std::wstring& text);
std::wstring AnsiToWide(const std::string& text);  // invalid bytes become U+FFFD
