/*
 * Holds the Reporter parts that both forms share and the window form's delivery to its window.
 * Send fans a text out by its channel bits to the virtual Status and Output and to the shared Log,
 * Print and Box. The window form copies each text into a message buffer that the receiving window
 * owns. The console form asks without an owner window and passes the stop note on.
 */
#include "device/Reporter.h"

#include "device/ComThreadProcess.h"
#include "device/LogFile.h"
#include "device/Messages.h"
#include "device/WholePackageLog.h"
#include "platform/core/Dialogs.h"
#include "platform/core/StopSignals.h"
#include "platform/core/Text.h"
#include "platform/core/Window.h"

#include <atomic>
#include <cstdio>

std::string LogWholePk(const std::string& line) {
  std::string text = line;
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  // The line goes through "%s", so a '%' in it is written as text and not read as a format.
  return WriteWholePkLog("%s", text.c_str());
}

void Reporter::Log(const std::string& line) const {
  // Whether the loss of each log was told since its last line that got through.
  static std::atomic<bool> lossTold[2];
  std::string failure;
  if (m_log == LogTarget::WholePackage) failure = LogWholePk(line);
  else if (m_log == LogTarget::Fota) failure = CLogFile::Log(CLogFile::LEVEL_INFO, line);
  else return;
  // Index 0 is the whole-package log and 1 the FOTA log. The flags are static, so every reporter
  // in the program shares them.
  std::atomic<bool>& told = lossTold[m_log == LogTarget::Fota ? 1 : 0];
  if (failure.empty()) {
    told = false;
  } else if (!told.exchange(true)) {
    const std::string text = "[Warn]---->: cannot write the log " + failure + "; the run goes on without it";
    if (Console()) Print(text + " \n");
    else Output(text);
  }
}

void Reporter::Print(const std::string& text) const {
  std::fputs(text.c_str(), stdout);
  std::fflush(stdout);
}

void Reporter::Box(const std::string& text) const { MessageBox(nullptr, qm::Utf8ToWide(text), L"", MB_OK); }

// The channels are independent bits handled in this order; for example, TO_STATUS|TO_LOG (3)
// updates the status line, then writes the log.
void Reporter::Send(const std::string& text, unsigned channels, const std::string& printed) const {
  if (channels & TO_STATUS) Status(text);
  if (channels & TO_LOG) Log(text);
  if (channels & TO_OUTPUT) Output(text);
  if (channels & TO_PRINT) Print(printed);
  if (channels & TO_BOX) Box(text);
}

void WindowReporter::Deliver(UINT message, const std::string& text, LPARAM lParam) const {
  char* copy = NewMessageText(text);  // the window takes it
  // When the window is gone, or a post fails, nobody takes the copy, so it is freed here; a sent
  // or posted copy belongs to the window.
  if (m_delivery == Delivery::Sent && qm::IsWindow(m_hwnd)) {
    SendMessage(m_hwnd, message, reinterpret_cast<WPARAM>(copy), lParam);
  } else if (m_delivery == Delivery::Sent || !PostMessage(m_hwnd, message, reinterpret_cast<WPARAM>(copy), lParam)) {
    delete[] copy;
  }
}

void WindowReporter::Status(const std::string& text) const { Deliver(UM_STATUS_TEXT, text, 0); }

void WindowReporter::Output(const std::string& text, bool lineEnd) const {
  Deliver(UM_TOOL_OUTPUT, text, lineEnd ? 0 : LOG_TEXT_NO_NEWLINE);
}

// The percent travels in wParam, so there is no copy to free.
void WindowReporter::Progress(int percent) const { PostMessage(m_hwnd, UM_PROGRESS, static_cast<WPARAM>(percent), 0); }

void WindowReporter::ExchangeText(const std::string& text) const {
  if (LogsTo() == LogTarget::Fota) Deliver(UM_LOG_TEXT, text, 0);
}

void WindowReporter::Result(UINT message, WPARAM wParam, LPARAM lParam) const {
  PostMessage(m_hwnd, message, wParam, lParam);
}

void WindowReporter::ToolStarted(const void* process) const {
  if (m_hwnd) SendMessage(m_hwnd, UM_CHILD_STARTED, reinterpret_cast<WPARAM>(process), 0);
}

void WindowReporter::ToolEnded(const void* process) const {
  if (m_hwnd) SendMessage(m_hwnd, UM_CHILD_ENDED, reinterpret_cast<WPARAM>(process), 0);
}

int WindowReporter::Ask(const std::wstring& text, const std::wstring& caption, UINT type) const {
  return MessageBox(m_hwnd, text, caption, type);
}

int ConsoleReporter::Ask(const std::wstring& text, const std::wstring& caption, UINT type) const {
  // No owner window: the box stands alone in a console run.
  return MessageBox(nullptr, text, caption, type);
}

void ConsoleReporter::AtStake(const std::string& note) const { qm::SetStopNote(note); }
