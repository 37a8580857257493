#include "bench/support/FotaLink.h"

#include "engine/FotaChecksums.h"
#include "engine/FotaProtocol.h"
#include "engine/FotaTransfer.h"
#include "engine/Md5.h"
#include "platform/core/Clock.h"
#include "platform/core/Paths.h"
#include "tests/e2e/support/Modsim.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <poll.h>
#include <random>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace bench {
namespace {

constexpr int kSilenceLimitDeciseconds = 50;  // the host gives up after 5 s without a byte
constexpr int kStartLimitMs = 20000;

using Clock = std::chrono::steady_clock;

std::int32_t PacketBytes(Variant v) { return FotaPacketBytes(v == Variant::V575 ? FotaVariant::V575 : FotaVariant::Default); }

std::string TempDir() {
  static const std::string dir = [] {
    auto d = std::filesystem::temp_directory_path() / ("qm-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(d);
    std::atexit([] { std::filesystem::remove_all(std::filesystem::temp_directory_path() /
                                                 ("qm-bench-" + std::to_string(::getpid()))); });
    return d.string() + "/";
  }();
  return dir;
}

std::string Md5HexOf(const std::string& bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_md5(), nullptr);
  return Md5Hex(digest);
}

// The host's end of the pseudo-terminal: blocking, raw, a read that gives up after a
// silence of kSilenceLimitDeciseconds (so a refusing module cannot hang the benchmark).
class HostPort {
public:
  explicit HostPort(const std::string& node) : m_fd(::open(node.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC)) {
    termios tio{};
    if (m_fd < 0 || ::tcgetattr(m_fd, &tio) != 0) return;
    ::cfmakeraw(&tio);
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = kSilenceLimitDeciseconds;
    ::tcsetattr(m_fd, TCSANOW, &tio);
  }
  ~HostPort() {
    if (m_fd >= 0) ::close(m_fd);
  }
  bool Open() const { return m_fd >= 0; }

  bool Write(const char* data, std::size_t size) {
    while (size > 0) {
      ssize_t n = ::write(m_fd, data, size);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      data += n;
      size -= static_cast<std::size_t>(n);
    }
    return true;
  }
  bool Write(const std::string& text) { return Write(text.data(), text.size()); }

  // Reads until what arrived since the call holds `text`.
  bool Await(const char* text) {
    m_received.clear();
    for (;;) {
      ssize_t n = ::read(m_fd, m_buffer, sizeof m_buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      m_received.append(m_buffer, static_cast<std::size_t>(n));
      if (m_received.find("ERROR") != std::string::npos) return false;
      if (m_received.find(text) != std::string::npos) return true;
    }
  }

private:

  int m_fd;
  char m_buffer[4096];
  std::string m_received;
};

// Copies `n` raw bytes to `out` with every 0x1A doubled, a run at a time; the stuffed
// length. `out` has room for twice `n`.
std::size_t Stuff(const char* raw, std::size_t n, char* out) {
  std::size_t k = 0;
  const char* const end = raw + n;
  while (raw < end) {
    const char* mark = static_cast<const char*>(std::memchr(raw, '\x1a', static_cast<std::size_t>(end - raw)));
    const char* next = mark ? mark + 1 : end;
    std::memcpy(out + k, raw, static_cast<std::size_t>(next - raw));
    k += static_cast<std::size_t>(next - raw);
    if (mark) out[k++] = '\x1a';
    raw = next;
  }
  return k;
}

// Builds one packet as the protocol has it: the command, and in `wire` what follows it
// (the raw bytes in "575"; stuffed and closed by the end mark in the default variant).
// Returns the command and sets *wireBytes.
std::string BuildPacket(Variant v, const char* raw, std::size_t n, int index, std::vector<char>* wire,
                        std::size_t* wireBytes) {
  char command[100];
  if (v == Variant::V575) {
    if (wire->size() < n) wire->resize(n);
    if (wire->data() != raw) std::memcpy(wire->data(), raw, n);
    *wireBytes = n;
    std::snprintf(command, sizeof command, "AT+QXUD=%zu,%d,%d\r\n", n, static_cast<std::int32_t>(FotaCrc32(raw, n)),
                  index);
    return command;
  }
  if (wire->size() < 2 * n + 1) wire->resize(2 * n + 1);
  std::size_t k = Stuff(raw, n, wire->data());
  std::snprintf(command, sizeof command, "AT+QXUD=%zu,%u,%d\r\n", k, FotaPacketSum(raw, n), index);
  (*wire)[k++] = '\x1a';
  *wireBytes = k;
  return command;
}

std::string Announce(Variant v, const Package& p) {
  return v == Variant::V575 ? "AT+QXUDSET=" + std::to_string(p.bytes.size()) + "\r\n"
                            : "AT+QXUDSET=1," + std::to_string(p.checksum) + "," + std::to_string(p.bytes.size()) + "\r\n";
}

std::string Md5Check(Variant v, const Package& p) {
  return v == Variant::V575 ? "AT+QXUDCHECK=" + p.md5 + "\r\n" : "AT+QXUDCHECK=\"" + p.md5 + "\"\r\n";
}

// Sleeps what is left of `pauseMs` after `work`, as a pause that starts when the
// module answered leaves the host that time for its own work.
template <typename Work>
void PauseWith(DWORD pauseMs, Work work) {
  const DWORD start = GetTickCount();
  work();
  const DWORD spent = GetTickCount() - start;
  if (spent < pauseMs) Sleep(pauseMs - spent);
}

// The packets from the file, each read and built while the link is busy with the one
// before it: in the default variant while the module answers the data, in "575" inside
// the pause after the answer.
class PacketSender {
public:
  PacketSender(HostPort& port, Variant v, const Package& p)
      : m_port(port), m_variant(v), m_size(p.bytes.size()), m_file(std::fopen(p.path.c_str(), "rb")),
        m_raw(static_cast<std::size_t>(PacketBytes(v))) {}
  ~PacketSender() {
    if (m_file) std::fclose(m_file);
  }

