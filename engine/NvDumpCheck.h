// Whether the NV partition dumps of a backup are complete, judged against the rows of
// the read list that made them.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

struct FlashPartition;

struct NvDumpVerdict {
  enum Kind {
    Complete,       // at least its row's num_partition_sectors x SECTOR_SIZE_IN_BYTES
    SizeUnchecked,  // present and not empty; its row lacks a number to check the size with
    Missing,
    Empty,
    Short,
  };
  Kind kind = Missing;
  std::uint64_t size = 0;      // bytes in the dump
  std::uint64_t expected = 0;  // bytes the row asks for (0 when not known)

  bool Good() const { return kind == Complete || kind == SizeUnchecked; }
};

// Judges one dump from its row and its size (nothing when there is no such file).
NvDumpVerdict JudgeNvDump(const FlashPartition& row, std::optional<std::uint64_t> size);
