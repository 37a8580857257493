/*
 * Opens a serial device node raw for exclusive use, sets its termios framing from a LineFraming,
 * and turns a failed open into text for the user. OpenRawPort runs its steps in a fixed order:
 * open, terminal check, lock, exclusive mode, then line setup. Any failure after the open closes
 * the node through CloseRawPort, which clears exclusive mode before it closes.
 */
#include "platform/serial/RawPort.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace qm {
namespace {

speed_t SpeedFor(unsigned baud) {
  switch (baud) {
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 230400: return B230400;
    case 460800: return B460800;
    case 921600: return B921600;
    default: return B115200;
  }
}

bool SetUpLine(int fd, const LineFraming& framing) {
  termios tio{};
  if (::tcgetattr(fd, &tio) != 0) return false;
  ::cfmakeraw(&tio);
  ::cfsetispeed(&tio, SpeedFor(framing.baud));
  ::cfsetospeed(&tio, SpeedFor(framing.baud));
  // Clearing CRTSCTS turns off hardware flow control, and CLOCAL makes the line ignore the modem
  // control lines.
  tio.c_cflag &= ~(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
  tio.c_cflag |= CLOCAL | CREAD;
  const unsigned bits = framing.dataBits;
  // Any other count, such as 0 or 9, gives 8 data bits.
  tio.c_cflag |= bits == 5 ? CS5 : bits == 6 ? CS6 : bits == 7 ? CS7 : CS8;
  const char parity = framing.parity;
  if (parity == 'E' || parity == 'e') tio.c_cflag |= PARENB;
  if (parity == 'O' || parity == 'o') tio.c_cflag |= PARENB | PARODD;
  if (framing.stopBits == 2) tio.c_cflag |= CSTOPB;
  // With both set to 0, a read returns at once with whatever is buffered, which may be nothing.
  tio.c_cc[VMIN] = 0;
  tio.c_cc[VTIME] = 0;
  return ::tcsetattr(fd, TCSANOW, &tio) == 0;
}

}  // namespace

RawPort OpenRawPort(const std::string& devicePath, const LineFraming& framing) {
  RawPort port;
  const int fd = ::open(devicePath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    port.failure = RawOpenFailure::Open;
    port.error = errno;
    return port;
  }
  // The checks stop at the first failure, so errno is that call's own: ENOTTY from isatty, or
  // EWOULDBLOCK when another holder has the flock.
  if (!::isatty(fd) || ::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::ioctl(fd, TIOCEXCL) != 0 ||
      !SetUpLine(fd, framing)) {
    port.failure = RawOpenFailure::SetUp;
    port.error = errno;
    CloseRawPort(fd);
    return port;
  }
  port.fd = fd;
  return port;
}

void CloseRawPort(int fd) {
  if (fd < 0) return;
  ::ioctl(fd, TIOCNXCL);
  ::close(fd);
}

std::string RawOpenFailureText(const RawPort& port) {
  const std::string verb = port.failure == RawOpenFailure::Open ? "cannot be opened: " : "cannot be set up: ";
  // EWOULDBLOCK on setup can only come from the flock step, so it is reported as the port being in
  // use.
  if (port.failure == RawOpenFailure::SetUp && port.error == EWOULDBLOCK) return verb + "in use";
  std::string text = verb + std::strerror(port.error);
  // Serial device nodes belong to the dialout group.
  if (port.error == EACCES) text += " (add the user to the dialout group: sudo usermod -aG dialout $USER, then log in again)";
  return text;
}

}  // namespace qm
