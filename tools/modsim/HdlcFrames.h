// The module's own framing of the Diagnostics port, kept apart from the tool's so that
// the simulator judges the tool's frames instead of agreeing with them: a frame is the
// packet and its frame check sequence (CRC-16/X.25, low byte first), with 0x7E and
// 0x7D sent as 0x7D and the byte XOR 0x20, closed by the flag 0x7E.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace modsim::hdlc {

using Bytes = std::vector<std::uint8_t>;

// CRC-16/X.25 (also known as CRC-16/IBM-SDLC) of the bytes.
std::uint16_t FrameCheck(const std::uint8_t* data, std::size_t size);

// The packet as a frame on the line.
Bytes Wrap(const Bytes& packet);

struct Received {
  Bytes packet;         // without its frame check sequence
  bool intact = false;  // the check sequence matched (false for a frame too short to hold one)
};

// Takes bytes off the line and hands out each frame as its flag arrives. Flags with
// nothing between them are skipped. Bytes beyond `maxFrameBytes` without a flag are line
// noise: they are thrown away up to the next flag, so memory stays bounded.
class Unwrapper {
public:
  explicit Unwrapper(std::size_t maxFrameBytes = 4096) : m_max(maxFrameBytes) {}
  std::vector<Received> Take(const std::uint8_t* data, std::size_t size);

private:
  std::size_t m_max;
  Bytes m_frame;
  bool m_afterEscape = false;
  bool m_noise = false;
};

}  // namespace modsim::hdlc
