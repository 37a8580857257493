// DIAG packets in HDLC frames, as the Diagnostics port carries them: pure build and
// parse, bytes in and a value out, for the tool (NV item library, download switch).
// Header only. The module simulator lays out the same packets with code of its own.
//
// A frame is the packet, its CRC-16/X.25 (low byte first), all escaped (0x7E and 0x7D
// become 0x7D followed by the byte XOR 0x20), then the flag 0x7E.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qm::diag {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint8_t HDLC_FLAG = 0x7E;
constexpr std::uint8_t HDLC_ESCAPE = 0x7D;
constexpr std::uint8_t HDLC_ESCAPE_XOR = 0x20;

// Command codes.
constexpr std::uint8_t CMD_VERSION = 0x00;      // version request ("is the module there")
constexpr std::uint8_t CMD_BAD_COMMAND = 0x13;  // the module's answer to a packet it does not know
constexpr std::uint8_t CMD_BAD_LENGTH = 0x15;   // ... to a known command of the wrong length
constexpr std::uint8_t CMD_NV_READ = 0x26;
constexpr std::uint8_t CMD_NV_WRITE = 0x27;
constexpr std::uint8_t CMD_SUBSYSTEM = 0x4B;

// An NV packet: code, item id (LE16), 128 data bytes, status (LE16).
constexpr std::size_t NV_ITEM_BYTES = 128;
constexpr std::size_t NV_PACKET_BYTES = 1 + 2 + NV_ITEM_BYTES + 2;
// The version reply: code and 54 bytes of dates, versions and model numbers.
constexpr std::size_t VERSION_REPLY_BYTES = 55;
// The longest packet either side sends: a refusal that echoes a whole NV packet.
constexpr std::size_t MAX_PACKET_BYTES = 1 + NV_PACKET_BYTES;

// NV status words.
constexpr std::uint16_t NV_DONE = 0;
constexpr std::uint16_t NV_FAIL = 4;
constexpr std::uint16_t NV_NOT_ACTIVE = 5;  // the item was never written
constexpr std::uint16_t NV_BAD_PARAM = 6;

// CRC-16/X.25: reflected polynomial 0x1021, start 0xFFFF, result inverted.
inline std::uint16_t Crc16X25(const std::uint8_t* data, std::size_t size) {
  std::uint16_t crc = 0xFFFF;
  for (std::size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? static_cast<std::uint16_t>((crc >> 1) ^ 0x8408) : static_cast<std::uint16_t>(crc >> 1);
  }
  return static_cast<std::uint16_t>(~crc);
}
inline std::uint16_t Crc16X25(const Bytes& data) { return Crc16X25(data.data(), data.size()); }

// The packet with its CRC, escaped, ending in the flag.
inline Bytes EncodeFrame(const Bytes& packet) {
  Bytes raw = packet;
  const std::uint16_t crc = Crc16X25(packet);
  raw.push_back(static_cast<std::uint8_t>(crc & 0xFF));
  raw.push_back(static_cast<std::uint8_t>(crc >> 8));
  Bytes frame;
  frame.reserve(raw.size() + 8);
  for (std::uint8_t b : raw) {
    if (b == HDLC_FLAG || b == HDLC_ESCAPE) {
      frame.push_back(HDLC_ESCAPE);
      frame.push_back(static_cast<std::uint8_t>(b ^ HDLC_ESCAPE_XOR));
    } else {
      frame.push_back(b);
    }
  }
  frame.push_back(HDLC_FLAG);
  return frame;
}

// One frame taken off the line.
struct Frame {
  Bytes packet;        // without CRC
  bool crcOk = false;  // false also for a frame too short to hold a CRC
};

// Collects bytes and hands out every complete frame. Empty frames (a flag right after
// a flag, as some hosts send one before each frame) are skipped. A frame longer than
// any packet with its CRC is noise (a port that talks without flags): its bytes are
// dropped as they come up to the next flag, so the decoder never holds more than that.
class FrameDecoder {
public:
  static constexpr std::size_t MAX_FRAME_BYTES = MAX_PACKET_BYTES + 2;

