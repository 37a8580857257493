// The wait for a reply on the calling thread's queue, shared by the send operations
// and the timed exchanges.
#pragma once
#include "platform/core/Types.h"
#include <functional>
#include <string>

class CSerialPort;

enum class WaitEnd { Judged, TimeOver, PortError };

// Takes the serial kit's messages from the calling thread's queue until `onChunk`
// returns true, the limit passes (on the program's clock; a wrapped tick count
// restarts the window), or a read error arrives (the port is then closed). Blocks on
// the queue between messages. `onChunk` gets each chunk with its byte count; other
// messages are dropped. *spentMs receives the time the wait took.
WaitEnd WaitForChunks(CSerialPort* port, DWORD limitMs,
                      const std::function<bool(const char* chunk, DWORD byteCount)>& onChunk,
                      DWORD* spentMs = nullptr);
