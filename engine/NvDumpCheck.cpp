/*
 * Checks the NV dumps that a loader writes during a backup against the byte sizes their partition
 * rows give, and renames failed dumps aside so they are never restored. RunNvBackupLoader reads
 * the generated read list and runs the loader while a stop hook stands ready to set its dumps
 * aside. It then judges each dump with JudgeNvDump, which gets the expected size from RowSizeOf.
 * OversizedNvRowFault lets a caller refuse a run early when a row's size cannot be computed.
 * Set-aside names are the dump's name with ".incomplete", then ".incomplete-2" and so on.
 */
#include "engine/NvDumpCheck.h"

#include "device/AnsiText.h"
#include "device/Reporter.h"
#include "device/SharedTypes.h"
#include "engine/LoaderCommands.h"
#include "engine/NvXml.h"
#include "engine/PackageNvRows.h"
#include "engine/UpdateEngine.h"
#include "platform/core/Paths.h"
#include "platform/core/StopSignals.h"
#include "platform/core/Text.h"

#include <limits>
#include <string_view>
#include <vector>

namespace {

// What the check says of each dump, with its file and its label; the caller's failure
// text follows a bad one.
namespace text {
using S = std::string_view;
using P = qm::ModuleText;  // a dump's path holds the module's serial number
constexpr TextRow<S> ListUnreadable = {
    {{"[error] cannot read the NV read list %s\n", TO_LOG | TO_OUTPUT, 0},
     {"[Error]---->: Cannot read the NV read list %s! \n", 0, TO_LOG | TO_PRINT}}};
constexpr TextRow<P, S> Missing = {
    {{"[error] NV dump %s of %s is missing\n", TO_LOG | TO_OUTPUT, 0},
     {"[Error]---->: NV dump %s of %s is missing! \n", 0, TO_LOG | TO_PRINT}}};
constexpr TextRow<P, S> Empty = {
    {{"[error] NV dump %s of %s is empty\n", TO_LOG | TO_OUTPUT, 0},
     {"[Error]---->: NV dump %s of %s is empty! \n", 0, TO_LOG | TO_PRINT}}};
constexpr TextRow<P, S, S, S> Short = {
    {{"[error] NV dump %s of %s holds %s bytes, less than the %s of its row\n", TO_LOG | TO_OUTPUT, 0},
     {"[Error]---->: NV dump %s of %s holds %s bytes, less than the %s of its row! \n", 0, TO_LOG | TO_PRINT}}};
constexpr TextRow<P, S, S, S> SizeUnchecked = {
    {{"[info] NV dump %s of %s holds %s bytes; size unchecked (its row %s)\n", TO_LOG, TO_LOG}}};
constexpr TextRow<P, S, S, S> RowTooLarge = {
    {{"[error] NV dump %s of %s cannot be checked: its row's num_partition_sectors %s x SECTOR_SIZE_IN_BYTES %s does "
      "not fit in 64 bits\n",
      TO_LOG | TO_OUTPUT, 0},
     {"[Error]---->: NV dump %s of %s cannot be checked: its row's num_partition_sectors %s x SECTOR_SIZE_IN_BYTES %s "
      "does not fit in 64 bits! \n",
      0, TO_LOG | TO_PRINT}}};
constexpr TextRow<P, P> SetAside = {
    {{"[error] NV dump %s set aside as %s: it is no backup to restore\n", TO_LOG | TO_OUTPUT, 0},
     {"[Error]---->: NV dump %s set aside as %s: it is no backup to restore! \n", 0, TO_LOG | TO_PRINT}}};
constexpr TextRow<P, S> NotSetAside = {
    {{"[error] NV dump %s could not be set aside: %s\n", TO_LOG | TO_OUTPUT, 0},
     {"[Error]---->: NV dump %s could not be set aside: %s! \n", 0, TO_LOG | TO_PRINT}}};
}  // namespace text

// Gives up after this many taken names.
constexpr int SET_ASIDE_NAME_TRIES = 1000;
// The largest 19-digit number, 10^19 - 1, lies below 2^64, which is about 1.8 * 10^19, so the loop
// in ReadRowNumber cannot overflow.
constexpr std::size_t ROW_NUMBER_DIGITS = 19;  // every number of 19 digits fits in 64 bits

// One number of a row, and what the log says when it cannot be used.
struct RowNumber {
  NvRowSize::Kind kind = NvRowSize::Known;
  std::uint64_t value = 0;
  std::string why;
};

// Accepts only plain decimal digits. A sign, a space or any other character makes the value
// Lacking.
RowNumber ReadRowNumber(const std::wstring& value, const char* name) {
  if (value.empty()) return {NvRowSize::Lacking, 0, std::string("lacks ") + name};
  for (wchar_t c : value) {
    if (c < L'0' || c > L'9') return {NvRowSize::Lacking, 0, std::string("gives no number for ") + name};
  }
  // Counts characters, not value, so "00000000000000000001" (20 digits) is also reported as
  // TooLarge.
  if (value.size() > ROW_NUMBER_DIGITS) return {NvRowSize::TooLarge, 0, ""};
  std::uint64_t number = 0;
  for (wchar_t c : value) number = number * 10 + static_cast<std::uint64_t>(c - L'0');
  // Zero is reported separately, which also keeps RowSizeOf's division from dividing by zero.
  if (number == 0) return {NvRowSize::Zero, 0, std::string("gives 0 for ") + name};
  return {NvRowSize::Known, number, ""};
}

// What a stop that cut the backup short did with its dumps, for the stop line ("" when
// none was there).
std::string SetAsideOnStop(const std::vector<std::string>& dumps) {
  // Only dumps that exist on disk are renamed. The results are joined with ", ", for example
  // "a.bin set aside as a.bin.incomplete".
  std::string said;
  for (const std::string& dump : dumps) {
    if (!qm::PathTaken(dump)) continue;
    std::string aside, reason;
    said += said.empty() ? "" : ", ";
    said += SetDumpAside(dump, &aside, &reason) ? dump + " set aside as " + aside
                                                 : dump + " could not be set aside (" + reason + ")";
  }
  if (said.empty()) return "";
  return "The stop cut the NV backup short, its dumps are no backup to restore: " + said;
}

}  // namespace

