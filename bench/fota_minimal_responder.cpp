// The minimal responder: the module's side of the FOTA transfer doing no work at all,
// the yardstick of the FOTA benchmarks. It presents a pseudo-terminal as
// <root>/dev/ttyUSB2, prints "ready", answers every command line with OK at once and a
// packet command with the data prompt, swallows the packet's data (counted by the
// command's length field, plus the end mark in the default variant) and answers OK. It
// checks nothing and echoes nothing.
//
//   fota_minimal_responder --root DIR [--variant default|575] [--floor]
//
// --floor: no prompt; the data follows the command at once and gets the one reply.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <pty.h>
#include <string>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace {

const char kOk[] = "\r\nOK\r\n";
const char kPrompt[] = "\r\n> ";
const char kPacketCommand[] = "AT+QXUD=";

struct Options {
  std::string root;
  bool variant575 = false;
  bool floor = false;
};

void Reply(int fd, const char* text) {
  for (std::size_t left = std::strlen(text); left > 0;) {
    ssize_t n = ::write(fd, text, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    text += n;
    left -= static_cast<std::size_t>(n);
  }
}

class Responder {
public:
  Responder(int fd, const Options& options) : m_fd(fd), m_options(options) {}

  void OnBytes(const char* data, std::size_t size) {
    while (size > 0) {
      if (m_dataLeft > 0) {
        if (m_skipLf) {
          m_skipLf = false;
          if (*data == '\n') {
            ++data;
            --size;
            continue;
          }
        }
        std::size_t take = size < m_dataLeft ? size : m_dataLeft;
        m_dataLeft -= take;
        data += take;
        size -= take;
        if (m_dataLeft == 0) Reply(m_fd, kOk);
        continue;
      }
      char c = *data++;
      --size;
      if (c != '\r' && c != '\n') {
        m_line += c;
        continue;
      }
      if (!m_line.empty()) OnLine(c == '\r');
      m_line.clear();
    }
  }

private:
  void OnLine(bool endedByCr) {
    if (m_line.rfind(kPacketCommand, 0) != 0) {
      Reply(m_fd, kOk);
      return;
    }
    m_dataLeft = std::strtoul(m_line.c_str() + std::strlen(kPacketCommand), nullptr, 10);
    if (!m_options.variant575) ++m_dataLeft;  // the end mark
    m_skipLf = endedByCr;
    if (!m_options.floor) Reply(m_fd, kPrompt);
  }

  int m_fd;
  Options m_options;
  std::string m_line;
  std::size_t m_dataLeft = 0;
  bool m_skipLf = false;
};

}  // namespace

int main(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--root" && i + 1 < argc) options.root = argv[++i];
    else if (arg == "--variant" && i + 1 < argc) options.variant575 = std::string(argv[++i]) == "575";
    else if (arg == "--floor") options.floor = true;
    else {
      std::fprintf(stderr, "fota_minimal_responder: unknown argument %s\n", arg.c_str());
      return 2;
    }
  }
  if (options.root.empty()) {
    std::fprintf(stderr, "fota_minimal_responder: --root is required\n");
    return 2;
  }
  if (options.root.back() != '/') options.root += '/';
  termios raw{};
  ::cfmakeraw(&raw);
  int master = -1, slave = -1;  // the slave stays open: the host may close and reopen
  if (::openpty(&master, &slave, nullptr, &raw, nullptr) != 0) return 1;
  ::mkdir((options.root + "dev").c_str(), 0755);
  const std::string node = options.root + "dev/ttyUSB2";
  ::unlink(node.c_str());
  if (::symlink(::ttyname(slave), node.c_str()) != 0) return 1;
  std::printf("ready\n");
  std::fflush(stdout);
  Responder responder(master, options);
  static char buffer[1 << 16];
  for (;;) {
    ssize_t n = ::read(master, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return 0;
    responder.OnBytes(buffer, static_cast<std::size_t>(n));
  }
}
