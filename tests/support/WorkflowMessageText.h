// The text a workflow's window message carries, for windows that record them.
#pragma once
#include "device/Messages.h"

#include <string>

// For the text-carrying messages (UM_LOG_TEXT, UM_TOOL_OUTPUT, UM_STATUS_TEXT): copies
// the text and frees the buffer. Other messages (and a null text) give "". Fits
// qm::RecordingWindow's TakeText.
inline std::string WorkflowMessageText(UINT message, WPARAM wParam, LPARAM /*lParam*/) {
  if (message != UM_LOG_TEXT && message != UM_TOOL_OUTPUT && message != UM_STATUS_TEXT) return "";
  char* text = reinterpret_cast<char*>(wParam);
  if (!text) return "";
  std::string copy = text;
  delete[] text;
  return copy;
}