// The reason is set in advance so that running out of tries reports it. A rename result of 1
// succeeds, a negative result stops with the reason the rename gave, and any other result tries
// the next copy number. On failure `aside` is cleared.
bool SetDumpAside(const std::string& dump, std::string* aside, std::string* reason) {
  *reason = "no free name to set it aside under";
  for (int copy = 1; copy <= SET_ASIDE_NAME_TRIES; ++copy) {
    *aside = SetAsideName(dump, copy);
    const int renamed = qm::RenameWithoutReplacing(dump, *aside, reason);
    if (renamed == 1) return true;
    if (renamed < 0) break;
  }
  aside->clear();
  return false;
}

void SetDumpAside(const Reporter& report, const std::string& dump) {
  std::string aside, reason;
  if (SetDumpAside(dump, &aside, &reason)) report.Say(text::SetAside, dump, aside);
  else report.Say(text::NotSetAside, dump, reason);
}

// For example, "8" sectors of "512" bytes gives 4096. TooLarge is checked first, then the first
// other fault, sectors before sector size.
NvRowSize RowSizeOf(const FlashPartition& row) {
  const RowNumber sectors = ReadRowNumber(row.num_partition_sectors, "num_partition_sectors");
  const RowNumber sectorBytes = ReadRowNumber(row.SECTOR_SIZE_IN_BYTES, "SECTOR_SIZE_IN_BYTES");
  // A number too large decides over one that is lacking: no dump can ever meet the row.
  for (const RowNumber* n : {&sectors, &sectorBytes})
    if (n->kind == NvRowSize::TooLarge) return {NvRowSize::TooLarge, 0, ""};
  for (const RowNumber* n : {&sectors, &sectorBytes})
    if (n->kind != NvRowSize::Known) return {n->kind, 0, n->why};
  // Dividing the maximum by the sector size tests the product before it is formed. The divisor is
  // at least 1, because the Zero case returned above.
  if (sectors.value > std::numeric_limits<std::uint64_t>::max() / sectorBytes.value) {
    return {NvRowSize::TooLarge, 0, ""};
  }
  return {NvRowSize::Known, sectors.value * sectorBytes.value, ""};
}

// With no size, the verdict returns as it was constructed. An empty dump counts as Empty before
// any fault of its row, and a dump larger than its row counts as Complete.
NvDumpVerdict JudgeNvDump(const FlashPartition& row, std::optional<std::uint64_t> size) {
  NvDumpVerdict verdict;
  if (!size) return verdict;
  verdict.size = *size;
  const NvRowSize rowSize = RowSizeOf(row);
  verdict.expected = rowSize.bytes;
  verdict.why = rowSize.why;
  if (*size == 0) verdict.kind = NvDumpVerdict::Empty;
  else if (rowSize.kind == NvRowSize::TooLarge) verdict.kind = NvDumpVerdict::RowTooLarge;
  else if (rowSize.kind != NvRowSize::Known) verdict.kind = NvDumpVerdict::SizeUnchecked;
  else verdict.kind = *size < verdict.expected ? NvDumpVerdict::Short : NvDumpVerdict::Complete;
  return verdict;
}

