// Direct use of an open port by one thread: the port's thread stands aside, and the
// holder reads and writes the device itself.
#include "platform/serial/SerialPort.h"

#include "platform/core/Clock.h"
#include "platform/serial/BoundedWrite.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace {

// Real milliseconds for poll() until a limit on the program's clock has passed.
int PollMsFor(const qm::Deadline& deadline) { return static_cast<int>(qm::RealMsFor(deadline.RemainingMs() + 1)); }

}  // namespace

CSerialPort::DirectUse::DirectUse(CSerialPort& port) : m_port(port) {
  std::unique_lock<std::mutex> lock(port.m_lock);
  if (port.m_fd < 0 || !port.m_threadRunning || port.m_directRequested || port.m_stop) return;
  port.m_directRequested = true;
  if (port.m_wakeFd >= 0) ::eventfd_write(port.m_wakeFd, 1);
  port.m_directChange.wait_for(lock, std::chrono::milliseconds(DIRECT_TAKEOVER_MS), [&port] {
    return port.m_threadStandsAside || !port.m_threadRunning || !port.m_directRequested;
  });
  if (!port.m_threadStandsAside || !port.m_directRequested) {
    // The thread ended or is still busy writing: the port goes on as usual.
    port.m_directRequested = false;
    port.m_directChange.notify_all();
    return;
  }
  port.m_holder = std::this_thread::get_id();
  port.m_directPending.clear();
  port.m_directPendingAt = 0;
  m_generation = port.m_generation;
}

CSerialPort::DirectUse::~DirectUse() {
  if (!Active()) return;
  std::lock_guard<std::mutex> lock(m_port.m_lock);
  if (m_port.m_generation != m_generation || !m_port.IsHolderLocked()) return;  // closed meanwhile
  if (m_port.m_directPendingAt < m_port.m_directPending.size())
    m_port.m_writeQueue.emplace_front(m_port.m_directPending.begin() + static_cast<std::ptrdiff_t>(m_port.m_directPendingAt),
                                      m_port.m_directPending.end());
  m_port.m_directPending.clear();
  m_port.m_directPendingAt = 0;
  m_port.m_directRequested = false;
  m_port.m_holder = {};
  m_port.m_directChange.notify_all();
}

bool CSerialPort::DirectUse::Write(const char* data, std::size_t size, DWORD limitMs) {
  int fd;
  {
    std::lock_guard<std::mutex> lock(m_port.m_lock);
    if (!Active() || m_port.m_generation != m_generation || !m_port.IsHolderLocked()) fd = -1;
    else fd = m_port.m_fd;
  }
  if (fd < 0) {
    m_port.WriteToPort(data, static_cast<int>(size));
    return true;
  }
  const qm::Deadline deadline(limitMs);
  const bool manualClock = qm::IsManualClock();
  for (;;) {
    if (!m_port.PushPending(fd)) break;
    if (m_port.m_directPending.empty() && size > 0) {
      // Nothing waits before these bytes: they go from the caller's buffer.
      const ssize_t n = manualClock ? ::write(fd, data, size) : WriteWaiting(fd, data, size, deadline);
      if (n < 0 && errno != EAGAIN && errno != EINTR) break;
      if (n > 0) {
        data += n;
        size -= static_cast<std::size_t>(n);
      }
    }
    if (m_port.m_directPending.empty() && size == 0) return true;
    if (manualClock) {
      qm::AdvanceClock(limitMs);
      break;
    }
    if (deadline.Expired()) break;
    pollfd out{fd, POLLOUT, 0};
    const int ready = ::poll(&out, 1, PollMsFor(deadline));
    if (ready < 0 && errno != EINTR) break;
    if (ready > 0 && (out.revents & (POLLHUP | POLLERR | POLLNVAL))) break;
  }
  m_port.m_directPending.insert(m_port.m_directPending.end(), data, data + size);
  return false;
}

ssize_t CSerialPort::DirectUse::WriteWaiting(int fd, const char* data, std::size_t size, const qm::Deadline& deadline) {
  if (!m_blockingWrite) m_blockingWrite = std::make_unique<qm::serial::BoundedWrite>();
  if (!m_blockingWrite->Ready()) return ::write(fd, data, size);
  return m_blockingWrite->Write(fd, data, size, qm::RealMsFor(deadline.RemainingMs() + 1));
}

