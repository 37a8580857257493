#include "platform/serial/SerialPort.h"

#include "platform/serial/KitError.h"

#include "platform/core/Dialogs.h"
#include "platform/core/Text.h"
#include "platform/core/Threads.h"
#include "platform/devices/Devices.h"
#include "platform/serial/RawPort.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <utility>

namespace qm::serial {

void ShowKitError(const std::string& text, const wchar_t* caption) {
  MessageBox(nullptr, qm::Utf8ToWide(text), caption, MB_OK | MB_ICONINFORMATION);
}

}  // namespace qm::serial

using qm::serial::ShowKitError;

CSerialPort::CSerialPort() = default;

CSerialPort::~CSerialPort() { ClosePort(); }

BOOL CSerialPort::InitPortEX(DWORD ownerThreadId, UINT portNr, UINT baud, char parity, UINT dataBits,
                             UINT stopBits, DWORD /*events*/, UINT /*writeBufferSize*/,
                             DWORD /*readIntervalTimeout*/, DWORD /*readTotalTimeoutMultiplier*/,
                             DWORD /*readTotalTimeoutConstant*/, DWORD /*writeTotalTimeoutMultiplier*/,
                             DWORD /*writeTotalTimeoutConstant*/) {
  ClosePort();
  const std::string path = qm::ComDevicePath(static_cast<int>(portNr));
  const std::string name = "COM" + std::to_string(portNr);
  if (path.empty()) {
    ShowKitError("Port " + name + " does not exist.", L"COM InitPort Error");
    return FALSE;
  }
  const qm::RawPort port = qm::OpenRawPort(path, {baud, parity, dataBits, stopBits});
  if (port.failure != qm::RawOpenFailure::None) {
    ShowKitError("Port " + name + " (" + path + ") " + qm::RawOpenFailureText(port), L"COM InitPort Error");
    return FALSE;
  }
  const int fd = port.fd;
  int wake = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (wake < 0) {
    qm::CloseRawPort(fd);
    ShowKitError("Port " + name + ": no event object.", L"COM InitPort Error");
    return FALSE;
  }
  std::lock_guard<std::mutex> lock(m_lock);
  m_fd = fd;
  m_wakeFd = wake;
  m_portNr = portNr;
  m_owner = ownerThreadId;
  m_stop = false;
  m_writeQueue.clear();
  if (++m_generation == 0) ++m_generation;
  return TRUE;
}

BOOL CSerialPort::StartCommThread() {
  std::lock_guard<std::mutex> lock(m_lock);
  if (m_fd < 0 || m_thread.joinable()) return FALSE;
  try {
    m_thread = std::thread(&CSerialPort::CommThreadEX, this);
  } catch (...) {
    return FALSE;
  }
  m_threadRunning = true;
  return TRUE;
}

