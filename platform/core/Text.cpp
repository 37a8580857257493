/*
 * Converts between wide strings and UTF-8, and offers ASCII-only case mapping, a clamped
 * leading-integer reader and a printf that cuts its output to a byte limit. Each wide character is
 * encoded as one whole code point. UTF-8 is decoded one sequence at a time, and anything malformed
 * becomes U+FFFD. Both conversions stop at the first NUL.
 */
#include "platform/core/Text.h"

#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cwctype>
#include <string_view>
#include <vector>

namespace qm {
namespace {

constexpr char32_t REPLACEMENT_CHAR = 0xFFFD;

void AppendUtf8(std::string& out, char32_t cp) {
  // Values above U+10FFFF and surrogate halves have no UTF-8 form, so they become U+FFFD. For
  // example, U+20AC falls in the three-byte branch and gives E2 82 AC.
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = REPLACEMENT_CHAR;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Decodes one UTF-8 sequence at text[i]; advances i. Bad sequences give U+FFFD and
// consume one byte, so the next byte is looked at afresh.
char32_t DecodeOne(const std::string& text, std::size_t& i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  unsigned char lead = byte(i);
  if (lead < 0x80) { ++i; return lead; }
  int extra;
  char32_t cp;
  char32_t minimum;
  if ((lead & 0xE0) == 0xC0) { extra = 1; cp = lead & 0x1F; minimum = 0x80; }
  else if ((lead & 0xF0) == 0xE0) { extra = 2; cp = lead & 0x0F; minimum = 0x800; }
  else if ((lead & 0xF8) == 0xF0) { extra = 3; cp = lead & 0x07; minimum = 0x10000; }
  else { ++i; return REPLACEMENT_CHAR; }
  // A sequence that would run past the end also gives U+FFFD. For example, a trailing "E2 82"
  // gives two U+FFFD, because the lone 82 then fails every lead test.
  if (i + extra >= text.size()) { ++i; return REPLACEMENT_CHAR; }
  for (int k = 1; k <= extra; ++k) {
    unsigned char c = byte(i + k);
    if ((c & 0xC0) != 0x80) { ++i; return REPLACEMENT_CHAR; }
    cp = (cp << 6) | (c & 0x3F);
  }
  // The minimum rejects overlong forms. For example, C0 80 decodes to 0, which is below 0x80, so
  // it gives U+FFFD and then a second one for the 80.
  if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) { ++i; return REPLACEMENT_CHAR; }
  i += extra + 1;
  return cp;
}

}  // namespace

std::string WideToUtf8(const std::wstring& text) {
  std::string out;
  out.reserve(text.size());
  for (wchar_t c : text) {
    if (c == L'\0') break;
    AppendUtf8(out, static_cast<char32_t>(c));
  }
  return out;
}

std::wstring Utf8ToWide(const std::string& text) {
  std::size_t end = text.find('\0');
  std::string_view view(text.data(), end == std::string::npos ? text.size() : end);
  // Decoding works on a copy cut at the NUL, so DecodeOne's end check never looks past it.
  std::string bounded(view);
  std::wstring out;
  out.reserve(bounded.size());
  std::size_t i = 0;
  while (i < bounded.size()) out += static_cast<wchar_t>(DecodeOne(bounded, i));
  return out;
}

std::string ToUpperAscii(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

std::wstring ToUpperAscii(std::wstring text) {
  for (wchar_t& c : text)
    if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
  return text;
}

std::string ToLowerAscii(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

std::string FormatCut(std::size_t maxBytes, const char* format, ...) {
  // One byte more than maxBytes leaves room for vsnprintf's terminator, so at most maxBytes
  // characters survive. If vsnprintf fails, the zeroed buffer gives "".
  std::vector<char> buffer(maxBytes + 1, '\0');
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer.data(), buffer.size(), format, args);
  va_end(args);
  return std::string(buffer.data());
}

int LeadingNumber(const std::wstring& text, std::size_t* used) {
  std::size_t i = 0;
  while (i < text.size() && std::iswspace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == L'+' || text[i] == L'-')) {
    negative = text[i] == L'-';
    ++i;
  }
  const std::size_t digits = i;
  // Clamping after each digit keeps the long long from overflowing on long input. For example,
  // "-99999999999" stops at 2147483648 and returns INT_MIN.
  const long long limit = negative ? -static_cast<long long>(INT_MIN) : INT_MAX;
  long long value = 0;
  for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i) {
    value = value * 10 + (text[i] - L'0');
    if (value > limit) value = limit;
  }
  // For example, "  +42x" gives 42 with used 5. "  -" gives 0 with used 0, even though white space
  // and a sign were passed.
  if (used) *used = i > digits ? i : 0;
  return static_cast<int>(negative ? -value : value);
}

}  // namespace qm
