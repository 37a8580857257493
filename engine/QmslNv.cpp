// NV item backup and restore through the NV item library over the Diagnostics port.
#include "device/AnsiText.h"
#include "engine/KeptBackups.h"
#include "engine/UpdateEngine.h"
#include "engine/WholePackageTexts.h"
#include "platform/core/Clock.h"
#include "platform/core/Paths.h"
#include "platform/core/StopSignals.h"
#include "platform/core/Text.h"
#include "platform/diag/DiagFrames.h"
#include "platform/diag/QLib.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <vector>

namespace {

constexpr int NV_READ_ATTEMPTS = 2;
constexpr int NV_WRITE_ATTEMPTS = 2;
constexpr unsigned short NV_STATUS_UNSET = 0xFFFF;

// "10, 453, 550"
std::string IdList(const std::vector<int>& ids) {
  std::string list;
  for (int id : ids) list += (list.empty() ? "" : ", ") + std::to_string(id);
  return list;
}

// A read the module answered as "never written" or "no such item": the item holds nothing
// an erase could lose. No answer, a refused packet or any other status says nothing of it.
bool NothingToLose(unsigned char result, unsigned short status) {
  return result == 1 && (status == qm::diag::NV_NOT_ACTIVE || status == qm::diag::NV_BAD_PARAM);
}

bool Connected(QLIB_HANDLE handle) { return handle != nullptr && handle != QLIB_INVALID_HANDLE; }

// Connects and checks that the module answers; null when not (the connection is closed).
QLIB_HANDLE ConnectModule(int comNumber) {
  QLIB_SetLibraryMode(0);
  QLIB_HANDLE handle = QLIB_ConnectServer(static_cast<unsigned int>(comNumber));
  if (!Connected(handle)) return nullptr;
  if (!QLIB_IsPhoneConnected(handle)) {
    QLIB_DisconnectServer(handle);
    return nullptr;
  }
  return handle;
}

}  // namespace

int CUpdateEngine::LoadNvItemList(const std::wstring& listPath, int* count) {
  if (listPath.empty()) return 0;
  std::string content;
  // A missing or unreadable list gives no items.
  if (!qm::ReadFile(WideToAnsi(listPath), &content)) content.clear();
  std::istringstream in(content);
  std::string line;
  int filled = 0;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    // The table has NV_ITEM_SLOTS slots; further lines are left out.
    if (filled == NV_ITEM_SLOTS) break;
    NvItem& item = m_nvItems[filled];
    std::size_t firstBlank = line.find(' ');
    std::string idText = firstBlank == std::string::npos ? "" : line.substr(0, firstBlank);
    item.id = std::atoi(idText.c_str());
    std::size_t lastBlank = line.rfind(' ');
    std::string name = lastBlank == std::string::npos ? line : line.substr(lastBlank);
    std::memset(item.name, 0, sizeof item.name);
    std::memcpy(item.name, name.data(), std::min(name.size(), sizeof item.name - 1));
    item.backedUp = false;
    ++filled;
  }
  *count = filled;
  return 1;
}

int CUpdateEngine::QmslBackupNv(const Reporter& report, const std::wstring& baseFolder, std::wstring* backupPath,
                               int count, int comNumber, bool eraseAll) {
  std::string folder = WideToAnsi(baseFolder) + "/NVBAK";
  if (!qm::FileExists(folder)) qm::MakeDirs(folder);
  std::string path = folder + qm::FormatCut(64, "/Time_%d_nvbak.bin", static_cast<int>(GetTickCount()));
  *backupPath = AnsiToWide(path);

  if (!KeepEarlierBackup(report, path)) return 0;
  // Made anew: a file that appeared in between is not emptied.
  std::FILE* file = std::fopen(path.c_str(), "wxb");
  if (!file) {
    report.Say(wp_text::NvBackupFileFailed, path, std::strerror(errno));
    return 0;
  }
  QLIB_HANDLE handle = ConnectModule(comNumber);
  if (!handle) {
    std::fclose(file);
    return 0;
  }
  std::vector<int> notRead;
  std::vector<int> mayBeLost;
  std::uintmax_t records = 0;
  bool written = true;
  for (int i = 0; i < count && i < NV_ITEM_SLOTS; ++i) {
    NvItem& item = m_nvItems[i];
    unsigned short status = NV_STATUS_UNSET;
    unsigned char result = 0;
    // Both attempts always run; the second decides.
    for (int attempt = 0; attempt < NV_READ_ATTEMPTS; ++attempt) {
      std::memset(item.data.get(), 0, NV_ITEM_DATA_BYTES);
      result = QLIB_DIAG_NV_READ_F(handle, static_cast<unsigned short>(item.id), item.data.get(), NV_ITEM_DATA_BYTES,
                                   &status);
    }
    item.backedUp = result == 1 && status == 0;
    if (!item.backedUp) {
      notRead.push_back(item.id);
      if (!NothingToLose(result, status)) mayBeLost.push_back(item.id);
      continue;
    }
    ++records;
    written = written && std::fwrite(item.data.get(), 1, NV_ITEM_DATA_BYTES, file) == NV_ITEM_DATA_BYTES;
  }
  QLIB_DisconnectServer(handle);
  written = std::fclose(file) == 0 && written;
  if (!notRead.empty()) report.Say(wp_text::NvItemsNotRead, IdList(notRead));

  // The file must hold a record of every item read (a full disk or a size limit cuts it).
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  const std::uintmax_t expected = records * NV_ITEM_DATA_BYTES;
  if (!written || error || size != expected) {
    const std::string what = error ? error.message()
                                   : std::to_string(size) + " of " + std::to_string(expected) + " bytes written";
    report.Say(wp_text::NvBackupFileFailed, path, what);
    return 0;
  }
  if (eraseAll && !mayBeLost.empty()) {
    report.Say(wp_text::NvItemsWouldBeLost, IdList(mayBeLost));
    return 0;
  }
  return 1;
}

int CUpdateEngine::QmslRestoreNv(const Reporter& report, int count, int comNumber) {
  // A stop waits for the write-back's end: the items not yet written are only in the
  // NV backup file, which no command writes back. Each exchange has its reply limit.
  qm::HeldStops hold;
  QLIB_HANDLE handle = ConnectModule(comNumber);
  if (!handle) return 0;
  std::vector<int> notWritten;
  for (int i = 0; i < count && i < NV_ITEM_SLOTS; ++i) {
    NvItem& item = m_nvItems[i];
    // An item that was never read holds no value of the module's: writing it would corrupt it.
    if (!item.backedUp) continue;
    unsigned short status = NV_STATUS_UNSET;
    unsigned char result = 0;
    // Both attempts always run; the second decides.
    for (int attempt = 0; attempt < NV_WRITE_ATTEMPTS; ++attempt) {
      status = NV_STATUS_UNSET;
      result = QLIB_DIAG_NV_WRITE_F(handle, static_cast<unsigned short>(item.id), item.data.get(), NV_ITEM_DATA_BYTES,
                                    &status);
    }
    if (result != 1 || status != 0) notWritten.push_back(item.id);
  }
  QLIB_DisconnectServer(handle);
  if (!notWritten.empty()) {
    report.Say(wp_text::NvItemsNotWritten, IdList(notWritten));
    return 0;
  }
  report.AtStake("");  // before the hold ends: a stop waiting for it loses nothing now
  return 1;
}
