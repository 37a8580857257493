#include "engine/PackageNvRows.h"

#include "engine/NvXml.h"
#include "engine/UpdateEngine.h"
#include "platform/core/Paths.h"
#include "platform/core/Text.h"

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
    engine.m_csNvReserve[i] = i < static_cast<int>(nvReserve.size()) ? nvReserve[i] : L"";
  }
  engine.MatchBackupPartitions(rows);
  for (int i = 0; i < NV_RESERVE_SLOTS; ++i) {
    if (engine.m_partitions[i].used) {
      found.taken.push_back(engine.m_partitions[i]);
    } else if (!engine.m_csNvReserve[i].empty()) {
      found.unmatched.push_back(i + 1);
    }
  }
  return found;
}

std::string NamedSettings(const std::vector<int>& numbers, const std::vector<std::wstring>& nvReserve) {
  std::string named;
  for (int number : numbers) {
    if (!named.empty()) named += ", ";
    named += "NVRESERVE" + std::to_string(number) + "=" + qm::WideToUtf8(nvReserve[number - 1]);
  }
  return named;
}
