// What the simulated module keeps in its flash, as files under StateDir() so tests can
// read and change them:
//   state/partitions/<label>.bin   one file per partition of the layout, by the layout's
//                                  label (the MediaTek images by their names), holding
//                                  the bytes from its first sector on; what lies beyond
//                                  them, or a missing file, is erased
//   state/nv/<id>.bin              one file per NV item, 128 bytes
//   state/active_partition         the partition number last made active
//   state/patches.txt              one line per patch applied
#pragma once
#include "tools/modsim/SimApi.h"
#include <optional>
#include <string>

namespace modsim::flash {

constexpr std::size_t NV_ITEM_BYTES = 128;

// Creates the factory contents (the layout's partitions without an image, a few NV
// items) unless the state already has partitions or NV items, so a test may lay down
// its own first.
void EnsureFactoryState(SimModule& module);

std::optional<std::string> ReadPartition(SimModule& module, const std::string& label);
bool WritePartition(SimModule& module, const std::string& label, const std::string& data);
// Its first `bytes` bytes read as erased afterwards (all of them: the file goes).
void ErasePartition(SimModule& module, const std::string& label, std::size_t bytes);
// Every partition and every NV item (they live in the flash too).
void EraseAll(SimModule& module);

// True for the partitions the settings name as NV partitions (NVRESERVE1..10).
bool IsNvPartition(SimModule& module, const std::string& label);

std::optional<std::string> ReadNvItem(SimModule& module, unsigned id);
bool WriteNvItem(SimModule& module, unsigned id, const std::string& data);

bool WriteStateFile(SimModule& module, const std::string& name, const std::string& text, bool append);

// The factory contents of a partition or item: a fixed pseudo-random pattern.
std::string FactoryBytes(const std::string& seed, std::size_t size);

}  // namespace modsim::flash
