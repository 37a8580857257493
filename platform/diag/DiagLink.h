// One open Diagnostics port for the NV item library: raw serial line, DIAG packets out,
// HDLC frames in, each reply awaited with a time limit.
#pragma once
#include "platform/diag/DiagFrames.h"
#include <optional>
#include <string>

namespace qm::diag {

// How long a request waits for its reply, on the program's clock. A loaded host can
// hold the module's answer up beyond a sped-up limit, so at least REPLY_FLOOR_REAL_MS
// of real time is always granted.
constexpr unsigned REPLY_LIMIT_MS = 3000;
constexpr unsigned REPLY_FLOOR_REAL_MS = 1000;
// How long a connection waits for the port's device node to appear, and how often it looks.
constexpr unsigned NODE_SETTLE_MS = 2000;
constexpr unsigned NODE_RETRY_MS = 50;

class DiagLink {
public:
  DiagLink() = default;
  ~DiagLink();
  DiagLink(const DiagLink&) = delete;
  DiagLink& operator=(const DiagLink&) = delete;

  // Opens the device node raw (115200 8N1) for exclusive use.
  bool Open(const std::string& devicePath);
  void Close();
  bool IsOpen() const { return m_fd >= 0; }

  // Sends the packet in a frame, after dropping whatever is still unread, and waits for
  // the first well-formed frame for which `accept` holds. Nothing on time-out or error.
  template <typename Accept>
  std::optional<Bytes> Exchange(const Bytes& packet, Accept accept) {
    if (!Send(packet)) return std::nullopt;
    while (auto reply = ReceiveFrame()) {
      if (accept(*reply)) return reply;
    }
    return std::nullopt;
  }

private:
  bool Send(const Bytes& packet);
  // The next frame with a good CRC within the reply limit of the last Send.
  std::optional<Bytes> ReceiveFrame();

  int m_fd = -1;
  FrameDecoder m_decoder;
  std::vector<Bytes> m_pending;  // frames decoded but not handed out yet
  long long m_deadlineRealMs = 0;
};

}  // namespace qm::diag