  bool SendAll() {
    if (!m_file) return false;
    bool ok = Build(0);
    for (int index = 0; ok && m_sent < m_size; ++index) {
      m_sent += m_rawBytes;
      const bool more = m_sent < m_size;
      const char* prompt = m_variant == Variant::V575 && index > 0 ? "\r\n" : ">";
      ok = m_port.Write(m_command) && m_port.Await(prompt) && m_port.Write(Wire().data(), m_wireBytes);
      if (!ok) break;
      if (m_variant == Variant::V575) {
        ok = m_port.Await("OK");
        PauseWith(FOTA_PAUSE_575_PACKET_MS, [&] { ok = ok && (!more || Build(index + 1)); });
      } else {
        ok = (!more || Build(index + 1)) && m_port.Await("OK");
      }
    }
    return ok;
  }

private:
  std::vector<char>& Wire() { return m_variant == Variant::V575 ? m_raw : m_stuffed; }  // "575" sends what it read

  bool Build(int index) {
    m_rawBytes = std::min(m_raw.size(), m_size - m_sent);
    if (std::fread(m_raw.data(), 1, m_rawBytes, m_file) != m_rawBytes) return false;
    m_command = BuildPacket(m_variant, m_raw.data(), m_rawBytes, index, &Wire(), &m_wireBytes);
    return true;
  }

  HostPort& m_port;
  const Variant m_variant;
  const std::size_t m_size;
  std::FILE* const m_file;
  std::vector<char> m_raw;
  std::vector<char> m_stuffed;
  std::size_t m_sent = 0;      // bytes of the packets built before the current one
  std::size_t m_rawBytes = 0;  // of the current packet
  std::size_t m_wireBytes = 0;
  std::string m_command;
};

// The link's floor: each packet's command and data in one write, answered by one reply.
// The commands and lengths are the package's own; the data comes from one buffer kept
// warm (the responder looks at lengths only), so the floor is the link's alone.
class FloorPackets {
public:
  FloorPackets(Variant v, const Package& p) {
    std::vector<char> wire;
    std::size_t largest = 0;
    for (std::size_t sent = 0, index = 0; sent < p.bytes.size(); ++index) {
      const std::size_t n = std::min<std::size_t>(PacketBytes(v), p.bytes.size() - sent);
      std::size_t wireBytes = 0;
      m_commands.push_back(BuildPacket(v, p.bytes.data() + sent, n, static_cast<int>(index), &wire, &wireBytes));
      m_wireBytes.push_back(wireBytes);
      largest = std::max(largest, wireBytes);
      sent += n;
    }
    m_buffer.assign(kCommandRoom + largest, 'x');
  }

