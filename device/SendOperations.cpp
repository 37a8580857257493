// The AT send operations and the timed exchange. Every operation judges the text
// received since its command was written, all chunks together: a reply split over
// several reads ("O" then "K\r\n") is a reply all the same. Text still queued when a
// command is written came before it (a late reply to an earlier command): it is
// dropped, and logged, before the write.
#include "device/ComThreadProcess.h"

#include "device/LogFile.h"
#include "device/Reporter.h"
#include "device/ReplyWait.h"
#include "device/WholePackageLog.h"
#include "platform/core/Text.h"
#include "platform/core/Window.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// What is kept of a reply that never matches: enough for any expected text.
constexpr std::size_t RECEIVED_KEEP_BYTES = 64 * 1024;

std::string DroppedLine(const char* operation, const DroppedChunks& dropped) {
  return std::string(operation) + "(): dropped before the command: recv bytes = [" +
         std::to_string(dropped.byteCount) + "], recv str = [" + dropped.text + "]";
}

// Drops what came before the command, then writes and frees the command; null writes
// nothing (and drops nothing: a bare wait takes what is there).
void WriteCommand(const char* operation, CSerialPort* port, char* command, int length) {
  std::unique_ptr<char[]> owned(command);
  if (!command || length <= 0 || !port) return;
  const DroppedChunks dropped = DropQueuedChunks(port);
  if (dropped.byteCount > 0) CLogFile::Log(CLogFile::LEVEL_INFO, DroppedLine(operation, dropped));
  port->WriteToPort(command, length);
}

// The command up to its first NUL, upper-cased ("" for null).
std::string UpperCommand(const char* command, int length) {
  if (!command || length <= 0) return "";
  return qm::ToUpperAscii(std::string(command, strnlen(command, static_cast<std::size_t>(length))));
}

// A command's result line: to the run's exchange view and to standard output.
void ReportResultLine(const Reporter& report, const std::string& line) {
  report.ExchangeText(line);
  report.Print("[INFO]: -----> " + line);
}

// Gathers the received bytes (NULs included) and tells whether they hold a text. Asked
// after every chunk, it looks only where that chunk can have completed a match, so a
// long reply costs its length.
class Received {
public:
  void Add(const char* chunk, DWORD count) {
    if (m_text.size() > 2 * RECEIVED_KEEP_BYTES) m_text.erase(0, m_text.size() - RECEIVED_KEEP_BYTES);
    m_chunkStart = m_text.size();
    m_text.append(chunk, count);
  }
  bool Holds(const char* text) const { return m_text.find(text, SearchFrom(text)) != std::string::npos; }
  bool HoldsUpper(const char* text) const {
    return qm::ToUpperAscii(m_text.substr(SearchFrom(text))).find(text) != std::string::npos;
  }
  // The text as a window line: up to the first NUL.
  std::string Line() const { return std::string(m_text.c_str()); }

private:
  // A match ending in the last chunk starts at most strlen(text) - 1 bytes before it.
  std::size_t SearchFrom(const char* text) const {
    const std::size_t reach = std::max<std::size_t>(std::strlen(text), 1) - 1;
    return m_chunkStart > reach ? m_chunkStart - reach : 0;
  }
  std::string m_text;
  std::size_t m_chunkStart = 0;
};

// Waits for `expected` (and, when errorEnds, for an "ERROR" reply: 2). 1 / 2 / -1.
int WaitForText(CSerialPort* port, DWORD limitMs, const char* expected, bool errorEnds, Received* received) {
  int result = -1;
  WaitForChunks(port, limitMs, [&](const char* chunk, DWORD count) {
    received->Add(chunk, count);
    if (received->Holds(expected)) {
      result = 1;
      return true;
    }
    if (errorEnds && received->HoldsUpper("ERROR")) {
      result = 2;
      return true;
    }
    return false;
  });
  return result;
}

}  // namespace

int ComThread_Process::SendExpect(const Reporter& report, CSerialPort* port, DWORD limitMs, char* command, int length,
                                  const char* expected) {
  WriteCommand("SendExpect", port, command, length);
  if (!expected) return 1;
  Received received;
  const int result = WaitForText(port, limitMs, expected, false, &received);
  if (result == 1) report.ExchangeText(received.Line());
  return result;
}

