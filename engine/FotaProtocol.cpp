#include "engine/FotaProtocol.h"

#include "engine/FotaChecksums.h"
#include "engine/FotaLogWriter.h"
#include "engine/Md5.h"
#include "platform/core/Text.h"

#include <cinttypes>
#include <cstdarg>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

std::wstring g_strFotaLog;

namespace {

constexpr unsigned char kCtrlZ = 0x1A;
constexpr std::size_t kFileSumChunkBytes = 6144;
constexpr std::size_t kFileMd5ChunkBytes = 4096;

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list copy;
  va_copy(copy, args);
  int n = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string text(n > 0 ? static_cast<std::size_t>(n) : 0, '\0');
  if (n > 0) std::vsnprintf(text.data(), text.size() + 1, format, args);
  va_end(args);
  return text;
}

// Formats the builder's log line; the GUI copy also writes it at level 3.
void LogLine(FotaLog log, const std::string& line) {
  g_strFotaLog = qm::Utf8ToWide(line);
  if (log == FotaLog::Gui) WriteFotaLog(3, line);
}

// Copies a command into a zeroed buffer of kFotaCommandBufferBytes; false when it does
// not fit (a command name in the settings too long for the module's command buffer).
bool MakeCommandBuffer(const std::string& text, FotaBuffer* out) {
  if (text.size() >= static_cast<std::size_t>(kFotaCommandBufferBytes)) {
    WriteFotaLog(1, "FOTA command longer than 99 characters refused: " + text.substr(0, 40) + "...");
    return false;
  }
  out->data = new char[kFotaCommandBufferBytes]();
  std::memcpy(out->data, text.data(), text.size());
  out->length = static_cast<int>(text.size());
  return true;
}

std::string UpperNarrow(const std::wstring& name) { return qm::ToUpperAscii(qm::WideToUtf8(name)); }

bool FileSize(const char* fileName, std::uintmax_t* size) {
  std::error_code ec;
  if (!std::filesystem::exists(fileName, ec)) return false;
  *size = std::filesystem::file_size(fileName, ec);
  return !ec;
}

}  // namespace

FotaConfig MakeFotaConfig(const std::wstring& module, const std::wstring& qxudset,
                          const std::wstring& qxud, const std::wstring& qxudcheck,
                          const std::wstring& qxdelta) {
  FotaConfig cfg;
  cfg.variant = module.find(L"575") != std::wstring::npos ? FotaVariant::V575 : FotaVariant::Default;
  cfg.announceName = UpperNarrow(qxudset);
  cfg.packetName = UpperNarrow(qxud);
  cfg.md5CheckName = UpperNarrow(qxudcheck);
  cfg.deltaName = UpperNarrow(qxdelta);
  return cfg;
}

int Get_AT_total_len_checksum(const FotaConfig& cfg, FotaLog log, std::uint64_t checksum,
                              std::int32_t fileSize, FotaBuffer* out) {
  std::string text = cfg.variant == FotaVariant::V575
                         ? Format("%s=%d\r\n", cfg.announceName.c_str(), fileSize)
                         : Format("%s=1,%" PRIu64 ",%d\r\n", cfg.announceName.c_str(), checksum, fileSize);
  if (!MakeCommandBuffer(text, out)) return -1;
  LogLine(log, "Get_AT_total_len_checksum()");
  return out->length;
}

int Get_AT_send_one_packege(const FotaConfig& cfg, FotaLog log, std::FILE* file,
                            std::int32_t fileSize, int packetIndex, std::int32_t* totalSent,
                            std::int32_t* packetSize, FotaPacket* out) {
  const bool is575 = cfg.variant == FotaVariant::V575;
  if (*packetSize > FotaPacketBytes(cfg.variant)) return -1;
  std::uint32_t left = static_cast<std::uint32_t>(fileSize) - static_cast<std::uint32_t>(*totalSent);
  std::uint32_t n = std::min(static_cast<std::uint32_t>(*packetSize), left);

  std::vector<char> data(is575 ? n : 2 * n);
  if (!file || std::fread(data.data(), 1, n, file) != n) {
    std::printf("read failed!\n");
    return -1;
  }
  std::uint32_t sum;
  int dataLength = static_cast<int>(n);
  if (is575) {
    sum = FotaCrc32(data.data(), n);
  } else {
    sum = FotaPacketSum(data.data(), n);
    convert_ctrl_z(data.data(), &dataLength);
  }
  std::string command =
      is575 ? Format("%s=%d,%d,%d\r\n", cfg.packetName.c_str(), dataLength, static_cast<std::int32_t>(sum), packetIndex)
            : Format("%s=%d,%u,%d\r\n", cfg.packetName.c_str(), dataLength, sum, packetIndex);
  FotaPacket packet;
  if (!MakeCommandBuffer(command, &packet.command)) return -1;
  packet.data.data = new char[data.size() ? data.size() : 1];
  std::memcpy(packet.data.data, data.data(), static_cast<std::size_t>(dataLength));
  packet.data.length = dataLength;
  packet.endMark.data = new char[1]{static_cast<char>(kCtrlZ)};
  packet.endMark.length = 1;
  *out = packet;

  *packetSize = static_cast<std::int32_t>(n);
  *totalSent += static_cast<std::int32_t>(n);
  LogLine(log, Format("Get_AT_send_one_packege():nbuflen_2=%d, pack_sum=%u, pack_num=%d", dataLength, sum,
                      packetIndex));
  return packet.command.length;
}

