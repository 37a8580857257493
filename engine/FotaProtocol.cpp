/*
 * Builds the commands and data packets that a FOTA transfer sends, for the "575" variant and for
 * the default one. MakeFotaConfig picks the variant and the command names. FillFotaFileFacts
 * gathers the file's size and MD5, and for the default variant also its checksum. These facts feed
 * the announce and MD5 commands. Each BuildFotaPacket call reads the next slice of the open file
 * and advances the caller's running total. ReportFotaPacket then logs or prints the result.
 */
#include "engine/FotaProtocol.h"

#include "engine/FotaChecksums.h"
#include "device/LogFile.h"
#include "engine/FotaLogWriter.h"
#include "engine/Md5.h"
#include "platform/core/Text.h"

#include <algorithm>
#include <cinttypes>
#include <cstdarg>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

namespace {

constexpr unsigned char kCtrlZ = 0x1A;
// The file facts read the file in chunks of this size.
constexpr std::size_t kFileFactsChunkBytes = 64 * 1024;

// The printf-format attribute lets the compiler check the arguments of every call.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list copy;
  // The first vsnprintf only measures the text and uses up its va_list, so it is given a copy and
  // the second pass gets the original.
  va_copy(copy, args);
  int n = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  // A negative or zero length gives an empty string. The buffer of text.size() + 1 leaves room for
  // the terminator that vsnprintf writes.
  std::string text(n > 0 ? static_cast<std::size_t>(n) : 0, '\0');
  if (n > 0) std::vsnprintf(text.data(), text.size() + 1, format, args);
  va_end(args);
  return text;
}


bool FitsCommandBuffer(const std::string& text) {
  // The test is strict, so a zeroed buffer keeps at least one trailing zero after the command.
  return text.size() < static_cast<std::size_t>(kFotaCommandBufferBytes);
}

// A command name in the settings too long for the module's command buffer.
void RefuseLongCommand(const std::string& text) {
  WriteFotaLog(CLogFile::LEVEL_ERROR, "FOTA command longer than 99 characters refused: " + text.substr(0, 40) + "...");
}

// Copies a command into a zeroed buffer of kFotaCommandBufferBytes; false (with a log
// line) when it does not fit.
bool MakeCommandBuffer(const std::string& text, FotaBuffer* out) {
  if (!FitsCommandBuffer(text)) {
    RefuseLongCommand(text);
    return false;
  }
  // The value-initialised array is all zeros, so the copied text always ends in a zero byte.
  out->data.reset(new char[kFotaCommandBufferBytes]());
  std::memcpy(out->data.get(), text.data(), text.size());
  out->length = static_cast<int>(text.size());
  return true;
}


// Grows a kept buffer to at least `size` bytes (never shrinks it, so nothing is zeroed twice).
char* Room(std::vector<char>& buffer, std::size_t size) {
  // Pointers returned earlier are invalid after a resize, so only the latest return value may be
  // used.
  if (buffer.size() < size) buffer.resize(size);
  return buffer.data();
}

// Converts to UTF-8, then upper-cases only ASCII letters.
std::string UpperNarrow(const std::wstring& name) { return qm::ToUpperAscii(qm::WideToUtf8(name)); }

bool FileSize(const char* fileName, std::uintmax_t* size) {
  std::error_code ec;
  // The error_code overloads report failure through ec instead of throwing. A missing file, or a
  // size that cannot be read, gives false.
  if (!std::filesystem::exists(fileName, ec)) return false;
  *size = std::filesystem::file_size(fileName, ec);
  return !ec;
}

}  // namespace

FotaConfig MakeFotaConfig(const std::wstring& module, const std::wstring& qxudset,
                          const std::wstring& qxud, const std::wstring& qxudcheck,
                          const std::wstring& qxdelta) {
  FotaConfig cfg;
  // Any module name containing "575" selects that variant.
  cfg.variant = module.find(L"575") != std::wstring::npos ? FotaVariant::V575 : FotaVariant::Default;
  cfg.announceName = UpperNarrow(qxudset);
  cfg.packetName = UpperNarrow(qxud);
  cfg.md5CheckName = UpperNarrow(qxudcheck);
  cfg.deltaName = UpperNarrow(qxdelta);
  return cfg;
}