std::string SetAsideName(const std::string& dump, int copy) {
  return dump + ".incomplete" + (copy > 1 ? "-" + std::to_string(copy) : "");
}

// Reports only the first taken row whose size is past 64 bits, and returns an empty string when
// there is none. Erase all chooses the wording before the input road does.
std::string OversizedNvRowFault(const std::string& firmwareFolder, const std::vector<std::wstring>& nvReserve,
                                bool eraseAll, qm::InputRoad road) {
  const PackageNvRows package = MatchPackageNvRows(firmwareFolder, nvReserve);
  for (const FlashPartition& slot : package.taken) {
    if (RowSizeOf(slot).kind != NvRowSize::TooLarge) continue;
    return "NV partition row " + qm::WideToUtf8(slot.label) + " of " + package.list + " gives num_partition_sectors " +
           qm::WideToUtf8(slot.num_partition_sectors) + " and SECTOR_SIZE_IN_BYTES " +
           qm::WideToUtf8(slot.SECTOR_SIZE_IN_BYTES) +
           ", a size past 64 bits: its NV dump could not be checked, so " +
           (eraseAll                                 ? "erase all would risk the module's NV"
            : road == qm::InputRoad::QualcommQdloader ? "the NV backup would fail"
                                                      : "the NV backup would fail after the switch to download mode");
  }
  return "";
}

// Returns 1 only when the loader ended and every dump was judged good, and 0 otherwise. The list
// is read before the run so that the stop hook knows which dumps to rename.
int CUpdateEngine::RunNvBackupLoader(const Reporter& report, const LoaderCommand& command, const std::wstring& readStem) {
  std::vector<FlashPartition> rows;
  const bool listRead = LoadGeneratedList(readStem, &rows);
  bool ended = false;
  {
    // A stop while the loader writes leaves dumps no one vouches for.
    std::vector<std::string> dumps;
    for (const FlashPartition& row : rows) dumps.push_back(qm::WideToUtf8(row.filename));
    // The hook lives only within this block, that is, only while the loader runs.
    const qm::StopWork setAside([dumps] { return SetAsideOnStop(dumps); });
    ended = RunToolAndWatch(report, command, TOOL_STEP_NV_READ, true, LoaderEnd::Required);
  }
  // With no list there is nothing to judge. The list is reported as unreadable only when the
  // loader itself ended.
  if (!listRead) {
    if (ended) report.Say(text::ListUnreadable, WideToAnsi(readStem) + ".xml");
    return 0;
  }
  // Starting from `ended` means a failed loader gives 0 even if each dump looks complete.
  bool good = ended;
  for (const FlashPartition& row : rows) {
    // The loader writes each dump where its row says, relative to the working folder.
    const std::string file = qm::WideToUtf8(row.filename);
    const std::string label = WideToAnsi(row.label);
    const NvDumpVerdict verdict = JudgeNvDump(row, qm::FileSize(file));
    // A loader that failed vouches for none of its dumps: each is set aside unjudged.
    if (!ended) {
      // A missing dump has no file to rename.
      if (verdict.kind != NvDumpVerdict::Missing) SetDumpAside(report, file);
      continue;
    }
    const std::string size = std::to_string(verdict.size);
    switch (verdict.kind) {
      case NvDumpVerdict::Complete: break;
      case NvDumpVerdict::SizeUnchecked: report.Say(text::SizeUnchecked, file, label, size, verdict.why); break;
      case NvDumpVerdict::Missing: report.Say(text::Missing, file, label); break;
      case NvDumpVerdict::Empty: report.Say(text::Empty, file, label); break;
      case NvDumpVerdict::Short: report.Say(text::Short, file, label, size, std::to_string(verdict.expected)); break;
      case NvDumpVerdict::RowTooLarge:
        report.Say(text::RowTooLarge, file, label, WideToAnsi(row.num_partition_sectors),
                   WideToAnsi(row.SECTOR_SIZE_IN_BYTES));
        break;
    }
    // A missing dump is reported but not renamed. It still fails the backup when its verdict is
    // not good.
    if (!verdict.Good() && verdict.kind != NvDumpVerdict::Missing) SetDumpAside(report, file);
    good = good && verdict.Good();
  }
  return good ? 1 : 0;
}