bool CSerialPort::HeldDirectly() const {
  std::lock_guard<std::mutex> lock(m_lock);
  return IsHolderLocked();
}

bool CSerialPort::IsHolderLocked() const {
  return m_directRequested && m_threadStandsAside && m_holder == std::this_thread::get_id();
}

void CSerialPort::WriteDirect(int fd, const char* data, std::size_t size) {
  if (m_directPendingAt < m_directPending.size()) {
    // Behind what still waits, so the bytes keep their order.
    m_directPending.insert(m_directPending.end(), data, data + size);
    PushPending(fd);
    return;
  }
  ssize_t n;
  do {
    n = ::write(fd, data, size);
  } while (n < 0 && errno == EINTR);
  // What the device did not take (it is full, or failing, which the next read tells) waits.
  const std::size_t done = n > 0 ? static_cast<std::size_t>(n) : 0;
  m_directPending.assign(data + done, data + size);
  m_directPendingAt = 0;
}

bool CSerialPort::PushPending(int fd) {
  if (m_directPendingAt < m_directPending.size()) {
    // One write: a device that took part of it has no room for more until it reads on.
    ssize_t n;
    do {
      n = ::write(fd, m_directPending.data() + m_directPendingAt, m_directPending.size() - m_directPendingAt);
    } while (n < 0 && errno == EINTR);
    if (n < 0) return errno == EAGAIN;  // full: later
    m_directPendingAt += static_cast<std::size_t>(n);
  }
  if (m_directPendingAt == m_directPending.size()) {
    m_directPending.clear();
    m_directPendingAt = 0;
  }
  return true;
}

int CSerialPort::ReadDirect(char* buffer, std::size_t size, DWORD limitMs) {
  int fd;
  {
    std::lock_guard<std::mutex> lock(m_lock);
    if (!IsHolderLocked()) return -1;
    fd = m_fd;
  }
  const qm::Deadline deadline(limitMs);
  const bool manualClock = qm::IsManualClock();
  bool readable = false;  // poll() said input was there
  for (;;) {
    PushPending(fd);  // a failing device shows on the read side
    // What has arrived is read at once; only a wait for more takes a poll(). With no
    // byte there the raw port's read gives 0 (or EAGAIN); after poll() said there was
    // input, 0 is a device that hung up.
    const ssize_t n = ::read(fd, buffer, size);
    if (n > 0) return static_cast<int>(n);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN) return FailDirect(errno, L"COM ReadFile Error");
    if (n == 0 && readable) return FailDirect(EIO, L"COM ReadFile Error");
    const bool writing = m_directPendingAt < m_directPending.size();
    const bool waits = !manualClock && limitMs != 0 && !deadline.Expired();
    if (!waits && !writing) break;
    pollfd fds{fd, static_cast<short>(POLLIN | (writing ? POLLOUT : 0)), 0};
    const int ready = ::poll(&fds, 1, waits ? PollMsFor(deadline) : 0);
    if (ready < 0) {
      if (errno == EINTR) continue;
      return FailDirect(errno, L"COM WaitCommEvent Error");
    }
    readable = (fds.revents & POLLIN) != 0;
    if (readable) continue;
    if (fds.revents & (POLLHUP | POLLERR | POLLNVAL)) return FailDirect(EIO, L"COM ReadFile Error");
    if (ready > 0) continue;  // room for the pending bytes
    if (!waits || deadline.Expired()) break;
  }
  if (manualClock) qm::AdvanceClock(limitMs);
  return 0;
}

int CSerialPort::FailDirect(int error, const wchar_t* caption) {
  std::lock_guard<std::mutex> lock(m_lock);
  if (m_stop) return -1;  // closing anyway: no error to report
  // The box is the port's thread's to show (it stands aside and wakes to the close): the
  // holder, a workflow, goes on without waiting for the user.
  m_directFailureText = "Port COM" + std::to_string(m_portNr) + ": " + std::strerror(error);
  m_directFailureCaption = caption;
  CloseDeviceLocked();
  return -1;
}