int Get_AT_total_len_checksum(const FotaConfig& cfg, const Reporter& report, std::uint64_t checksum,
                              std::int32_t fileSize, FotaBuffer* out) {
  // "575" announces only the size; the default variant sends "1", the whole-file checksum and then
  // the size.
  std::string text = cfg.variant == FotaVariant::V575
                         ? Format("%s=%d\r\n", cfg.announceName.c_str(), fileSize)
                         : Format("%s=1,%" PRIu64 ",%d\r\n", cfg.announceName.c_str(), checksum, fileSize);
  if (!MakeCommandBuffer(text, out)) return -1;
  report.Log("Get_AT_total_len_checksum()");
  return out->length;
}

FotaBuild BuildFotaPacket(const FotaConfig& cfg, std::FILE* file, std::int32_t fileSize, int packetIndex,
                          std::int32_t* totalSent, std::int32_t* packetSize, FotaWirePacket* out) {
  const bool is575 = cfg.variant == FotaVariant::V575;
  // A requested size above the variant's packet limit is refused before anything is read.
  if (*packetSize > FotaPacketBytes(cfg.variant)) return FotaBuild::TooLarge;
  const std::uint32_t left = static_cast<std::uint32_t>(fileSize) - static_cast<std::uint32_t>(*totalSent);
  // Never reads past the end of the file. For example, fileSize 1000, totalSent 900 and packetSize
  // 256 give n = 100, after which totalSent becomes 1000 and packetSize becomes 100.
  const std::uint32_t n = std::min(static_cast<std::uint32_t>(*packetSize), left);

  // "575" sends the bytes as read; the default variant sends a stuffed copy.
  char* raw = Room(is575 ? out->data : out->raw, n);
  // A null file or a short read leaves totalSent and packetSize unchanged.
  if (!file || std::fread(raw, 1, n, file) != n) return FotaBuild::ShortRead;
  if (is575) {
    out->sum = FotaCrc32(raw, n);
    out->wireLength = n;
    out->dataLength = static_cast<int>(n);
    out->command = Format("%s=%d,%d,%d\r\n", cfg.packetName.c_str(), out->dataLength,
                          static_cast<std::int32_t>(out->sum), packetIndex);
  } else {
    out->sum = FotaPacketSum(raw, n);
    // In the worst case every byte is 0x1A and is doubled, and one more byte is needed for the end
    // mark, hence 2n + 1.
    char* wire = Room(out->data, 2 * std::size_t{n} + 1);
    const std::size_t stuffed = StuffCtrlZ(raw, n, wire);
    wire[stuffed] = static_cast<char>(kCtrlZ);  // the end mark
    out->wireLength = stuffed + 1;
    // dataLength counts the stuffed bytes without the end mark, while wireLength includes it.
    out->dataLength = static_cast<int>(stuffed);
    out->command = Format("%s=%d,%u,%d\r\n", cfg.packetName.c_str(), out->dataLength, out->sum, packetIndex);
  }
  // The counters move only once the command also fits, so a failed build can be retried from the
  // same place.
  if (!FitsCommandBuffer(out->command)) return FotaBuild::CommandTooLong;
  *packetSize = static_cast<std::int32_t>(n);
  *totalSent += static_cast<std::int32_t>(n);
  return FotaBuild::Built;
}

void ReportFotaPacket(const Reporter& report, FotaBuild result, const FotaWirePacket& packet, int packetIndex) {
  switch (result) {
    case FotaBuild::Built:
      report.Log(Format("Get_AT_send_one_packege():nbuflen_2=%d, pack_sum=%u, pack_num=%d", packet.dataLength,
                          packet.sum, packetIndex));
      break;
    case FotaBuild::ShortRead:
      // A short read is printed, not logged.
      std::printf("read failed!\n");
      break;
    case FotaBuild::CommandTooLong:
      RefuseLongCommand(packet.command);
      break;
    case FotaBuild::TooLarge:
      // A too-large packet is left for the caller to report.
      break;
  }
}

