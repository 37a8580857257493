// The module's own reading and writing of the DIAG packets its Diagnostics port takes,
// kept apart from the tool's so that the simulator judges the tool's packets instead of
// agreeing with them. Pure: a packet in, a request out; a reply's fields in, bytes out.
#pragma once
#include "tools/modsim/HdlcFrames.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace modsim::diagpkt {

using hdlc::Bytes;

// Command codes (the first byte of a packet).
constexpr std::uint8_t CODE_VERSION = 0x00;      // {0x00}: version request
constexpr std::uint8_t CODE_BAD_COMMAND = 0x13;  // answer to a packet the module does not know
constexpr std::uint8_t CODE_BAD_LENGTH = 0x15;   // answer to a known command of the wrong length
constexpr std::uint8_t CODE_NV_READ = 0x26;
constexpr std::uint8_t CODE_NV_WRITE = 0x27;
constexpr std::uint8_t CODE_SUBSYSTEM = 0x4B;    // {0x4B, 0x65, 0x01, 0x00}: switch to download mode
constexpr std::uint8_t SUBSYSTEM_DOWNLOAD = 0x65;
constexpr std::uint16_t SUBSYSTEM_DOWNLOAD_SWITCH = 0x0001;

// An NV packet: code, item id (low byte first), the item's 128 bytes, status (low byte first).
constexpr std::size_t NV_DATA_BYTES = 128;
constexpr std::size_t NV_ID_AT = 1;
constexpr std::size_t NV_DATA_AT = 3;
constexpr std::size_t NV_STATUS_AT = NV_DATA_AT + NV_DATA_BYTES;
constexpr std::size_t NV_PACKET_BYTES = NV_STATUS_AT + 2;

// NV status words the module answers with.
constexpr std::uint16_t STATUS_DONE = 0;
constexpr std::uint16_t STATUS_FAIL = 4;
constexpr std::uint16_t STATUS_NOT_ACTIVE = 5;  // the item was never written
constexpr std::uint16_t STATUS_BAD_PARAM = 6;   // no such item

// A refusal echoes at most this many bytes of the packet it refuses.
constexpr std::size_t REFUSAL_ECHO_BYTES = 16;

enum class Kind { Version, DownloadSwitch, NvRead, NvWrite, BadLength, Unknown };

struct Request {
  Kind kind = Kind::Unknown;
  std::uint16_t itemId = 0;  // NV read and write
  std::string data;          // NV read and write: the 128 bytes
  std::uint16_t status = 0;  // NV read and write: as the host sent it
};

// What the packet asks for.
Request ReadRequest(const Bytes& packet);

// The version reply: dates and times, the version folder (the model's first 8
// characters, blank-filled), station class, revisions and model numbers.
Bytes VersionReply(const std::string& model);
// The answer to an NV read or write (`code`): the item, its data (cut or zero-filled to
// 128 bytes) and the status.
Bytes NvReply(std::uint8_t code, std::uint16_t itemId, const std::string& data, std::uint16_t status);
// A refusal `code` followed by the start of the refused packet.
Bytes Refusal(std::uint8_t code, const Bytes& packet);

}  // namespace modsim::diagpkt