int ComThread_Process::SendPackage(const Reporter& report, CSerialPort* port, char* command, int length,
                                   int packetIndex) {
  WriteCommand("SendPackage", port, command, length);
  Received received;
  if (WaitForText(port, SEND_PACKAGE_LIMIT_MS, "OK", false, &received) != 1) return -1;
  char line[64];
  std::snprintf(line, sizeof line, "Send pkg:%d success!\n", packetIndex);
  ReportResultLine(report, line);
  return 1;
}

int ComThread_Process::SendExpectPrompt(const Reporter& report, CSerialPort* port, DWORD limitMs, char* command,
                                        int length, const char* expected) {
  const std::string upperCommand = UpperCommand(command, length);
  WriteCommand("SendExpectPrompt", port, command, length);
  if (!expected) return 1;
  Received received;
  const int result = WaitForText(port, limitMs, expected, true, &received);
  std::string line;
  if (result == 1)
    line = upperCommand + (std::strchr(expected, '>') ? qm::ToUpperAscii(std::string(expected)) + "\n" : "OK\n");
  else if (result == 2)
    line = upperCommand + "ERROR\n";
  else
    return -1;
  ReportResultLine(report, line);
  return result;
}

int ComThread_Process::SendExpectLine(const Reporter& report, CSerialPort* port, char* command, int length) {
  const std::string upperCommand = UpperCommand(command, length);
  WriteCommand("SendExpectLine", port, command, length);
  Received received;
  const int result = WaitForText(port, SEND_LINE_LIMIT_MS, "\r\n", true, &received);
  if (result == -1) return -1;
  const std::string line = upperCommand + (result == 1 ? "OK\n" : "ERROR\n");
  ReportResultLine(report, line);
  return result;
}

bool ComThread_Process::SendData(CSerialPort::DirectUse& direct, CSerialPort* port, const char* data,
                                 std::size_t size, DWORD limitMs) {
  const DroppedChunks dropped = DropQueuedChunks(port);
  if (dropped.byteCount > 0) CLogFile::Log(CLogFile::LEVEL_INFO, DroppedLine("SendData", dropped));
  return direct.Write(data, size, limitMs);
}

// ---- the timed exchange, written once for both front ends ----

namespace {

// The writers cut a line long before the end of a long reply, so no more of the reply
// than they keep is formatted: each chunk then costs its own length, not the reply's.
constexpr std::size_t LOGGED_REPLY_MAX_BYTES = std::max(CLogFile::LINE_TEXT_MAX_BYTES, WHOLE_PK_LINE_MAX_BYTES);

// The exchange's log lines go into the reporter's log, its chunks to its exchange view.
void RecvAWhile(const Reporter& report, CSerialPort* port, DWORD limitMs, const std::string& command,
                std::string* reply) {
  if (port && !command.empty()) {
    const DroppedChunks dropped = DropQueuedChunks(port);
    if (dropped.byteCount > 0) report.Log(DroppedLine("Send_Recv_A_While", dropped));
    port->WriteToPort(command.c_str(), static_cast<int>(std::strlen(command.c_str())));
  }
  std::string gathered;
  DWORD spent = 0;
  const WaitEnd end = WaitForChunks(port, limitMs, [&](const char* chunk, DWORD count) {
    gathered.append(chunk);  // up to the chunk's first NUL
    report.ExchangeText(chunk);
    if (report.LogsTo() != LogTarget::None) {
      report.Log("Send_Recv_A_While(): recv bytes = [" + std::to_string(count) + "]");
      report.Log("Send_Recv_A_While(): recv str = [" + gathered.substr(0, LOGGED_REPLY_MAX_BYTES) + "]");
    }
    return false;  // the whole window, whatever arrives
  }, &spent);
  if (end == WaitEnd::PortError) {
    report.Log("Send_Recv_A_While(): WM_COMM_ERR_DETECTED");
  } else {
    report.Log("Send_Recv_A_While(): time over , nRecvLimit_ms = [" + std::to_string(limitMs) +
               "]ms, spend time = [" + std::to_string(spent) + "]ms");
  }
  if (reply) *reply = gathered;
}

}  // namespace

void ComThread_Process::Send_Recv_A_While(const Reporter& report, CSerialPort* port, DWORD limitMs,
                                          const std::string& command, std::string* reply) {
  RecvAWhile(report, port, limitMs, command, reply);
}
