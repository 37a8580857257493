/*
 * Opens a serial device raw at 115200 baud with exclusive access and runs one request/reply
 * exchange at a time over it. Open must succeed before Request is used. Request writes the whole
 * encoded request, then reads until a MessageReader yields an OK, ERR or malformed message, all
 * under one deadline. The destructor releases the exclusive mode and closes the descriptor.
 */
#include "tools/loaders/ModuleLink.h"
#include "tools/loaders/LoaderWire.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace loaders {
namespace {
long long NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}
}  // namespace

// The exclusive mode is cleared first: a pseudo-terminal that the module keeps open would
// hold it past this close, and then only root could open the port again.
ModuleLink::~ModuleLink() {
  if (m_fd < 0) return;
  ::ioctl(m_fd, TIOCNXCL);
  ::close(m_fd);
}

bool ModuleLink::Open(const std::string& devicePath, std::string* error) {
  // The descriptor is non-blocking, so no write or read hangs; waiting goes through poll against
  // the deadline instead. O_NOCTTY keeps the port from becoming the controlling terminal.
  const int fd = ::open(devicePath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    *error = "cannot open port " + devicePath + ": " + std::strerror(errno);
    return false;
  }
  termios tio{};
  // tcgetattr fails on anything that is not a terminal, which is how non-serial paths are
  // rejected.
  if (::tcgetattr(fd, &tio) != 0 || ::ioctl(fd, TIOCEXCL) != 0) {
    *error = "port " + devicePath + " is no serial port";
    ::ioctl(fd, TIOCNXCL);
    ::close(fd);
    return false;
  }
  ::cfmakeraw(&tio);
  ::cfsetispeed(&tio, B115200);
  ::cfsetospeed(&tio, B115200);
  tio.c_cflag |= CLOCAL | CREAD;
  ::tcsetattr(fd, TCSANOW, &tio);
  ::tcflush(fd, TCIFLUSH);
  m_fd = fd;
  return true;
}

Reply ModuleLink::Request(const std::string& verb, const std::vector<std::string>& args, const std::string& payload) {
  Reply reply;
  if (m_fd < 0) {
    reply.payload = "port not open";
    return reply;
  }
  const std::string request = loaderwire::BuildRequest(verb, args, payload);
  // One deadline covers both sending and waiting, so a slow write leaves less time for the reply.
  const long long deadline = NowMs() + REPLY_LIMIT_REAL_MS;
  std::size_t sent = 0;
  while (sent < request.size()) {
    const ssize_t n = ::write(m_fd, request.data() + sent, request.size() - sent);
    if (n > 0) {
      sent += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno != EAGAIN && errno != EINTR) {
      reply.payload = std::string("write to the port failed: ") + std::strerror(errno);
      return reply;
    }
    if (NowMs() >= deadline) {
      reply.payload = "the module takes no data";
      return reply;
    }
    pollfd pfd{m_fd, POLLOUT, 0};
    ::poll(&pfd, 1, 100);
  }
  loaderwire::MessageReader reader;
  char buffer[8192];
  for (;;) {
    const long long left = deadline - NowMs();
    if (left <= 0) {
      reply.payload = "no answer from the module";
      return reply;
    }
    pollfd pfd{m_fd, POLLIN, 0};
    const int ready = ::poll(&pfd, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    // A poll timeout loops back to the deadline check, which ends the wait once time runs out.
    if (ready <= 0) continue;
    const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
    if (n <= 0) {
      reply.payload = "the port went away";
      return reply;
    }
    for (loaderwire::Message& m : reader.Feed(buffer, static_cast<std::size_t>(n))) {
      if (m.malformed) {
        reply.payload = "unreadable answer from the module";
        return reply;
      }
      // A message whose first word is neither OK nor ERR is skipped, and reading continues.
      if (m.words[0] == "OK") {
        reply.ok = true;
        reply.payload = std::move(m.payload);
        return reply;
      }
      if (m.words[0] == "ERR") {
        // The ERR words are rejoined with single spaces, so runs of blanks in the reason collapse.
        // For example, "ERR no such place" gives "no such place".
        for (std::size_t i = 1; i < m.words.size(); ++i) reply.payload += (i > 1 ? " " : "") + m.words[i];
        return reply;
      }
    }
  }
}

}  // namespace loaders
