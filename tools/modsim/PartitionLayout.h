// The partitions the simulated module's flash holds in download mode, and where. A
// Firehose programmer reads, programs and erases by place (physical partition, start
// sector, sector count); a row's label only names what it means to reach.
#pragma once
#include <string>
#include <vector>

namespace modsim::flash {

struct Partition {
  std::string label;  // names its state file, state/partitions/<label>.bin
  unsigned long long physical = 0;
  unsigned long long start = 0;    // first sector
  unsigned long long sectors = 0;  // at least one
  unsigned long long sectorBytes = 0;
  bool hasImage = false;  // its row names a file: the package brings its contents

  unsigned long long Bytes() const { return sectors * sectorBytes; }
  bool operator==(const Partition&) const = default;
};
using Layout = std::vector<Partition>;

// A partition label or image name usable as a file name: letters, digits, '_', '-',
// '.', not starting with '.'.
bool IsSafeName(const std::string& name);

// What a request names: 0 sectors is the whole partition that starts there, 0 sector
// bytes the flash's own sector size.
struct Place {
  unsigned long long physical = 0;
  unsigned long long start = 0;
  unsigned long long sectors = 0;
  unsigned long long sectorBytes = 0;
};

// The module's own layout: the partitions of the project's package fixture
// (tests/fixtures/firmware/rawprogram_nand_p4k_b256k.xml), at the same places.
Layout FactoryLayout();

// The program rows of a partition list (a rawprogram XML). False with the reason when
// the file cannot be read, holds no program row, or a row has no usable label, no
// start sector, sector count or sector size, or shares its label or sectors with another.
bool LoadLayout(const std::string& path, Layout* layout, std::string* error);

// The partition the place names: it starts at the place's start sector, on its physical
// partition, and holds all its sectors. Null with the reason otherwise.
const Partition* FindAt(const Layout& layout, const Place& place, std::string* why);

}  // namespace modsim::flash
