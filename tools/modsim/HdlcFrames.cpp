/*
 * Implements the module-side framing. FrameCheck runs a table-driven reflected CRC over the bytes.
 * Wrap appends that check to a packet, escapes it and closes it with a flag. Unwrapper::Take
 * reverses this byte by byte and keeps its partial frame, a pending-escape flag and a noise flag
 * between calls, so a frame may be split across any number of Take calls. A flag always ends
 * whatever is pending, even right after an escape byte.
 */
#include "tools/modsim/HdlcFrames.h"

#include <array>

namespace modsim::hdlc {
namespace {

constexpr std::uint8_t kFlag = 0x7E;
constexpr std::uint8_t kEscape = 0x7D;
constexpr std::uint8_t kFlip = 0x20;

// The register after shifting one byte through it, least significant bit first, with the
// polynomial x^16 + x^12 + x^5 + 1 (bit-reversed: 0x8408).
constexpr std::array<std::uint16_t, 256> MakeTable() {
  std::array<std::uint16_t, 256> table{};
  for (unsigned byte = 0; byte < 256; ++byte) {
    unsigned reg = byte;
    for (int bit = 0; bit < 8; ++bit) reg = (reg >> 1) ^ ((reg & 1u) ? 0x8408u : 0u);
    table[byte] = static_cast<std::uint16_t>(reg);
  }
  return table;
}
// MakeTable is constexpr, so the table is built at compile time.
constexpr std::array<std::uint16_t, 256> kTable = MakeTable();

}  // namespace

std::uint16_t FrameCheck(const std::uint8_t* data, std::size_t size) {
  unsigned reg = 0xFFFF;
  // The register's low byte, XORed with the next byte, indexes the table, and the rest of the
  // register moves down eight bits.
  for (std::size_t i = 0; i < size; ++i) reg = (reg >> 8) ^ kTable[(reg ^ data[i]) & 0xFF];
  // The final inversion makes an empty input give 0xFFFF ^ 0xFFFF = 0.
  return static_cast<std::uint16_t>(reg ^ 0xFFFF);
}

Bytes Wrap(const Bytes& packet) {
  const std::uint16_t check = FrameCheck(packet.data(), packet.size());
  Bytes body = packet;
  // Low byte first; Take reads the last two bytes back in that same order.
  body.push_back(static_cast<std::uint8_t>(check));
  body.push_back(static_cast<std::uint8_t>(check >> 8));
  Bytes line;
  // Worst case: every body byte is escaped to two bytes, plus one closing flag.
  line.reserve(body.size() * 2 + 1);
  for (std::uint8_t b : body) {
    // The check bytes are escaped too, since either may equal a flag or an escape; for example
    // 0x7E goes out as 0x7D 0x5E.
    if (b == kFlag || b == kEscape) {
      line.push_back(kEscape);
      b ^= kFlip;
    }
    line.push_back(b);
  }
  line.push_back(kFlag);
  return line;
}

std::vector<Received> Unwrapper::Take(const std::uint8_t* data, std::size_t size) {
  std::vector<Received> out;
  for (std::size_t i = 0; i < size; ++i) {
    const std::uint8_t b = data[i];
    if (b == kFlag) {
      // A frame that overflowed into noise is dropped without being handed out.
      if (!m_noise && !m_frame.empty()) {
        Received frame;
        // A one-byte frame is handed out as is, with intact left false.
        if (m_frame.size() >= 2) {
          const std::size_t n = m_frame.size() - 2;
          const unsigned sent = m_frame[n] | (m_frame[n + 1] << 8);
          frame.intact = sent == FrameCheck(m_frame.data(), n);
          m_frame.resize(n);
        }
        frame.packet.swap(m_frame);
        out.push_back(std::move(frame));
      }
      m_frame.clear();
      m_afterEscape = false;
      m_noise = false;
      continue;
    }
    if (m_noise) continue;
    // A second 0x7D right after an escape is taken as data, as 0x7D ^ 0x20 = 0x5D.
    if (b == kEscape && !m_afterEscape) {
      m_afterEscape = true;
      continue;
    }
    // The limit counts unescaped bytes, check bytes included; with the default 4096, the 4097th
    // byte turns the rest of the frame into noise.
    if (m_frame.size() == m_max) {
      m_noise = true;
      m_frame.clear();
      continue;
    }
    m_frame.push_back(m_afterEscape ? static_cast<std::uint8_t>(b ^ kFlip) : b);
    m_afterEscape = false;
  }
  return out;
}

}  // namespace modsim::hdlc
