// The FOTA transfer on the wire: the builders of the announce, the data packets, the MD5
// check and the delta start, and the facts about the diff file they carry.
//
// Each builder hands back heap buffers (array new) that belong to the caller; the send
// operations of the serial link free them after writing. One copy serves both front
// ends: with FotaLog::Gui a builder also writes its line to "Quenmark_Foat.log".
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

enum class FotaVariant { Default, V575 };
enum class FotaLog { Console, Gui };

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
  char* data = nullptr;
  int length = 0;
};
struct FotaPacket {
  FotaBuffer command;
  FotaBuffer data;
  FotaBuffer endMark;  // the single 0x1A that closes a default-variant packet
};

// The facts the transfer needs about the diff file; a fact not computed keeps its start value.
struct FotaFileFacts {
  std::int32_t size = 0;
  std::uint64_t checksum = 0;
  char md5[100] = {};  // 32 lower-case hex digits, or empty
};

// Announce. Returns the number of characters, or -1 (nothing allocated) when the
// command would not fit its buffer.
int Get_AT_total_len_checksum(const FotaConfig& cfg, FotaLog log, std::uint64_t checksum,
                              std::int32_t fileSize, FotaBuffer* out);

// Next packet read from `file` at its current position. `packetSize` is in: the size
// asked for, out: this packet's raw length. Returns the number of command characters,
// or -1 when the size is too large, the read comes up short, the file is not open or
// the command would not fit; then nothing is allocated and `totalSent` is unchanged.
int Get_AT_send_one_packege(const FotaConfig& cfg, FotaLog log, std::FILE* file,
                            std::int32_t fileSize, int packetIndex, std::int32_t* totalSent,
                            std::int32_t* packetSize, FotaPacket* out);

// MD5 check. 1, or -1 when the command would not fit.
int Get_AT_MD5SUM(const FotaConfig& cfg, FotaLog log, const char* md5, FotaBuffer* out);
// Delta start. 1, or -1 when the command would not fit.
int Get_AT_DELTA(const FotaConfig& cfg, FotaLog log, FotaBuffer* out);

// Doubles every 0x1A byte in place; `data` has room for twice `*length` bytes.
void convert_ctrl_z(char* data, int* length);

// Default variant: size, whole-file checksum and MD5 (the latter two only for files
// longer than kFotaSmallFileBytes). 0 success; -1 when the file is missing, is no
// regular file, is larger than a signed 32-bit size or cannot be read.
int Get_File_Info(FotaLog log, const char* fileName, FotaFileFacts* facts);
// "575" variant: size and MD5. 0 success, -1 failure (with a line on standard output).
int Get_File_MD5(const char* fileName, FotaFileFacts* facts);
// The file facts of a FOTA run, computed once whichever front end runs it: the default
// variant's or the "575" variant's. False when a fact the transfer needs is missing.
bool FillFotaFileFacts(FotaVariant variant, FotaLog log, const char* fileName, FotaFileFacts* facts);

// The last line a builder formatted (the GUI copies also write it to the log).
extern std::wstring g_strFotaLog;
