/*
 * Finds the first rawprogram_nand_*.xml of a firmware folder, loads its rows and has a throwaway
 * engine match them with the caller's NV settings, just as the backup would. The engine's
 * constructor snapshot of the settings is overwritten with the caller's list before matching, so
 * only that list counts. The result is filled in stages (list path, then loaded, then taken rows
 * and unmatched numbers), so an early return leaves the later fields empty. NamedSettings turns
 * the unmatched numbers back into "NVRESERVEn=text" for messages.
 */
#include "engine/PackageNvRows.h"

#include "engine/NvXml.h"
#include "engine/UpdateEngine.h"
#include "platform/core/Paths.h"
#include "platform/core/Text.h"

#include <algorithm>

namespace {

// A setting that takes no row still names a backed-up partition when the row its text
// alone would take goes to another setting: a repeated setting, or a text that another
// setting's row holds.
bool BackedUpUnderAnother(const std::vector<FlashPartition>& rows, const std::vector<int>& taken,
                          const std::wstring& setting) {
  // Matching this one setting alone gives a single index, where a negative value means its text
  // names no row at all.
  const int own = MatchNvRows(rows, {setting}).front();
  return own >= 0 && std::find(taken.begin(), taken.end(), own) != taken.end();
}

}  // namespace

PackageNvRows MatchPackageNvRows(const std::string& firmwareFolder, const std::vector<std::wstring>& nvReserve) {
  PackageNvRows found;
  std::wstring listName;
  FindFileInDir(qm::Utf8ToWide(firmwareFolder), &listName, L"rawprogram_nand_", L".xml");
  if (listName.empty()) return found;
  found.list = firmwareFolder + qm::WideToUtf8(listName);
  std::vector<FlashPartition> rows;
  if (!LoadListRows(found.list, &rows)) return found;
  found.loaded = true;
  CUpdateEngine engine;
  for (int i = 0; i < NV_RESERVE_SLOTS; ++i) {
    // Slots past the end of `nvReserve` are blanked, so a 3-entry list leaves NVRESERVE4 to
    // NVRESERVE10 unset.
    engine.m_csNvReserve[i] = i < static_cast<int>(nvReserve.size()) ? nvReserve[i] : L"";
  }
  engine.MatchBackupPartitions(rows);
  const std::vector<int> taken = MatchNvRows(rows, engine.NvReserve());
  for (int i = 0; i < NV_RESERVE_SLOTS; ++i) {
    const std::wstring& setting = engine.m_csNvReserve[i];
    if (engine.m_partitions[i].used) {
      found.taken.push_back(engine.m_partitions[i]);
    } else if (!setting.empty() && !BackedUpUnderAnother(rows, taken, setting)) {
      // Slot indexes start at 0 and setting numbers at 1: slot 1 is reported as NVRESERVE2.
      found.unmatched.push_back(i + 1);
    }
  }
  return found;
}

std::string NamedSettings(const std::vector<int>& numbers, const std::vector<std::wstring>& nvReserve) {
  std::string named;
  for (int number : numbers) {
    if (!named.empty()) named += ", ";
    // Each number must lie in 1 to nvReserve.size(): number 2 reads nvReserve[1].
    named += "NVRESERVE" + std::to_string(number) + "=" + qm::WideToUtf8(nvReserve[number - 1]);
  }
  return named;
}
