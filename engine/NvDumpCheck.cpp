#include "engine/NvDumpCheck.h"

#include "device/AnsiText.h"
#include "device/Reporter.h"
#include "device/SharedTypes.h"
#include "engine/LoaderCommands.h"
#include "engine/NvXml.h"
#include "engine/UpdateEngine.h"
#include "platform/core/Paths.h"
#include "platform/core/Text.h"

#include <limits>
#include <string_view>
#include <vector>

namespace {

// What the check says of each dump, with its file and its label; the caller's failure
// text follows a bad one.
namespace text {
using S = std::string_view;
constexpr TextRow<S> ListUnreadable = {
    {{"[error] cannot read the NV read list %s\n", TO_LOG | TO_OUTPUT, 0},
     {"[Error]---->: Cannot read the NV read list %s! \n", 0, TO_LOG | TO_PRINT}}};
constexpr TextRow<S, S> Missing = {
    {{"[error] NV dump %s of %s is missing\n", TO_LOG | TO_OUTPUT, 0},
     {"[Error]---->: NV dump %s of %s is missing! \n", 0, TO_LOG | TO_PRINT}}};
constexpr TextRow<S, S> Empty = {
    {{"[error] NV dump %s of %s is empty\n", TO_LOG | TO_OUTPUT, 0},
     {"[Error]---->: NV dump %s of %s is empty! \n", 0, TO_LOG | TO_PRINT}}};
constexpr TextRow<S, S, S, S> Short = {
    {{"[error] NV dump %s of %s holds %s bytes, less than the %s of its row\n", TO_LOG | TO_OUTPUT, 0},
     {"[Error]---->: NV dump %s of %s holds %s bytes, less than the %s of its row! \n", 0, TO_LOG | TO_PRINT}}};
constexpr TextRow<S, S, S> SizeUnchecked = {
    {{"[info] NV dump %s of %s holds %s bytes; size unchecked (its row lacks num_partition_sectors or "
      "SECTOR_SIZE_IN_BYTES)\n",
      TO_LOG, TO_LOG}}};
}  // namespace text

// A row's number: decimal digits only, nothing when missing, malformed or too large.
std::optional<std::uint64_t> RowNumber(const std::wstring& value) {
  if (value.empty() || value.size() > 19) return std::nullopt;
  std::uint64_t number = 0;
  for (wchar_t c : value) {
    if (c < L'0' || c > L'9') return std::nullopt;
    number = number * 10 + static_cast<std::uint64_t>(c - L'0');
  }
  return number;
}

}  // namespace

NvDumpVerdict JudgeNvDump(const FlashPartition& row, std::optional<std::uint64_t> size) {
  NvDumpVerdict verdict;
  if (!size) return verdict;
  verdict.size = *size;
  const auto sectors = RowNumber(row.num_partition_sectors);
  const auto sectorBytes = RowNumber(row.SECTOR_SIZE_IN_BYTES);
  const bool known = sectors && sectorBytes && *sectors > 0 && *sectorBytes > 0 &&
                     *sectors <= std::numeric_limits<std::uint64_t>::max() / *sectorBytes;
  if (known) verdict.expected = *sectors * *sectorBytes;
  if (*size == 0) verdict.kind = NvDumpVerdict::Empty;
  else if (!known) verdict.kind = NvDumpVerdict::SizeUnchecked;
  else verdict.kind = *size < verdict.expected ? NvDumpVerdict::Short : NvDumpVerdict::Complete;
  return verdict;
}

int CUpdateEngine::RunNvBackupLoader(const Reporter& report, const LoaderCommand& command, const std::wstring& readStem) {
  if (!RunToolAndWatch(report, command, TOOL_STEP_NV_READ, true, LoaderEnd::Required)) return 0;
  std::vector<FlashPartition> rows;
  if (!LoadGeneratedList(readStem, &rows)) {
    report.Say(text::ListUnreadable, WideToAnsi(readStem) + ".xml");
    return 0;
  }
  bool good = true;
  for (const FlashPartition& row : rows) {
    // The loader writes each dump where its row says, relative to the working folder.
    const std::string file = qm::WideToUtf8(row.filename);
    const std::string label = WideToAnsi(row.label);
    const NvDumpVerdict verdict = JudgeNvDump(row, qm::FileSize(file));
    const std::string size = std::to_string(verdict.size);
    switch (verdict.kind) {
      case NvDumpVerdict::Complete: break;
      case NvDumpVerdict::SizeUnchecked: report.Say(text::SizeUnchecked, file, label, size); break;
      case NvDumpVerdict::Missing: report.Say(text::Missing, file, label); break;
      case NvDumpVerdict::Empty: report.Say(text::Empty, file, label); break;
      case NvDumpVerdict::Short: report.Say(text::Short, file, label, size, std::to_string(verdict.expected)); break;
    }
    good = good && verdict.Good();
  }
  return good ? 1 : 0;
}