void CSerialPort::CommThreadEX(CSerialPort* port) {
  int fd, wake;
  {
    std::lock_guard<std::mutex> lock(port->m_lock);
    fd = port->m_fd;
    wake = port->m_wakeFd;
  }
  std::string pending;       // the write being worked on
  std::size_t pendingAt = 0;  // how much of it is written
  // However the thread ends, a direct use waiting for it to stand aside hears of it.
  struct EndNotice {
    CSerialPort* port;
    bool armed = true;  // off once the thread no longer touches the port
    ~EndNotice() {
      if (!armed) return;
      std::lock_guard<std::mutex> lock(port->m_lock);
      port->m_threadRunning = false;
      port->m_directChange.notify_all();
    }
  } endNotice{port};
  // With the port's lock held: the thread ends by showing the error's box, unless the port
  // is closing anyway (`evenWhenClosing`: the error came before the close). The box waits
  // for the user on this thread alone: a close meanwhile lets the thread go, and from here
  // on it touches nothing of the port.
  auto endReporting = [&](std::unique_lock<std::mutex>& lock, std::string text, const wchar_t* caption,
                          bool evenWhenClosing) {
    if (port->m_stop && !evenWhenClosing) return;
    auto box = std::make_shared<ErrorBox>();
    port->m_errorBox = box;
    port->m_threadRunning = false;
    port->m_directChange.notify_all();
    endNotice.armed = false;
    lock.unlock();
    ShowKitError(text, caption);
    std::lock_guard<std::mutex> answered(box->lock);
    box->done = true;
    box->answered.notify_all();
  };
  auto fail = [&](WPARAM code) {
    std::string text = "Port COM" + std::to_string(port->m_portNr) + ": " + std::strerror(errno);
    std::unique_lock<std::mutex> lock(port->m_lock);
    if (port->m_stop) return;  // closing anyway: no error to report
    if (port->m_owner) PostThreadMessage(port->m_owner, WM_COMM_ERR_DETECTED, code, 0);
    port->CloseDeviceLocked();
    endReporting(lock, std::move(text), code == COMM_ERR_READ ? L"COM ReadFile Error" : L"COM WaitCommEvent Error",
                 false);
  };
  std::vector<char> buffer(MAX_CHUNK_BYTES);
  for (;;) {
    bool wantWrite;
    {
      std::unique_lock<std::mutex> lock(port->m_lock);
      if (port->m_directRequested && !port->m_stop && pending.empty() && port->m_writeQueue.empty()) {
        // A direct use: stand aside until it ends (what was queued before it is written).
        port->m_threadStandsAside = true;
        port->m_directChange.notify_all();
        port->m_directChange.wait(lock, [port] { return !port->m_directRequested || port->m_stop; });
        port->m_threadStandsAside = false;
        if (port->m_directFailureCaption != nullptr) {
          // The holder met a read error and closed the device: its box is shown here.
          const wchar_t* caption = std::exchange(port->m_directFailureCaption, nullptr);
          endReporting(lock, std::move(port->m_directFailureText), caption, true);
          return;
        }
      }
      if (port->m_stop) {
        // A command queued just before the close still goes out (best effort).
        pending.erase(0, pendingAt);
        for (const std::string& queued : port->m_writeQueue) pending += queued;
        port->m_writeQueue.clear();
        for (int tries = 0; !pending.empty() && tries < 100; ++tries) {
          pollfd out = {fd, POLLOUT, 0};
          if (::poll(&out, 1, 10) <= 0 || !(out.revents & POLLOUT)) continue;
          ssize_t n = ::write(fd, pending.data(), pending.size());
          if (n > 0) pending.erase(0, static_cast<std::size_t>(n));
        }
        return;
      }
      if (pending.empty() && !port->m_writeQueue.empty()) {
        pending = std::move(port->m_writeQueue.front());
        port->m_writeQueue.pop_front();
      }
      wantWrite = !pending.empty();
    }
    pollfd fds[2] = {{fd, static_cast<short>(POLLIN | (wantWrite ? POLLOUT : 0)), 0}, {wake, POLLIN, 0}};
    int ready = ::poll(fds, 2, -1);
    if (ready < 0) {
      if (errno == EINTR) continue;
      fail(COMM_ERR_WAIT);
      return;
    }
    if (fds[1].revents & POLLIN) {
      eventfd_t value;
      ::eventfd_read(wake, &value);
    }
    if (fds[0].revents & POLLIN) {
      ssize_t n = ::read(fd, buffer.data(), buffer.size());
      if (n > 0) {
        char* chunk = new char[n + 1];
        std::memcpy(chunk, buffer.data(), n);
        chunk[n] = '\0';
        auto* info = new CommRxInfo{static_cast<int>(port->m_portNr), static_cast<DWORD>(n)};
        DWORD owner;
        {
          std::lock_guard<std::mutex> lock(port->m_lock);
          owner = port->m_owner;
        }
        if (!owner || !PostThreadMessage(owner, WM_COMM_RXTEXT, reinterpret_cast<WPARAM>(chunk),
                                         reinterpret_cast<LPARAM>(info))) {
          delete[] chunk;
          delete info;
        }
        continue;
      }
      if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
      if (n == 0) errno = EIO;
      fail(COMM_ERR_READ);
      return;
    }
    if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) {
      errno = EIO;
      fail(COMM_ERR_READ);
      return;
    }
    if ((fds[0].revents & POLLOUT) && pendingAt < pending.size()) {
      // Advance an offset: erasing the front of a large write would copy it again each time.
      ssize_t n = ::write(fd, pending.data() + pendingAt, pending.size() - pendingAt);
      if (n > 0) pendingAt += static_cast<std::size_t>(n);
      if (pendingAt == pending.size()) {
        pending.clear();
        pendingAt = 0;
      }
    }
  }
}

void CSerialPort::WriteToPort(const char* data, int count) {
  if (!data || count <= 0) return;
  int directFd;
  {
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_fd < 0) return;
    if (!IsHolderLocked()) {
      m_writeQueue.emplace_back(data, static_cast<std::size_t>(count));
      if (m_wakeFd >= 0) ::eventfd_write(m_wakeFd, 1);
      return;
    }
    directFd = m_fd;
  }
  WriteDirect(directFd, data, static_cast<std::size_t>(count));
}

void CSerialPort::CloseDeviceLocked() {
  qm::CloseRawPort(m_fd);
  m_fd = -1;
  m_owner = 0;
  m_writeQueue.clear();
  m_directRequested = false;
  m_holder = {};
  m_directChange.notify_all();
}

void CSerialPort::ClosePort() {
  std::thread thread;
  std::shared_ptr<ErrorBox> box;
  {
    std::unique_lock<std::mutex> lock(m_lock);
    m_stop = true;
    if (m_wakeFd >= 0) ::eventfd_write(m_wakeFd, 1);
    m_directChange.notify_all();
    // A direct use's read error is the thread's to show: it has been woken to take it.
    m_directChange.wait(lock, [this] { return m_directFailureCaption == nullptr || !m_threadRunning; });
    m_directFailureCaption = nullptr;
    thread = std::move(m_thread);
    box = std::move(m_errorBox);
  }
  if (thread.joinable()) {
    // A thread showing an error's box is done with the port: a box answered at once (no
    // user, a script) is waited for, one left up is not.
    bool boxUp = false;
    if (box) {
      std::unique_lock<std::mutex> wait(box->lock);
      boxUp = !box->answered.wait_for(wait, std::chrono::milliseconds(ERROR_BOX_WAIT_REAL_MS),
                                      [&box] { return box->done; });
    }
    if (boxUp || thread.get_id() == std::this_thread::get_id())
      thread.detach();
    else
      thread.join();
  }
  std::lock_guard<std::mutex> lock(m_lock);
  CloseDeviceLocked();
  if (m_wakeFd >= 0) ::close(m_wakeFd);
  m_wakeFd = -1;
  m_portNr = 0;
}

bool CSerialPort::IsOpen() const {
  std::lock_guard<std::mutex> lock(m_lock);
  return m_fd >= 0;
}

UINT CSerialPort::PortNumber() const {
  std::lock_guard<std::mutex> lock(m_lock);
  return m_portNr;
}

DWORD CSerialPort::OwnerThread() const {
  std::lock_guard<std::mutex> lock(m_lock);
  return m_owner;
}