  std::vector<Frame> Feed(const std::uint8_t* data, std::size_t size) {
    std::vector<Frame> frames;
    for (std::size_t i = 0; i < size; ++i) {
      const std::uint8_t b = data[i];
      if (b == HDLC_FLAG) {
        if (!m_raw.empty() && !m_overlong) frames.push_back(Finish());
        m_raw.clear();
        m_escaped = false;
        m_overlong = false;
      } else if (m_overlong) {
        continue;
      } else if (b == HDLC_ESCAPE) {
        m_escaped = true;
      } else if (m_raw.size() == MAX_FRAME_BYTES) {
        m_overlong = true;
        m_raw.clear();
        m_escaped = false;
      } else {
        m_raw.push_back(m_escaped ? static_cast<std::uint8_t>(b ^ HDLC_ESCAPE_XOR) : b);
        m_escaped = false;
      }
    }
    return frames;
  }
  std::vector<Frame> Feed(const Bytes& data) { return Feed(data.data(), data.size()); }
  std::vector<Frame> Feed(const std::string& data) {
    return Feed(reinterpret_cast<const std::uint8_t*>(data.data()), data.size());
  }

private:
  Frame Finish() const {
    Frame frame;
    if (m_raw.size() < 2) {
      frame.packet = m_raw;
      return frame;
    }
    frame.packet.assign(m_raw.begin(), m_raw.end() - 2);
    const std::uint16_t got = static_cast<std::uint16_t>(m_raw[m_raw.size() - 2] | (m_raw[m_raw.size() - 1] << 8));
    frame.crcOk = got == Crc16X25(frame.packet);
    return frame;
  }
  Bytes m_raw;
  bool m_escaped = false;
  bool m_overlong = false;  // dropping a frame too long for any packet
};

inline void PutLe16(Bytes& out, std::uint16_t value) {
  out.push_back(static_cast<std::uint8_t>(value & 0xFF));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
}
inline std::uint16_t GetLe16(const Bytes& in, std::size_t at) {
  return static_cast<std::uint16_t>(in[at] | (in[at + 1] << 8));
}

inline Bytes BuildVersionRequest() { return Bytes{CMD_VERSION}; }

// True when the packet is a whole version reply.
inline bool IsVersionReply(const Bytes& packet) {
  return packet.size() == VERSION_REPLY_BYTES && packet[0] == CMD_VERSION;
}

// An NV read or write packet; `data` gives at most 128 bytes, the rest is zeros.
inline Bytes BuildNvPacket(std::uint8_t command, std::uint16_t itemId, const std::uint8_t* data,
                           std::size_t size, std::uint16_t status) {
  Bytes packet;
  packet.reserve(NV_PACKET_BYTES);
  packet.push_back(command);
  PutLe16(packet, itemId);
  for (std::size_t i = 0; i < NV_ITEM_BYTES; ++i) packet.push_back(data != nullptr && i < size ? data[i] : 0);
  PutLe16(packet, status);
  return packet;
}

struct NvPacket {
  std::uint8_t command = 0;
  std::uint16_t itemId = 0;
  Bytes data;  // 128 bytes
  std::uint16_t status = 0;
};

// An NV read or write packet taken apart; nothing when it is of another kind or length.
inline std::optional<NvPacket> ParseNvPacket(const Bytes& packet) {
  if (packet.size() != NV_PACKET_BYTES) return std::nullopt;
  if (packet[0] != CMD_NV_READ && packet[0] != CMD_NV_WRITE) return std::nullopt;
  NvPacket nv;
  nv.command = packet[0];
  nv.itemId = GetLe16(packet, 1);
  nv.data.assign(packet.begin() + 3, packet.begin() + 3 + NV_ITEM_BYTES);
  nv.status = GetLe16(packet, 3 + NV_ITEM_BYTES);
  return nv;
}

// The subsystem command that sends a module from its Diagnostics port into download mode.
inline Bytes DownloadSwitchPacket() { return Bytes{CMD_SUBSYSTEM, 0x65, 0x01, 0x00}; }

}  // namespace qm::diag
