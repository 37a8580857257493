// The wait for a reply on the calling thread's queue, shared by the send operations
// and the timed exchanges.
#pragma once
#include "platform/core/Types.h"
#include <functional>
#include <string>

class CSerialPort;

enum class WaitEnd { Judged, TimeOver, PortError };

// Takes the serial kit's messages from the calling thread's queue, one at a time, until
// `onChunk` returns true, the limit passes (on the program's clock; a wrapped tick
// count restarts the window), or a read error arrives (the port is then closed). The
// clock is read after every message, so a port that keeps talking cannot hold the wait
// beyond its limit by more than one chunk. Blocks on the queue between messages.
// `onChunk` gets each chunk with its byte count; other messages are dropped. *spentMs
// receives the time the wait took. When the calling thread holds the port in direct use
// (CSerialPort::DirectUse), it reads the port itself instead, under the same rules.
WaitEnd WaitForChunks(CSerialPort* port, DWORD limitMs,
                      const std::function<bool(const char* chunk, DWORD byteCount)>& onChunk,
                      DWORD* spentMs = nullptr);

// What lay in the queue before a command was written.
struct DroppedChunks {
  DWORD byteCount = 0;
  std::string text;  // the first DROPPED_TEXT_KEEP_BYTES, each chunk up to its first NUL
};
constexpr std::size_t DROPPED_TEXT_KEEP_BYTES = 4096;

// Takes every chunk already in the calling thread's queue off it and frees it: text
// that arrived before a command was written (a late reply to an earlier one) is no
// answer to that command. Read errors and other messages stay in the queue. When the
// calling thread holds `port` in direct use, what the device has received so far is
// dropped too (a read error then goes on the queue).
DroppedChunks DropQueuedChunks(CSerialPort* port = nullptr);
