// The working object of one workflow run (whole-package update, manual NV backup or
// restore, Sahara reset), its records, and the small operations the workflows share.
#pragma once
#include "platform/core/Types.h"

#include <memory>
#include <string>
#include <vector>

class Reporter;
struct LoaderCommand;

// The engine's kind of a port, decided from the port's friendly name.
enum PortKind {
  PORT_KIND_NONE = 0,
  PORT_KIND_AT = 1,
  PORT_KIND_QDLOADER = 2,
  PORT_KIND_DIAG = 9,
};

constexpr int NV_ITEM_DATA_BYTES = 8192;
constexpr int NV_ITEM_SLOTS = 128;
constexpr int NV_ITEM_NAME_BYTES = 64;
constexpr int NV_RESERVE_SLOTS = 10;

// Whether a loader's end decides its step: Required waits for it after its output
// closed (LOADER_END_LIMIT_MS) and fails the step when it has not ended by then.
enum class LoaderEnd { Optional, Required };

// What the user chose for a download.
struct DownloadChoices {
  bool eraseAll = false;  // erase the module before the download
  bool backupNv = false;  // back up the NV partitions first and write them back after an erase
};

// How the erase goes: the whole module, or (when the partition list starts with an
// "erase" row) what the list names.
constexpr int ERASE_MODE_ALL = 1;
constexpr int ERASE_MODE_LISTED = 2;

// One NV item slot of the QMSL backup and restore.
struct NvItem {
  int id = 0;
  // NV_ITEM_DATA_BYTES, zero-filled; on the heap, since an engine holds NV_ITEM_SLOTS of them.
  std::unique_ptr<unsigned char[]> data = std::make_unique<unsigned char[]>(NV_ITEM_DATA_BYTES);
  char name[NV_ITEM_NAME_BYTES] = {};
  // Set by the backup when the item's read succeeded; only such items are written back.
  bool backedUp = false;
};

// One row of the firmware's "rawprogram_nand_" partition list, copied as text.
struct FlashPartition {
  void Clear();

  int used = 0;
  std::wstring PAGES_PER_BLOCK;
  std::wstring SECTOR_SIZE_IN_BYTES;
  std::wstring filename;
  std::wstring label;
  std::wstring last_sector;
  std::wstring num_partition_sectors;
  std::wstring physical_partition_number;
  std::wstring start_sector;
};

class CUpdateEngine {
public:
  CUpdateEngine();  // takes a snapshot of the NV settings
  ~CUpdateEngine();
  CUpdateEngine(const CUpdateEngine&) = delete;
  CUpdateEngine& operator=(const CUpdateEngine&) = delete;

  // Loader runner: runs one external program and watches its output. 1 success, 0 failure
  // (also when a signal killed the program). Its lines go to the reporter's log; the
  // console form echoes the program's output and progress unless `echo` is false.
  int RunToolAndWatch(const Reporter& report, const LoaderCommand& command, int step, bool echo = true,
                      LoaderEnd end = LoaderEnd::Optional);
  // The NV partition read (step 10) of a backup: the loader must end, and the dumps the
  // read list `readStem` names must be complete. 1 success, 0 failure.
  int RunNvBackupLoader(const Reporter& report, const LoaderCommand& command, const std::wstring& readStem);

  // MediaTek download: 0 success, 10 the tool failed, -1 no path.
  int RunMtkDownload(const Reporter& report, const std::wstring& flashXml, bool eraseAll);

  // Firehose download sequence with the user's choices; the result is a DownloadError code.
  int WholePackageDownload(const Reporter& report, std::wstring programmerPath, int comNumber,
                           const DownloadChoices& choices);

  // Firehose NV XML files (read and write XML of the NV partitions).
  // 1 saved, -1 otherwise; *eraseMode (when given) the mode the list's first row asks for.
  int GenerateReadWriteXML(const std::wstring& rawprogramPath, const std::wstring& firmwareFolder,
                           const std::wstring& serialNumber, int* eraseMode = nullptr);
  // Fills m_partitions from the list's rows as MatchNvRows matches them with the NV
  // settings, each slot's label replaced by its setting's text.
  void MatchBackupPartitions(const std::vector<FlashPartition>& rows);
  // NVRESERVE1 to NVRESERVE10 as this run took them.
  std::vector<std::wstring> NvReserve() const;
  // Renames the earlier dumps that stand under the names of the last generated read list,
  // so the NV read writes over none of them; each kept name is reported. One that its row
  // finds empty or short is set aside instead of kept. False when one could not be kept
  // or set aside (reported): the read must not run then.
  bool KeepEarlierNvDumps(const Reporter& report);

