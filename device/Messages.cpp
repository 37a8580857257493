/*
 * Allocates the NUL-terminated new[] texts that window messages carry, and frees a serial-kit
 * receive message's chunk and record, leaving every other message untouched.
 */
#include "device/Messages.h"

#include <cstring>

char* NewMessageText(const std::string& text) {
  const std::size_t length = std::strlen(text.c_str());  // up to the first NUL
  char* copy = new char[length + 1];
  std::memcpy(copy, text.c_str(), length);
  copy[length] = '\0';
  return copy;
}

void FreeCommMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_COMM_RXTEXT) return;
  delete[] reinterpret_cast<char*>(wParam);
  delete reinterpret_cast<CommRxInfo*>(lParam);
}
