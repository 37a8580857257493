/*
 * Each conversion hands the whole string straight to the platform's UTF-8 converter.
 */
#include "device/AnsiText.h"

#include "platform/core/Text.h"

std::string WideToAnsi(const std::wstring& text) { return qm::WideToUtf8(text); }
std::wstring AnsiToWide(const std::string& text) { return qm::Utf8ToWide(text); }
