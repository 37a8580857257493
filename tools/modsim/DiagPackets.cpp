/*
 * Reads a DIAG packet into a Request by its exact size and first byte, and builds the version, NV
 * and refusal replies as raw packets that the caller still has to frame.
 */
#include "tools/modsim/DiagPackets.h"

#include <algorithm>

namespace modsim::diagpkt {

namespace {

std::uint16_t Le16At(const Bytes& packet, std::size_t at) {
  // Low byte first: the bytes {0x01, 0x00} give 1. Callers check the size first so that at + 1 is
  // in range.
  return static_cast<std::uint16_t>(packet[at] | (packet[at + 1] << 8));
}

void PutLe16(Bytes& out, std::size_t at, std::uint16_t value) {
  out[at] = static_cast<std::uint8_t>(value & 0xFF);
  out[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

bool IsDownloadSwitch(const Bytes& packet) {
  return packet.size() == 4 && packet[0] == CODE_SUBSYSTEM && packet[1] == SUBSYSTEM_DOWNLOAD &&
         Le16At(packet, 2) == SUBSYSTEM_DOWNLOAD_SWITCH;
}

}  // namespace

Request ReadRequest(const Bytes& packet) {
  Request request;
  // Version and download switch need their exact sizes. A longer packet with the same first byte
  // has no NV code, so it stays Unknown.
  if (packet.size() == 1 && packet[0] == CODE_VERSION) {
    request.kind = Kind::Version;
  } else if (IsDownloadSwitch(packet)) {
    request.kind = Kind::DownloadSwitch;
  } else if (!packet.empty() && (packet[0] == CODE_NV_READ || packet[0] == CODE_NV_WRITE)) {
    // A packet with an NV code but not exactly 133 bytes (1 + 2 + 128 + 2) is BadLength rather
    // than Unknown, and so gets the bad-length refusal.
    if (packet.size() != NV_PACKET_BYTES) {
      request.kind = Kind::BadLength;
      return request;
    }
    request.kind = packet[0] == CODE_NV_READ ? Kind::NvRead : Kind::NvWrite;
    request.itemId = Le16At(packet, NV_ID_AT);
    // Bytes 3 through 130: the 128 between the item id and the status.
    request.data.assign(packet.begin() + NV_DATA_AT, packet.begin() + NV_STATUS_AT);
    request.status = Le16At(packet, NV_STATUS_AT);
  }
  return request;
}

Bytes VersionReply(const std::string& model) {
  const std::string dates = "Dec 14 202612:00:00Dec 14 202612:00:00";
  // substr takes at most 8 characters, and resize pads a shorter model with blanks, so "AB12"
  // becomes "AB12" followed by four blanks.
  std::string folder = model.substr(0, 8);
  folder.resize(8, ' ');
  const std::uint8_t tail[] = {0x01, 0x06, 0x30, 0x01, 0x00, 0x01, 0x01, 0x00};
  // Laid out in one string first: GCC 12 sees an insert into a one-byte vector as out of
  // bounds (-Warray-bounds).
  std::string laid(1, static_cast<char>(CODE_VERSION));
  laid += dates;
  laid += folder;
  laid.append(std::begin(tail), std::end(tail));
  return Bytes(laid.begin(), laid.end());
}

Bytes NvReply(std::uint8_t code, std::uint16_t itemId, const std::string& data, std::uint16_t status) {
  Bytes reply(NV_PACKET_BYTES, 0);
  reply[0] = code;
  PutLe16(reply, NV_ID_AT, itemId);
  // Longer data is cut at 128 bytes. Shorter data leaves the zeros from the constructor, so an
  // empty string gives 128 zero bytes.
  std::copy_n(data.begin(), std::min(data.size(), NV_DATA_BYTES), reply.begin() + NV_DATA_AT);
  PutLe16(reply, NV_STATUS_AT, status);
  return reply;
}

Bytes Refusal(std::uint8_t code, const Bytes& packet) {
  // A 40-byte packet echoes its first 16 bytes, which gives a 17-byte reply. An empty packet gives
  // the code alone.
  const std::size_t echoed = std::min(packet.size(), REFUSAL_ECHO_BYTES);
  // Sized first: GCC 12 sees an insert into a one-byte vector as out of bounds (-Warray-bounds).
  Bytes reply(1 + echoed);
  reply[0] = code;
  std::copy_n(packet.begin(), echoed, reply.begin() + 1);
  return reply;
}

}  // namespace modsim::diagpkt
