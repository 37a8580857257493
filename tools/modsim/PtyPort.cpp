#include "tools/modsim/PtyPort.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <vector>
#include <pty.h>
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
  // The reader blocks in read() (one call per chunk); only the writes do not block, and
  // the slave end, which the module only holds open, never blocks the wake-up in Close().
  ::tcsetattr(m_master, TCSANOW, &raw);
  m_masterFlags = ::fcntl(m_master, F_GETFL);
  ::fcntl(m_slave, F_SETFL, ::fcntl(m_slave, F_GETFL) | O_NONBLOCK);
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
    // A byte from the module's own end wakes the reader from its read; it is not served.
    const char wake = 0;
    if (m_slave >= 0 && ::write(m_slave, &wake, 1) < 0) {
      // Full: the reader has bytes to read and sees the stop anyway.
    }
    m_reader.join();
  }
  if (!m_nodePath.empty()) ::unlink(m_nodePath.c_str());
  m_nodePath.clear();
  std::lock_guard<std::mutex> lock(m_writeLock);
  if (m_master >= 0) ::close(m_master);
  if (m_slave >= 0) ::close(m_slave);
  m_master = m_slave = -1;
  m_service.reset();
}

void PtyPort::ReadLoop() {
  std::vector<char> buffer(READ_CHUNK_BYTES);
  while (!m_stop) {
    const ssize_t n = ::read(m_master, buffer.data(), buffer.size());
    if (m_stop) break;
    if (n > 0) {
      if (m_service) m_service->OnBytes(buffer.data(), static_cast<std::size_t>(n));
    } else if (!(n < 0 && errno == EINTR)) {
      pollfd fds{m_master, POLLIN, 0};  // a failing terminal is not read in a tight loop
      ::poll(&fds, 1, STOP_CHECK_MS);
    }
  }
}

void PtyPort::WriteRaw(const std::string& bytes) {
  std::lock_guard<std::mutex> lock(m_writeLock);
  if (m_master < 0) return;
  // A host that stops reading cannot hold the writer: it gives up at a stop request.
  ::fcntl(m_master, F_SETFL, m_masterFlags | O_NONBLOCK);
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
  ::fcntl(m_master, F_SETFL, m_masterFlags);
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