  bool Send(HostPort& port) {
    for (std::size_t i = 0; i < m_commands.size(); ++i) {
      const std::string& command = m_commands[i];
      char* start = m_buffer.data() + kCommandRoom - command.size();
      std::memcpy(start, command.data(), command.size());
      if (!port.Write(start, command.size() + m_wireBytes[i]) || !port.Await("OK")) return false;
    }
    return true;
  }

private:
  static constexpr std::size_t kCommandRoom = 100;
  std::vector<std::string> m_commands;
  std::vector<std::size_t> m_wireBytes;
  std::vector<char> m_buffer;
};

}  // namespace

const char* VariantName(Variant v) { return v == Variant::V575 ? "575" : "default"; }

std::string ContenderName(const char* who, Variant v) { return std::string(who) + "/" + VariantName(v); }

void FindProgramsBesideThisOne() {
  if (!std::getenv("QM_BIN_DIR")) ::setenv("QM_BIN_DIR", qm::ExecutableDir().c_str(), 1);
}

const Package& TestPackage() {
  static const Package package = [] {
    Package p;
    p.bytes.resize(kPackageBytes);
    std::mt19937_64 rng(16);
    for (std::size_t i = 0; i < p.bytes.size(); i += 8) {
      std::uint64_t value = rng();
      for (int k = 0; k < 8; ++k) p.bytes[i + k] = static_cast<char>(value >> (8 * k));
    }
    p.path = TempDir() + "bench_diff.zip";
    std::ofstream(p.path, std::ios::binary) << p.bytes;
    p.checksum = FotaWholeFileChecksum(FotaByteSum(p.bytes.data(), p.bytes.size()));
    p.md5 = Md5HexOf(p.bytes);
    return p;
  }();
  return package;
}

std::string SettingsFor(Variant v) {
  std::ifstream in(Modsim::BinDir() + "ATSettings.ini", std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), {});
  if (v == Variant::V575) text.replace(text.find("MODULE=Common"), 13, "MODULE=ZX575LT");
  std::string path = TempDir() + "ATSettings_" + VariantName(v) + ".ini";
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

int PacketCount(Variant v) {
  const std::size_t p = static_cast<std::size_t>(PacketBytes(v));
  return static_cast<int>((TestPackage().bytes.size() + p - 1) / p);
}

SleepMeter::SleepMeter() : m_start(qm::SleptMicrosecondsOfThisThread()) {}

double SleepMeter::Seconds() const { return (qm::SleptMicrosecondsOfThisThread() - m_start) / 1e6; }

ModuleSide ModuleSide::Responder(Variant v, bool floor) {
  ModuleSide side;
  char root[] = "/tmp/qm-responder-XXXXXX";
  if (!::mkdtemp(root)) return side;
  side.m_root = std::string(root) + "/";
  std::vector<std::string> args = {Modsim::BinDir() + "fota_minimal_responder", "--root", side.m_root,
                                   "--variant", VariantName(v)};
  if (floor) args.push_back("--floor");
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  int ready[2];
  if (::pipe2(ready, O_CLOEXEC) != 0) return side;
  pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(ready[1], 1);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(ready[1]);
  char line[16] = {};
  pollfd fds{ready[0], POLLIN, 0};
  bool up = pid > 0 && ::poll(&fds, 1, kStartLimitMs) == 1 && ::read(ready[0], line, sizeof line - 1) > 0 &&
            std::strncmp(line, "ready", 5) == 0;
  ::close(ready[0]);
  side.m_pid = pid;
  if (!up && pid > 0) {
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
    side.m_pid = -1;
  }
  return side;
}

ModuleSide::ModuleSide(ModuleSide&& other) noexcept : m_root(std::move(other.m_root)), m_pid(other.m_pid) {
  other.m_pid = -1;
  other.m_root.clear();
}

ModuleSide::~ModuleSide() {
  if (m_pid > 0) {
    ::kill(m_pid, SIGTERM);
    ::waitpid(m_pid, nullptr, 0);
  }
  if (!m_root.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(m_root, ignored);
  }
}

double RunMinimalHost(const std::string& node, Variant v, bool floor) {
  const Package& p = TestPackage();
  std::unique_ptr<FloorPackets> floorPackets = floor ? std::make_unique<FloorPackets>(v, p) : nullptr;
  HostPort port(node);
  if (!port.Open()) return -1;
  const SleepMeter slept;
  const auto start = Clock::now();
  bool ok = port.Write(Announce(v, p)) && port.Await("OK");
  ok = ok && (floor ? floorPackets->Send(port) : PacketSender(port, v, p).SendAll());
  if (ok && !floor) Sleep(FOTA_PAUSE_AFTER_PACKETS_MS);
  ok = ok && port.Write(Md5Check(v, p)) && port.Await("OK");
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count() - slept.Seconds();
  return ok ? seconds : -1;
}

}  // namespace bench
