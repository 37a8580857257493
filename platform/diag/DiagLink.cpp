/*
 * Carries DIAG packets over one raw serial descriptor: Send drains stale input, resets the
 * decoder, sets a reply deadline and writes the framed packet, and ReceiveFrame then feeds read
 * bytes through the FrameDecoder until a packet with a good CRC arrives or that deadline passes.
 * Send must come before ReceiveFrame, since only Send sets the deadline. Open discards any earlier
 * descriptor, decoder state and queued packets.
 */
#include "platform/diag/DiagLink.h"
#include "platform/core/Clock.h"
#include "platform/serial/RawPort.h"
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <poll.h>
#include <unistd.h>

namespace qm::diag {

namespace {
// A steady clock keeps wall-clock changes from moving the reply deadline.
long long NowRealMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}
}  // namespace

DiagLink::~DiagLink() { Close(); }

bool DiagLink::Open(const std::string& devicePath) {
  Close();
  const int fd = qm::OpenRawPort(devicePath).fd;
  if (fd < 0) return false;
  m_fd = fd;
  m_decoder = FrameDecoder();
  m_pending.clear();
  return true;
}

void DiagLink::Close() {
  qm::CloseRawPort(m_fd);
  m_fd = -1;
}

bool DiagLink::Send(const Bytes& packet) {
  if (m_fd < 0) return false;
  // A late reply to an earlier request must not pass for the answer to this one.
  char scrap[512];
  while (::read(m_fd, scrap, sizeof scrap) > 0) {
  }
  // A fresh decoder also drops any partial frame left by the stale input.
  m_decoder = FrameDecoder();
  m_pending.clear();

  const Bytes frame = EncodeFrame(packet);
  // The deadline is the larger of the scaled limit and the real floor: a scaled limit of 300 ms
  // still gives 1000 ms.
  m_deadlineRealMs = NowRealMs() + std::max<long long>(qm::RealMsFor(REPLY_LIMIT_MS), REPLY_FLOOR_REAL_MS);
  std::size_t sent = 0;
  while (sent < frame.size()) {
    const ssize_t n = ::write(m_fd, frame.data() + sent, frame.size() - sent);
    if (n > 0) {
      sent += static_cast<std::size_t>(n);
      continue;
    }
    // EAGAIN and EINTR mean wait and retry; any other write error fails the send.
    if (n < 0 && errno != EAGAIN && errno != EINTR) return false;
    const long long left = m_deadlineRealMs - NowRealMs();
    if (left <= 0) return false;
    pollfd pfd{m_fd, POLLOUT, 0};
    ::poll(&pfd, 1, static_cast<int>(left));
  }
  return true;
}

std::optional<Bytes> DiagLink::ReceiveFrame() {
  while (m_fd >= 0) {
    if (!m_pending.empty()) {
      Bytes packet = std::move(m_pending.front());
      // Packets are handed out oldest first, in the order they were decoded.
      m_pending.erase(m_pending.begin());
      return packet;
    }
    const long long left = m_deadlineRealMs - NowRealMs();
    if (left <= 0) return std::nullopt;
    pollfd pfd{m_fd, POLLIN, 0};
    const int ready = ::poll(&pfd, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return std::nullopt;
    if (pfd.revents & (POLLERR | POLLNVAL)) return std::nullopt;
    std::uint8_t buffer[1024];
    const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
    if (n <= 0) return std::nullopt;  // the device went away
    for (Frame& frame : m_decoder.Feed(buffer, static_cast<std::size_t>(n))) {
      // Frames with a bad CRC, including ones too short to hold a CRC, are dropped.
      if (frame.crcOk) m_pending.push_back(std::move(frame.packet));
    }
  }
  return std::nullopt;
}

}  // namespace qm::diag
