#include "tools/modsim/PtyPort.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <vector>
#include <pty.h>
#include <sys/file.h>
#include <sys/eventfd.h>
#include <termios.h>
#include <unistd.h>

namespace modsim {

PtyPort::PtyPort(Module& module, PortLayout layout) : m_module(module), m_layout(std::move(layout)) {}

PtyPort::~PtyPort() { Close(); }

bool PtyPort::Open(const std::string& nodePath, std::string* error) {
  termios raw{};
  ::cfmakeraw(&raw);
  ::cfsetispeed(&raw, B115200);
  ::cfsetospeed(&raw, B115200);
  if (::openpty(&m_master, &m_slave, nullptr, &raw, nullptr) != 0) {
    *error = std::string("openpty: ") + std::strerror(errno);
    return false;
  }
  ::fcntl(m_master, F_SETFD, FD_CLOEXEC);
  ::fcntl(m_slave, F_SETFD, FD_CLOEXEC);
  // Nothing waits in a read or a write of the terminal: the reader waits in poll(), where
  // Close() wakes it, and a host that stops reading cannot hold the writer.
  ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
  m_wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (m_wake < 0) {
    *error = std::string("eventfd: ") + std::strerror(errno);
    return false;
  }
  const char* slaveName = ::ttyname(m_slave);
  if (!slaveName) {
    *error = "ttyname failed";
    return false;
  }
  if (m_layout.kind == "AT" || m_layout.kind == "Modem") {
    m_service = MakeAtService(m_module, *this);
  } else if (ServiceFactory factory = FindService(m_layout.kind)) {
    m_service = factory(m_module, *this);
  }
  // The at-busy-after-download fault: another program holds the returning AT port.
  if (m_layout.kind == "AT" && m_module.HasFault("at-busy-after-download") && m_module.BeenInDownloadMode()) {
    ::flock(m_slave, LOCK_EX | LOCK_NB);
  }
  m_reader = std::thread(&PtyPort::ReadLoop, this);
  ::unlink(nodePath.c_str());
  if (::symlink(slaveName, nodePath.c_str()) != 0) {
    *error = "symlink " + nodePath + ": " + std::strerror(errno);
    return false;
  }
  m_nodePath = nodePath;
  return true;
}

void PtyPort::Close() {
  m_stop = true;
  if (m_reader.joinable()) {
    ::eventfd_write(m_wake, 1);
    m_reader.join();
  }
  if (!m_nodePath.empty()) ::unlink(m_nodePath.c_str());
  m_nodePath.clear();
  std::lock_guard<std::mutex> lock(m_writeLock);
  if (m_master >= 0) ::close(m_master);
  if (m_slave >= 0) ::close(m_slave);
  if (m_wake >= 0) ::close(m_wake);
  m_master = m_slave = m_wake = -1;
  m_service.reset();
}

void PtyPort::ReadLoop() {
  std::vector<char> buffer(READ_CHUNK_BYTES);
  while (!m_stop) {
    // While the host sends, the bytes are there to read; the reader waits only when a
    // read finds none.
    const ssize_t n = ::read(m_master, buffer.data(), buffer.size());
    if (n > 0) {
      if (m_service) m_service->OnBytes(buffer.data(), static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    const bool idle = n < 0 && errno == EAGAIN;
    // A failing terminal is not read in a tight loop: only the stop ends that wait early.
    pollfd fds[2] = {{idle ? m_master : -1, POLLIN, 0}, {m_wake, POLLIN, 0}};
    ::poll(fds, 2, idle ? -1 : STOP_CHECK_MS);
  }
}

void PtyPort::WriteRaw(const std::string& bytes) {
  std::lock_guard<std::mutex> lock(m_writeLock);
  // A host that stops reading cannot hold the writer: it gives up at a stop request.
  std::size_t done = 0;
  while (done < bytes.size() && m_master >= 0 && !m_stop) {
    ssize_t n = ::write(m_master, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
      pollfd fds{m_master, POLLOUT, 0};
      ::poll(&fds, 1, 50);
    } else {
      break;
    }
  }
}

// Cut points for the "split" fault: between every "O" and "K", and halfway through
// what remains, so no reply arrives in one read.
static std::vector<std::string> SplitReply(const std::string& bytes) {
  std::vector<std::string> pieces;
  std::size_t start = 0;
  for (std::size_t i = 1; i < bytes.size(); ++i) {
    if (bytes[i - 1] == 'O' && bytes[i] == 'K') {
      pieces.push_back(bytes.substr(start, i - start));
      start = i;
    }
  }
  std::string rest = bytes.substr(start);
  if (rest.size() > 1) {
    pieces.push_back(rest.substr(0, rest.size() / 2));
    pieces.push_back(rest.substr(rest.size() / 2));
  } else if (!rest.empty()) {
    pieces.push_back(rest);
  }
  if (pieces.size() > 1 && pieces.front().empty()) pieces.erase(pieces.begin());
  return pieces;
}

void PtyPort::Write(const std::string& bytes) {
  if (bytes.empty() || m_module.HasFault("silent")) return;
  // A module that came back from a download without a working firmware: its normal ports
  // show up but never answer.
  if (m_layout.kind != "QDLoader" && m_module.HasFault("silent-after-download") && m_module.BeenInDownloadMode()) return;
  std::string arg;
  if (m_module.HasFault("slow", &arg)) m_module.SleepMs(arg.empty() ? 1500u : static_cast<unsigned>(std::atoi(arg.c_str())));
  if (m_module.HasFault("split")) {
    for (const std::string& piece : SplitReply(bytes)) {
      WriteRaw(piece);
      // Long enough (in real time) for the host to take each piece in its own read.
      std::this_thread::sleep_for(std::chrono::milliseconds(15));
    }
    return;
  }
  WriteRaw(bytes);
}

}  // namespace modsim