  // Firehose NV partition backup and restore, and the Sahara reset (NvFirehose.cpp, ManualNv.cpp); DownloadError codes.
  int NvBackupFirehose(const Reporter& report, std::wstring programmerPath, int comNumber);
  int NvRestoreFirehose(const Reporter& report, std::wstring programmerPath, std::wstring nvFilePath, int comNumber);
  int SaharaReset(const Reporter& report, int comNumber, std::wstring programmerPath);

  // QMSL NV backup and restore over the Diagnostics port.
  int LoadNvItemList(const std::wstring& listPath, int* count);
  // The backup file is made anew (an earlier one of that name is kept) and must hold every
  // item read, or the backup fails; items not read are named. The restore fails when an
  // item is not written back, naming those items. Both: 1 done, 0 failed. Before an erase
  // all (`eraseAll`), an item that may hold a value but was not read fails the backup.
  int QmslBackupNv(const Reporter& report, const std::wstring& baseFolder, std::wstring* backupPath, int count,
                   int comNumber, bool eraseAll);
  int QmslRestoreNv(const Reporter& report, int count, int comNumber);

  int m_nProgress = 0;
  std::string m_csSN;
  std::string m_csIMEI;
  std::wstring m_csNvMethod;
  std::wstring m_csNvFastFlash;
  std::wstring m_csModule;
  std::wstring m_csNvReadFile;
  std::wstring m_csNvWriteFile;
  std::wstring m_csNvReserve[NV_RESERVE_SLOTS];
  NvItem m_nvItems[NV_ITEM_SLOTS];
  FlashPartition m_partitions[NV_RESERVE_SLOTS];
  // The dump names of the last generated read list, in its order, and the row of each.
  std::vector<std::wstring> m_nvDumps;
  std::vector<FlashPartition> m_nvDumpRows;
  // The NV item backup (NVBAK file) an erase-all run writes back after the download;
  // "" when there is none to write back.
  std::wstring m_nvItemBackup;
  // After the download's erase, until its NV write-back succeeded: where the erased NV
  // partitions are kept and how they go back ("" otherwise).
  std::string m_nvErasedNote;
};

// Kind of a port from its friendly name (case-sensitive tests, first hit decides).
int ClassifyPortName(const std::wstring& portName);

// The AT command that reboots the module into download mode, from the SYSCMD setting:
// lower-cased SYSCMD + "=\"sys_reboot edl\"\r\n" in a new[] buffer of 100 bytes that the
// send operation frees. 1 built; -1 when the setting is too long for the buffer
// (*command is then null and *reason tells why).
int BuildEdlSwitchCommand(const std::wstring& portName, char** command, int* length,
                          std::string* reason = nullptr);
constexpr int EDL_COMMAND_BUFFER_BYTES = 100;

// First line of "modem_ver.txt" beside the firmware file (the second when the first is empty).
// 1 read, 0 no path or no file.
int ReadModemVer(const std::wstring& firmwarePath, std::wstring* line);

// How a list beside the programmer was found.
enum class ListMatch { None, Named, Loosely };
// The list of `folder`: the first regular file (or link to one), by name, that begins
// with `prefix` and ends with `suffix` (Named); when none does, the first entry, by name,
// whose name holds both parts, folders included (Loosely). `name` unchanged when none.
ListMatch FindFileInDir(const std::wstring& folder, std::wstring* name, const std::wstring& prefix,
                        const std::wstring& suffix);
// FindFileInDir for a run's ".xml" list: the log says when the looser rule found it.
void FindListForRun(const Reporter& report, const std::wstring& folder, std::wstring* name,
                    const std::wstring& prefix);

// COM number of a supported module's QDLoader (Diagnostics) port. 1 found, 0 not.
int FindQDLoaderPortNumber(int* comNumber);
int FindDiagnosticsPortNumber(int* comNumber);

// A new[] zero-terminated copy of `text` (the receiver of a window message frees it).
void DupString(const std::string& text, char** copy);

// Shows "Wait for 2 seconds..." and "Wait for 1 seconds..." a second apart.
void Countdown2s(const Reporter& report);