int Get_AT_MD5SUM(const FotaConfig& cfg, FotaLog log, const char* md5, FotaBuffer* out) {
  std::string text = cfg.variant == FotaVariant::V575 ? Format("%s=%s\r\n", cfg.md5CheckName.c_str(), md5)
                                                      : Format("%s=\"%s\"\r\n", cfg.md5CheckName.c_str(), md5);
  if (!MakeCommandBuffer(text, out)) return -1;
  LogLine(log, "Get_AT_MD5SUM():" + text);
  return 1;
}

int Get_AT_DELTA(const FotaConfig& cfg, FotaLog log, FotaBuffer* out) {
  std::string text = cfg.deltaName + (cfg.variant == FotaVariant::V575 ? "=1\r\n" : "\r\n");
  if (!MakeCommandBuffer(text, out)) return -1;
  LogLine(log, "Get_AT_DELTA()");
  return 1;
}

void convert_ctrl_z(char* data, int* length) {
  std::vector<char> stuffed;
  stuffed.reserve(2 * static_cast<std::size_t>(*length));
  for (int i = 0; i < *length; ++i) {
    stuffed.push_back(data[i]);
    if (static_cast<unsigned char>(data[i]) == kCtrlZ) stuffed.push_back(data[i]);
  }
  if (!stuffed.empty()) std::memcpy(data, stuffed.data(), stuffed.size());
  *length = static_cast<int>(stuffed.size());
  g_strFotaLog = qm::Utf8ToWide(Format("convert_ctrl_z():buff_len=%d", *length));
}

int Get_File_Info(FotaLog log, const char* fileName, FotaFileFacts* facts) {
  std::uintmax_t size = 0;
  if (!FileSize(fileName, &size) || size > INT32_MAX) return -1;
  facts->size = static_cast<std::int32_t>(size);
  std::FILE* file = std::fopen(fileName, "rb");
  if (!file) return -1;
  if (facts->size <= kFotaSmallFileBytes) {
    std::fclose(file);
    return 0;
  }
  std::vector<unsigned char> chunk(kFileSumChunkBytes);
  std::uint64_t sum = 0;
  std::uintmax_t left = size;
  while (left > 0) {
    std::size_t want = left < chunk.size() ? static_cast<std::size_t>(left) : chunk.size();
    if (std::fread(chunk.data(), 1, want, file) != want) {
      std::fclose(file);
      return -1;
    }
    sum = FotaByteSum(chunk.data(), want, sum);
    left -= want;
  }
  std::fclose(file);
  facts->checksum = FotaWholeFileChecksum(sum);
  if (Md5OfFile(fileName, facts->md5) != 0) return -1;
  LogLine(log, Format("Get_File_Info():file_name=%s, checksum=%" PRIu64 ", file_size=%d, md5=%s", fileName,
                      facts->checksum, facts->size, facts->md5));
  return 0;
}

int Get_File_MD5(const char* fileName, FotaFileFacts* facts) {
  std::uintmax_t size = 0;
  if (!FileSize(fileName, &size)) {
    std::printf("'%s' is not existed.\n", fileName);
    return -1;
  }
  if (size == 0 || size > INT32_MAX) {
    std::printf("Get the size of '%s' failed!\n", fileName);
    return -1;
  }
  facts->size = static_cast<std::int32_t>(size);
  std::FILE* file = std::fopen(fileName, "rb");
  if (!file) {
    std::printf("open '%s' failed! \n", fileName);
    return -1;
  }
  Md5Context ctx;
  Md5Init(&ctx);
  std::vector<unsigned char> chunk(kFileMd5ChunkBytes);
  std::uintmax_t left = size;
  while (left > 0) {
    std::size_t want = left < chunk.size() ? static_cast<std::size_t>(left) : chunk.size();
    if (std::fread(chunk.data(), 1, want, file) != want) {
      std::printf("read '%s' failed!\n", fileName);
      std::fclose(file);
      return -1;
    }
    Md5Update(&ctx, chunk.data(), want);
    left -= want;
  }
  std::fclose(file);
  unsigned char digest[16];
  Md5Final(&ctx, digest);
  std::string hex = Md5Hex(digest);
  std::memcpy(facts->md5, hex.c_str(), hex.size() + 1);
  return 0;
}

bool FillFotaFileFacts(FotaVariant variant, FotaLog log, const char* fileName, FotaFileFacts* facts) {
  if (variant == FotaVariant::V575) return Get_File_MD5(fileName, facts) == 0;
  return Get_File_Info(log, fileName, facts) == 0;
}
