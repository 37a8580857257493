#include "device/ReplyWait.h"

#include "device/ComThreadProcess.h"
#include "platform/core/Clock.h"
#include "platform/core/Threads.h"

#include <cstring>

namespace {
// Message numbers the wait takes (and drops unless they are the kit's).
constexpr UINT WAIT_MESSAGE_RANGE_LAST = 111111;

// Frees the chunk's record and hands over the chunk and its byte count.
char* TakeChunk(const MSG& msg, DWORD* byteCount) {
  auto* info = reinterpret_cast<CommRxInfo*>(msg.lParam);
  *byteCount = info ? info->byteCount : 0;
  delete info;
  return reinterpret_cast<char*>(msg.wParam);
}

// The most one read of a port held directly takes; a larger backlog takes more reads.
constexpr std::size_t DIRECT_CHUNK_BYTES = 4096;

// The same wait for the thread that holds the port in direct use: it reads the port
// itself instead of taking chunks from its queue.
WaitEnd WaitForDirectChunks(CSerialPort* port, DWORD limitMs,
                            const std::function<bool(const char* chunk, DWORD byteCount)>& onChunk,
                            DWORD* spentMs) {
  qm::WaitDeadline wait(limitMs);
  WaitEnd end = WaitEnd::TimeOver;
  char chunk[DIRECT_CHUNK_BYTES + 1];
  for (;;) {
    const int n = port->ReadDirect(chunk, DIRECT_CHUNK_BYTES, wait.RemainingMs() + 1);
    if (n < 0) {
      port->ClosePort();
      end = WaitEnd::PortError;
      break;
    }
    if (n > 0) {
      chunk[n] = '\0';
      if (onChunk(chunk, static_cast<DWORD>(n))) {
        end = WaitEnd::Judged;
        break;
      }
    }
    if (wait.Expired()) break;
  }
  if (spentMs) *spentMs = wait.SpentMs();
  return end;
}

}  // namespace

WaitEnd WaitForChunks(CSerialPort* port, DWORD limitMs,
                      const std::function<bool(const char* chunk, DWORD byteCount)>& onChunk,
                      DWORD* spentMs) {
  if (port && port->HeldDirectly()) return WaitForDirectChunks(port, limitMs, onChunk, spentMs);
  qm::WaitDeadline wait(limitMs);
  WaitEnd end = WaitEnd::TimeOver;
  for (;;) {
    MSG msg;
    const bool took = PeekMessage(&msg, nullptr, 0, WAIT_MESSAGE_RANGE_LAST, PM_REMOVE);
    if (took && msg.message == WM_COMM_RXTEXT) {
      DWORD count = 0;
      char* chunk = TakeChunk(msg, &count);
      const bool judged = chunk && onChunk(chunk, count);
      delete[] chunk;
      if (judged) {
        end = WaitEnd::Judged;
        break;
      }
    } else if (took && msg.message == WM_COMM_ERR_DETECTED) {
      if (port) port->ClosePort();
      end = WaitEnd::PortError;
      break;
    }
    if (wait.Expired()) break;
    if (!took) WaitMessageFor(wait.RemainingMs() + 1);
  }
  if (spentMs) *spentMs = wait.SpentMs();
  return end;
}

namespace {

void Count(const char* chunk, DWORD count, DroppedChunks* dropped) {
  dropped->byteCount += count;
  if (chunk && dropped->text.size() < DROPPED_TEXT_KEEP_BYTES)
    dropped->text.append(chunk, strnlen(chunk, DROPPED_TEXT_KEEP_BYTES - dropped->text.size()));
}

// What the device holds already, for the holder of a port in direct use. It ends at a
// read that did not fill a chunk, so a port that keeps talking cannot hold it. A read
// error goes on the queue for the wait that follows, as the port's thread would post it.
void DropDirectBacklog(CSerialPort* port, DroppedChunks* dropped) {
  char chunk[DIRECT_CHUNK_BYTES + 1];
  int n;
  do {
    n = port->ReadDirect(chunk, DIRECT_CHUNK_BYTES, 0);
    if (n < 0) {
      PostThreadMessage(GetCurrentThreadId(), WM_COMM_ERR_DETECTED, COMM_ERR_READ, 0);
      return;
    }
    chunk[n] = '\0';
    Count(chunk, static_cast<DWORD>(n), dropped);
  } while (n == static_cast<int>(DIRECT_CHUNK_BYTES));
}

}  // namespace

DroppedChunks DropQueuedChunks(CSerialPort* port) {
  DroppedChunks dropped;
  MSG msg;
  while (PeekMessage(&msg, nullptr, WM_COMM_RXTEXT, WM_COMM_RXTEXT, PM_REMOVE)) {
    DWORD count = 0;
    char* chunk = TakeChunk(msg, &count);
    Count(chunk, count, &dropped);
    delete[] chunk;
  }
  if (port && port->HeldDirectly()) DropDirectBacklog(port, &dropped);
  return dropped;
}
