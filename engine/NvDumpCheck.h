// Whether the NV partition dumps of a backup are complete, judged against the rows of
// the read list that made them.
#pragma once
#include "engine/InputFiles.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct FlashPartition;
class Reporter;

// The bytes a row asks for: num_partition_sectors x SECTOR_SIZE_IN_BYTES.
struct NvRowSize {
  enum Kind {
    Known,
    Lacking,   // a number is missing or is no decimal number: the size cannot be checked
    Zero,      // a number is 0: the size cannot be checked
    TooLarge,  // a number of more than 19 digits, or a product past 64 bits
  };
  Kind kind = Lacking;
  std::uint64_t bytes = 0;  // when Known
  std::string why;          // Lacking or Zero: which number, as the log says it
};

NvRowSize RowSizeOf(const FlashPartition& row);

struct NvDumpVerdict {
  enum Kind {
    Complete,       // at least its row's num_partition_sectors x SECTOR_SIZE_IN_BYTES
    SizeUnchecked,  // present and not empty; its row lacks a number to check the size with, or gives 0
    Missing,
    Empty,
    Short,
    RowTooLarge,    // present, but its row asks for more than 64 bits can count
  };
  Kind kind = Missing;
  std::uint64_t size = 0;      // bytes in the dump
  std::uint64_t expected = 0;  // bytes the row asks for (0 when not known)
  std::string why;             // SizeUnchecked: what the row lacks

  bool Good() const { return kind == Complete || kind == SizeUnchecked; }
};

// Judges one dump from its row and its size (nothing when there is no such file).
NvDumpVerdict JudgeNvDump(const FlashPartition& row, std::optional<std::uint64_t> size);

// The name a dump that failed its check is set aside under: it no longer ends in
// ".zvak", so no restore lists it and no keeping step takes it for a backup.
std::string SetAsideName(const std::string& dump, int copy);

// Renames a dump that failed its check to its first free set-aside name (*aside); false
// when it could not (*reason says why).
bool SetDumpAside(const std::string& dump, std::string* aside, std::string* reason);
// The same, said through the run's reporter with both names, or why not.
void SetDumpAside(const Reporter& report, const std::string& dump);

// A backup cannot check a dump whose row's size does not fit in 64 bits and fails after
// the switch: the first such NV partition row of the folder's partition list (picked as
// the backup picks rows with the NVRESERVE names), named with its numbers and what it
// would cost (`eraseAll`: the module's NV); "" when none. On the QDLoader road the module
// is in download mode already: no switch is named.
std::string OversizedNvRowFault(const std::string& firmwareFolder, const std::vector<std::wstring>& nvReserve,
                                bool eraseAll, qm::InputRoad road);
