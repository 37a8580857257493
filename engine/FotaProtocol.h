// The FOTA transfer on the wire: the builders of the announce, the data packets, the MD5
// check and the delta start, and the facts about the diff file they carry.
//
// Each builder hands back heap buffers (array new) owned by the caller until it hands
// them to a send operation of the serial link, which frees them after writing. One copy
// serves both front ends: a builder writes its line into the reporter's log, if it has one.
#pragma once
#include "device/Reporter.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

enum class FotaVariant { Default, V575 };

// Packet size of each variant, in bytes.
constexpr std::int32_t kFotaPacketBytesDefault = 0xFC00;
constexpr std::int32_t kFotaPacketBytes575 = 0x7FC00;
// Every command is built in a buffer of this size: at most 99 characters with its CR LF.
constexpr int kFotaCommandBufferBytes = 100;
// Files of this size or less get no checksum and no MD5 in the default variant.
constexpr std::int32_t kFotaSmallFileBytes = 36;

// The variant and the upper-cased command names, as the settings give them.
struct FotaConfig {
  FotaVariant variant = FotaVariant::Default;
  std::string announceName;  // QXUDSET
  std::string packetName;    // QXUD
  std::string md5CheckName;  // QXUDCHECK
  std::string deltaName;     // QXDELTA
};

// "575" when the module name contains "575" (case-sensitive), else the default variant.
FotaConfig MakeFotaConfig(const std::wstring& module, const std::wstring& qxudset,
                          const std::wstring& qxud, const std::wstring& qxudcheck,
                          const std::wstring& qxdelta);
// The same from the loaded settings, read afresh at every call.
FotaConfig CurrentFotaConfig();

inline std::int32_t FotaPacketBytes(FotaVariant v) {
  return v == FotaVariant::V575 ? kFotaPacketBytes575 : kFotaPacketBytesDefault;
}
// Number of packets a file of `size` bytes needs (0 for an empty file).
inline int FotaPacketCount(std::int32_t size, FotaVariant v) {
  std::int32_t p = FotaPacketBytes(v);
  return size <= 0 ? 0 : static_cast<int>(size / p + (size % p ? 1 : 0));
}

struct FotaBuffer {
  std::unique_ptr<char[]> data;
  int length = 0;
  // The hand-over to a send operation, which frees the buffer after writing it.
  char* Release() { return data.release(); }
};

// A packet as it goes on the wire, built into buffers that are kept from one packet to
// the next.
struct FotaWirePacket {
  std::string command;         // the packet command with its CR LF
  std::vector<char> data;      // what follows it (stuffed and closed by the end mark in the default variant)
  std::size_t wireLength = 0;  // how much of `data` goes on the wire
  int dataLength = 0;          // the command's length field (stuffed length, or raw length in "575")
  std::uint32_t sum = 0;       // the packet sum, or the "575" CRC
  std::vector<char> raw;       // the packet as read from the file (default variant)
};
enum class FotaBuild { Built, TooLarge, ShortRead, CommandTooLong };

// The facts the transfer needs about the diff file; a fact not computed keeps its start value.
struct FotaFileFacts {
  std::int32_t size = 0;
  std::uint64_t checksum = 0;
  char md5[100] = {};  // 32 lower-case hex digits, or empty
};

// Announce. Returns the number of characters, or -1 (nothing allocated) when the
// command would not fit its buffer.
int Get_AT_total_len_checksum(const FotaConfig& cfg, const Reporter& report, std::uint64_t checksum,
                              std::int32_t fileSize, FotaBuffer* out);

// Next packet read from `file` at its current position, into `out`, reusing its
// buffers. `packetSize` is in: the size asked for, out: this packet's raw length. No
// side effect: what the builder prints or logs is left to ReportFotaPacket, so a packet
// can be built before its turn. On a failure `totalSent` is unchanged.
FotaBuild BuildFotaPacket(const FotaConfig& cfg, std::FILE* file, std::int32_t fileSize, int packetIndex,
                          std::int32_t* totalSent, std::int32_t* packetSize, FotaWirePacket* out);
// What the builder says of a packet when its turn comes: its log line ("read failed!" on
// standard output after a short read; a line in the log for a command too long).
void ReportFotaPacket(const Reporter& report, FotaBuild result, const FotaWirePacket& packet, int packetIndex);

// MD5 check. 1, or -1 when the command would not fit.
int Get_AT_MD5SUM(const FotaConfig& cfg, const Reporter& report, const char* md5, FotaBuffer* out);
// Delta start. 1, or -1 when the command would not fit.
int Get_AT_DELTA(const FotaConfig& cfg, const Reporter& report, FotaBuffer* out);

// Copies `size` raw bytes to `out` with every 0x1A doubled; the stuffed length. `out`
// has room for twice `size`.
std::size_t StuffCtrlZ(const char* raw, std::size_t size, char* out);

// Default variant: size, whole-file checksum and MD5 (the latter two only for files
// longer than kFotaSmallFileBytes). 0 success; -1 when the file is missing, is no
// regular file, is larger than a signed 32-bit size or cannot be read.
int Get_File_Info(const Reporter& report, const char* fileName, FotaFileFacts* facts);
// "575" variant: size and MD5. 0 success, -1 failure (with a line on standard output).
int Get_File_MD5(const char* fileName, FotaFileFacts* facts);
// The file facts of a FOTA run, computed once whichever front end runs it: the default
// variant's or the "575" variant's. False when a fact the transfer needs is missing.
bool FillFotaFileFacts(FotaVariant variant, const Reporter& report, const char* fileName, FotaFileFacts* facts);

