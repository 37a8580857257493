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
  char* out = wire->data();
  std::size_t k = 0;
  for (std::size_t i = 0; i < n; ++i) {
    out[k++] = raw[i];
    if (raw[i] == '\x1a') out[k++] = raw[i];
  }
  std::snprintf(command, sizeof command, "AT+QXUD=%zu,%u,%d\r\n", k, FotaPacketSum(raw, n), index);
  out[k++] = '\x1a';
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

// One packet at a time from the file, as a host without tricks does it.
bool SendPackets(HostPort& port, Variant v, const Package& p) {
  std::FILE* file = std::fopen(p.path.c_str(), "rb");
  if (!file) return false;
  std::vector<char> raw(static_cast<std::size_t>(PacketBytes(v)));
  std::vector<char> stuffed;
  std::vector<char>& wire = v == Variant::V575 ? raw : stuffed;  // "575" sends what it read
  bool ok = true;
  std::size_t sent = 0;
  for (int index = 0; ok && sent < p.bytes.size(); ++index) {
    const std::size_t n = std::min(raw.size(), p.bytes.size() - sent);
    std::size_t wireBytes = 0;
    ok = std::fread(raw.data(), 1, n, file) == n;
    const std::string command = BuildPacket(v, raw.data(), n, index, &wire, &wireBytes);
    const char* prompt = v == Variant::V575 && index > 0 ? "\r\n" : ">";
    ok = ok && port.Write(command) && port.Await(prompt) && port.Write(wire.data(), wireBytes) && port.Await("OK");
    if (v == Variant::V575) Sleep(FOTA_PAUSE_575_PACKET_MS);
    sent += n;
  }
  std::fclose(file);
  return ok;
}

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
  if (v == Variant::V575) text.replace(text.find("MODULE=Common"), 13, "MODULE=EC575GL");
  std::string path = TempDir() + "ATSettings_" + VariantName(v) + ".ini";
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

int PacketCount(Variant v) {
  const std::size_t p = static_cast<std::size_t>(PacketBytes(v));
  return static_cast<int>((TestPackage().bytes.size() + p - 1) / p);
}

double PauseSeconds(Variant v) {
  const int pauses575 = v == Variant::V575 ? PacketCount(v) : 0;
  return (pauses575 * qm::RealMsFor(FOTA_PAUSE_575_PACKET_MS) + qm::RealMsFor(FOTA_PAUSE_AFTER_PACKETS_MS)) / 1000.0;
}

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
  const auto start = Clock::now();
  bool ok = port.Write(Announce(v, p)) && port.Await("OK");
  ok = ok && (floor ? floorPackets->Send(port) : SendPackets(port, v, p));
  if (ok && !floor) Sleep(FOTA_PAUSE_AFTER_PACKETS_MS);
  ok = ok && port.Write(Md5Check(v, p)) && port.Await("OK");
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  if (!ok) return -1;
  return floor ? seconds : seconds - PauseSeconds(v);
}

}  // namespace bench
