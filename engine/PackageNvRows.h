// The NV partition rows a backup would take from a firmware package, found before the
// module is touched: the checks before the switch ask this instead of matching again.
#pragma once
#include "engine/UpdateEngine.h"

#include <string>
#include <vector>

struct PackageNvRows {
  std::string list;                   // the package's partition list; "" when the folder has none
  bool loaded = false;                // false without a list or when it cannot be read (refused before)
  std::vector<FlashPartition> taken;  // the rows the backup takes, labelled with their setting, in NVRESERVE order
  // The NVRESERVE numbers (1 to 10) that are set and name no row: they take none, and the
  // row their text alone would take (if any) is no other setting's either.
  std::vector<int> unmatched;
};

// Matches the NV settings with the first rawprogram_nand_*.xml of `firmwareFolder` as
// the backup does.
PackageNvRows MatchPackageNvRows(const std::string& firmwareFolder, const std::vector<std::wstring>& nvReserve);

// The settings of `numbers` as the files say them: "NVRESERVE2=fsg, NVRESERVE5=sbl".
std::string NamedSettings(const std::vector<int>& numbers, const std::vector<std::wstring>& nvReserve);
