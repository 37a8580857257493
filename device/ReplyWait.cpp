#include "device/ReplyWait.h"

#include "device/ComThreadProcess.h"
#include "platform/core/Clock.h"
#include "platform/core/Threads.h"

namespace {
// Message numbers the wait takes (and drops unless they are the kit's).
constexpr UINT WAIT_MESSAGE_RANGE_LAST = 111111;
}  // namespace

WaitEnd WaitForChunks(CSerialPort* port, DWORD limitMs,
                      const std::function<bool(const char* chunk, DWORD byteCount)>& onChunk,
                      DWORD* spentMs) {
  DWORD start = GetTickCount();
  const DWORD firstStart = start;
  WaitEnd end = WaitEnd::TimeOver;
  for (;;) {
    MSG msg;
    bool judged = false, failed = false;
    while (PeekMessage(&msg, nullptr, 0, WAIT_MESSAGE_RANGE_LAST, PM_REMOVE)) {
      if (msg.message == WM_COMM_RXTEXT) {
        auto* info = reinterpret_cast<CommRxInfo*>(msg.lParam);
        const DWORD count = info ? info->byteCount : 0;
        delete info;
        char* chunk = reinterpret_cast<char*>(msg.wParam);
        judged = chunk && onChunk(chunk, count);
        delete[] chunk;
      } else if (msg.message == WM_COMM_ERR_DETECTED) {
        failed = true;
      }
      if (judged || failed) break;
    }
    if (failed) {
      if (port) port->ClosePort();
      end = WaitEnd::PortError;
      break;
    }
    if (judged) {
      end = WaitEnd::Judged;
      break;
    }
    if (IsTimeout(limitMs, &start)) break;
    const DWORD now = GetTickCount();
    const DWORD elapsed = now - start;
    WaitMessageFor(elapsed >= limitMs ? 1 : limitMs - elapsed + 1);
  }
  if (spentMs) *spentMs = GetTickCount() - firstStart;
  return end;
}