int Get_AT_MD5SUM(const FotaConfig& cfg, const Reporter& report, const char* md5, FotaBuffer* out) {
  // The default variant puts the MD5 in quotes.
  std::string text = cfg.variant == FotaVariant::V575 ? Format("%s=%s\r\n", cfg.md5CheckName.c_str(), md5)
                                                      : Format("%s=\"%s\"\r\n", cfg.md5CheckName.c_str(), md5);
  if (!MakeCommandBuffer(text, out)) return -1;
  report.Log("Get_AT_MD5SUM():" + text);
  // Success returns 1, not the buffer length that the announce returns.
  return 1;
}

int Get_AT_DELTA(const FotaConfig& cfg, const Reporter& report, FotaBuffer* out) {
  // "575" adds "=1" to the delta command.
  std::string text = cfg.deltaName + (cfg.variant == FotaVariant::V575 ? "=1\r\n" : "\r\n");
  if (!MakeCommandBuffer(text, out)) return -1;
  report.Log("Get_AT_DELTA()");
  return 1;
}

// Copies raw to out and writes each 0x1A twice. For example, 41 1A 42 becomes 41 1A 1A 42, and 4
// is returned. out needs room for 2 * size bytes.
std::size_t StuffCtrlZ(const char* raw, std::size_t size, char* out) {
  std::size_t written = 0;
  const char* const end = raw + size;
  while (raw < end) {
    const void* found = std::memchr(raw, kCtrlZ, static_cast<std::size_t>(end - raw));
    const char* next = found ? static_cast<const char*>(found) + 1 : end;
    std::memcpy(out + written, raw, static_cast<std::size_t>(next - raw));
    written += static_cast<std::size_t>(next - raw);
    if (found) out[written++] = static_cast<char>(kCtrlZ);
    raw = next;
  }
  return written;
}

int Get_File_Info(const Reporter& report, const char* fileName, FotaFileFacts* facts) {
  std::uintmax_t size = 0;
  // The size is stored as int32, so larger files are refused.
  if (!FileSize(fileName, &size) || size > INT32_MAX) return -1;
  facts->size = static_cast<std::int32_t>(size);
  std::FILE* file = std::fopen(fileName, "rb");
  if (!file) return -1;
  // A file no larger than kFotaSmallFileBytes returns success with only its size set; checksum and
  // md5 are left as they were.
  if (facts->size <= kFotaSmallFileBytes) {
    std::fclose(file);
    return 0;
  }
  // The byte sum and the MD5 in one pass over the file.
  std::vector<unsigned char> chunk(kFileFactsChunkBytes);
  std::uint64_t sum = 0;
  Md5Context md5;
  Md5Init(&md5);
  std::uintmax_t left = size;
  while (left > 0) {
    std::size_t want = left < chunk.size() ? static_cast<std::size_t>(left) : chunk.size();
    if (std::fread(chunk.data(), 1, want, file) != want) {
      std::fclose(file);
      return -1;
    }
    sum = FotaByteSum(chunk.data(), want, sum);
    Md5Update(&md5, chunk.data(), want);
    left -= want;
  }
  std::fclose(file);
  facts->checksum = FotaWholeFileChecksum(sum);
  unsigned char digest[16];
  Md5Final(&md5, digest);
  const std::string hex = Md5Hex(digest);
  // Copies the terminator as well, so md5 must hold the hex text plus one byte.
  std::memcpy(facts->md5, hex.c_str(), hex.size() + 1);
  report.Log(Format("Get_File_Info():file_name=%s, checksum=%" PRIu64 ", file_size=%d, md5=%s", fileName,
                      facts->checksum, facts->size, facts->md5));
  return 0;
}

int Get_File_MD5(const char* fileName, FotaFileFacts* facts) {
  std::uintmax_t size = 0;
  if (!FileSize(fileName, &size)) {
    std::printf("'%s' is not existed.\n", fileName);
    return -1;
  }
  // Unlike Get_File_Info, an empty file is an error here. Messages are printed, not logged.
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
  std::vector<unsigned char> chunk(kFileFactsChunkBytes);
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

bool FillFotaFileFacts(FotaVariant variant, const Reporter& report, const char* fileName, FotaFileFacts* facts) {
  // "575" gets only the size and MD5; the default variant also gets the checksum.
  if (variant == FotaVariant::V575) return Get_File_MD5(fileName, facts) == 0;
  return Get_File_Info(report, fileName, facts) == 0;
}
