#include "tools/modsim/FotaReceiver.h"

#include "platform/core/Clock.h"

#include <zlib.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace modsim {
namespace {

constexpr char kCtrlZ = 0x1A;
constexpr std::int64_t kSmallFileBytes = 36;

// Splits "a,b,c" into fields; every field must be a decimal number (a leading '-' only
// where `allowSign`).
bool ParseNumbers(const std::string& text, std::size_t count, bool allowSign, std::vector<std::int64_t>* out,
                  std::vector<std::uint64_t>* outUnsigned = nullptr) {
  out->clear();
  std::size_t at = 0;
  for (std::size_t i = 0; i < count; ++i) {
    std::size_t end = text.find(',', at);
    if ((i + 1 < count) != (end != std::string::npos)) return false;
    std::string field = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
    std::size_t digits = (allowSign && !field.empty() && field[0] == '-') ? 1 : 0;
    if (field.size() <= digits || field.size() > 20) return false;
    for (std::size_t k = digits; k < field.size(); ++k)
      if (field[k] < '0' || field[k] > '9') return false;
    errno = 0;
    if (outUnsigned) outUnsigned->push_back(std::strtoull(field.c_str(), nullptr, 10));
    out->push_back(std::strtoll(field.c_str(), nullptr, 10));
    if (errno == ERANGE && !outUnsigned) return false;
    at = end + 1;
  }
  return true;
}

// The module's own byte sum, written plainly (not the host's code). A piece is at most
// a packet's 128 KiB of stuffed data, so 32 bits hold its sum.
std::uint32_t PieceSum(const char* data, std::size_t size) {
  std::uint32_t sum = 0;
  for (std::size_t i = 0; i < size; ++i) sum += static_cast<unsigned char>(data[i]);
  return sum;
}

// The CRC-32 variant (the reflected table-driven register with initial value 0 and no
// final inversion) from zlib's standard CRC-32, which starts at all ones and inverts
// at the end: started at the inverse of 0, its running value is the variant's register
// inverted, so it goes on over the next piece as it is and is inverted at the end.
constexpr uLong kCrcVariantStart = 0xFFFFFFFFul;
std::uint32_t CrcVariantGoOn(std::uint32_t running, const char* data, std::size_t size) {
  return static_cast<std::uint32_t>(::crc32_z(running, reinterpret_cast<const Bytef*>(data), size));
}
std::uint32_t CrcVariantEnd(std::uint32_t running) { return running ^ 0xFFFFFFFFu; }

// Appends `size` stuffed bytes to *out with every doubled 0x1A made single; *pending
// carries a 0x1A over to the next piece when the piece ends between the twins. False on
// a 0x1A without its twin.
bool UnstuffInto(const char* data, std::size_t size, std::string* out, bool* pending) {
  const char* const end = data + size;
  if (*pending && data < end) {
    if (*data != kCtrlZ) return false;
    out->push_back(kCtrlZ);
    *pending = false;
    ++data;
  }
  while (data < end) {
    const void* found = std::memchr(data, kCtrlZ, static_cast<std::size_t>(end - data));
    const char* const ctrlZ = found ? static_cast<const char*>(found) : end;
    out->append(data, static_cast<std::size_t>(ctrlZ - data));
    if (ctrlZ == end) break;
    if (ctrlZ + 1 == end) {
      *pending = true;
      break;
    }
    if (ctrlZ[1] != kCtrlZ) return false;
    out->push_back(kCtrlZ);
    data = ctrlZ + 2;
  }
  return true;
}

bool StartsWith(const std::string& s, const std::string& prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

// 32 hexadecimal digits, as the module's MD5 check takes them.
bool IsMd5Text(const std::string& text) {
  if (text.size() != 32) return false;
  for (char c : text)
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

}  // namespace

FotaReceiver::Kind FotaReceiver::Classify(const std::string& line) const {
  // The longer names first: the packet name is usually a prefix of the other two.
  if (StartsWith(line, m_names.announce + "=")) return Kind::Announce;
  if (StartsWith(line, m_names.md5Check + "=")) return Kind::Md5Check;
  if (StartsWith(line, m_names.packet + "=")) return Kind::Packet;
  if (line == m_names.delta || StartsWith(line, m_names.delta + "=")) return Kind::Delta;
  return Kind::None;
}

void FotaReceiver::Reset() {
  m_announced = false;
  m_size = 0;
  m_checksum = 0;
  m_receivedBytes = 0;
  m_byteSum = 0;
  m_nextIndex = 0;
  m_accepted = false;
}

void FotaReceiver::Heard() { m_lastHeard = static_cast<std::uint32_t>(::GetTickCount()); }

bool FotaReceiver::DropIfSilent() {
  if (!m_announced) return false;
  // Unsigned difference: right across the 32-bit wrap of the tick count.
  if (static_cast<std::uint32_t>(::GetTickCount()) - m_lastHeard < kSilenceDropMs) return false;
  Reset();
  return true;
}

std::string FotaReceiver::Announce(const std::string& line) {
  Heard();
  Reset();
  std::string args = line.substr(m_names.announce.size() + 1);
  std::vector<std::int64_t> n;
  std::vector<std::uint64_t> u;
  if (m_names.variant575) {
    if (!ParseNumbers(args, 1, false, &n)) return "malformed announce";
    m_size = n[0];
  } else {
    if (!ParseNumbers(args, 3, false, &n, &u) || u[0] != 1) return "malformed announce";
    m_checksum = u[1];
    m_size = n[2];
  }
  if (m_size < 0 || m_size > 0x7FFFFFFF) return "announced size out of range";
  if (m_size == 0) return "empty package announced";  // no delta is 0 bytes long
  m_announced = true;
  return "";
}

std::string FotaReceiver::PacketCommand(const std::string& line, std::size_t* dataBytes) {
  Heard();
  if (!m_announced) return "packet without announce";
  std::vector<std::int64_t> n;
  std::vector<std::uint64_t> u;
  if (!ParseNumbers(line.substr(m_names.packet.size() + 1), 3, m_names.variant575, &n, &u))
    return "malformed packet command";
  if (n[2] != m_nextIndex) return "packet index " + std::to_string(n[2]) + ", expected " + std::to_string(m_nextIndex);
  std::int64_t left = m_size - m_receivedBytes;
  std::int64_t raw = std::min<std::int64_t>(left, PacketLimit());
  if (raw <= 0) return "packet beyond the announced size";
  // The default variant announces the stuffed length: at least the raw length, at most twice it.
  std::int64_t low = raw, high = m_names.variant575 ? raw : 2 * raw;
  if (n[0] < low || n[0] > high) return "packet length " + std::to_string(n[0]) + " does not fit " + std::to_string(raw);
  if (m_names.variant575) {
    if (n[1] < INT32_MIN || n[1] > INT32_MAX) return "packet CRC out of range";
    m_packetCheck = static_cast<std::uint32_t>(static_cast<std::int32_t>(n[1]));
  } else {
    if (u[1] > UINT32_MAX) return "packet sum out of range";
    m_packetCheck = static_cast<std::uint32_t>(u[1]);
  }
  m_packetLength = n[0];
  *dataBytes = static_cast<std::size_t>(n[0]);
  m_packet.clear();
  m_packet.reserve(static_cast<std::size_t>(raw));
  m_packetSum = 0;
  m_packetCrc = kCrcVariantStart;
  m_pendingCtrlZ = m_loneCtrlZ = false;
  return "";
}

void FotaReceiver::PacketData(const char* data, std::size_t size) {
  Heard();
  const std::size_t before = m_packet.size();
  if (m_names.variant575) {
    m_packet.append(data, size);
    m_packetCrc = CrcVariantGoOn(m_packetCrc, data, size);
    return;
  }
  if (m_loneCtrlZ) return;  // the packet is refused at its end; what follows is not kept
  if (!UnstuffInto(data, size, &m_packet, &m_pendingCtrlZ)) m_loneCtrlZ = true;
  m_packetSum += PieceSum(m_packet.data() + before, m_packet.size() - before);
}

std::string FotaReceiver::PacketEnd(int endMark) {
  Heard();
  if (m_names.variant575) {
    if (CrcVariantEnd(m_packetCrc) != m_packetCheck) return "packet CRC mismatch";
  } else {
    if (endMark != kCtrlZ) return "packet not closed by 0x1A";
    if (m_loneCtrlZ || m_pendingCtrlZ) return "lone 0x1A inside packet data";
    if (static_cast<std::uint32_t>(m_packetSum) != m_packetCheck) return "packet sum mismatch";
  }
  const std::int64_t due = std::min<std::int64_t>(m_size - m_receivedBytes, PacketLimit());
  if (static_cast<std::int64_t>(m_packet.size()) != due)
    return "packet of " + std::to_string(m_packet.size()) + " bytes where " + std::to_string(due) + " were due";
  m_receivedBytes += due;
  m_byteSum += m_packetSum;
  ++m_nextIndex;
  return "";
}

std::string FotaReceiver::Md5Check(const std::string& line, const PackageDigest& digest, bool badMd5Fault) {
  Heard();
  m_accepted = false;
  if (!m_announced) return "MD5 check without announce";
  std::string md5 = line.substr(m_names.md5Check.size() + 1);
  if (!m_names.variant575) {
    if (md5.size() < 2 || md5.front() != '"' || md5.back() != '"') return "MD5 text not quoted";
    md5 = md5.substr(1, md5.size() - 2);
  }
  if (md5.empty()) return "MD5 text empty";
  if (!IsMd5Text(md5)) return "MD5 text malformed";
  if (m_receivedBytes != m_size || static_cast<std::int64_t>(digest.size) != m_size)
    return "received " + std::to_string(digest.size) + " of " + std::to_string(m_size) + " bytes";
  if (!m_names.variant575) {
    // The host announces no checksum for the smallest packages.
    std::uint64_t expected = m_size <= kSmallFileBytes ? 0 : (0 - m_byteSum);
    if (m_checksum != expected) return "whole-file checksum mismatch";
  }
  if (md5 != digest.md5) return "MD5 mismatch";
  if (badMd5Fault) return "MD5 refused (fault fota-bad-md5)";
  m_accepted = true;
  return "";
}

std::string FotaReceiver::Delta(const std::string& line) const {
  std::string expected = m_names.delta + (m_names.variant575 ? "=1" : "");
  if (line != expected) return "malformed delta start";
  if (!m_accepted) return "delta start without an accepted package";
  return "";
}

}  // namespace modsim
