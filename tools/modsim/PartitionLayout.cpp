/*
 * Describes the partitions a simulated flash holds and where each one lies. The layout comes
 * either from the built-in factory list or from the "program" rows of a rawprogram XML file. Each
 * row is checked on its own: its label must work as a file name, its numbers must be plain
 * decimal, it must hold at least one byte, and its extent must not overflow. The rows are then
 * checked in pairs for repeated labels and shared sectors. FindAt turns a request's place into the
 * partition that starts exactly there. When none does, it explains why and names the partition
 * whose sectors hold that start.
 */
#include "tools/modsim/PartitionLayout.h"

#include "platform/core/XmlText.h"

#include <cctype>
#include <limits>
#include <optional>

namespace modsim::flash {
namespace {

// Every factory partition lies on physical partition 0 and uses this sector size.
constexpr unsigned long long FACTORY_SECTOR_BYTES = 4096;

// A row's attribute, found without regard to the letter case of its name.
std::optional<std::string> Attribute(const TiXmlElement& row, const std::string& lowerName) {
  // If two attribute names differ only in case, the first one in the row wins.
  for (const TiXmlAttribute* a = row.FirstAttribute(); a != nullptr; a = a->Next()) {
    std::string name = a->Name();
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (name == lowerName) return std::string(a->Value());
  }
  return std::nullopt;
}

std::optional<unsigned long long> Number(const std::string& text) {
  // Only bare decimal digits are taken, so signs, spaces and "0x" forms are refused. With at most
  // 19 digits the value stays below 2^64, so stoull cannot throw.
  if (text.empty() || text.size() > 19 || text.find_first_not_of("0123456789") != std::string::npos)
    return std::nullopt;
  return std::stoull(text);
}

std::string Sectors(unsigned long long count) { return std::to_string(count) + (count == 1 ? " sector" : " sectors"); }

// "1 sector from sector 80 of physical partition 0"
std::string Span(unsigned long long physical, unsigned long long start, unsigned long long count) {
  return Sectors(count) + " from sector " + std::to_string(start) + " of physical partition " + std::to_string(physical);
}

bool Refuse(std::string* error, const std::string& why) {
  *error = why;
  return false;
}

// Reads one program row; false with the reason.
bool ReadRow(const TiXmlElement& row, Partition* p, std::string* error) {
  p->label = Attribute(row, "label").value_or("");
  if (!IsSafeName(p->label)) return Refuse(error, "a row's label \"" + p->label + "\" cannot name a partition file");
  const struct {
    const char* name;
    unsigned long long* value;
    bool required;
  } numbers[] = {{"physical_partition_number", &p->physical, false},
                 {"start_sector", &p->start, true},
                 {"num_partition_sectors", &p->sectors, true},
                 {"sector_size_in_bytes", &p->sectorBytes, true}};
  // A missing physical_partition_number leaves physical at 0. A present but empty or non-numeric
  // one is refused, and so is a missing required number, which reaches Number as "".
  for (const auto& n : numbers) {
    const std::optional<std::string> text = Attribute(row, n.name);
    if (!text && !n.required) continue;
    const std::optional<unsigned long long> value = Number(text.value_or(""));
    if (!value) return Refuse(error, "row " + p->label + ": " + n.name + " \"" + text.value_or("") + "\" is no number");
    *n.value = *value;
  }
  // This check also keeps the divisor in the next test from being zero.
  if (p->sectors == 0 || p->sectorBytes == 0) return Refuse(error, "row " + p->label + " holds no bytes");
  constexpr unsigned long long MAX = std::numeric_limits<unsigned long long>::max();
  // These tests keep Bytes() and start + sectors from overflowing, which the overlap test and
  // FindAt rely on. With 4096-byte sectors, more than MAX / 4096 sectors is refused.
  if (p->sectors > MAX / p->sectorBytes || p->start > MAX - p->sectors)
    return Refuse(error, "row " + p->label + " lies beyond any flash");
  p->hasImage = !Attribute(row, "filename").value_or("").empty();
  return true;
}

// Two partitions with one label would share a state file; two on the same sectors
// would make a place name either.
bool CheckApart(const Layout& layout, std::string* error) {
  // Every pair is compared, and the first conflict in row order is the one reported.
  for (std::size_t i = 0; i < layout.size(); ++i) {
    for (std::size_t k = i + 1; k < layout.size(); ++k) {
      const Partition& a = layout[i];
      const Partition& b = layout[k];
      if (a.label == b.label) return Refuse(error, "two rows are labelled " + a.label);
      // Sector ranges are half-open. Modem (start 16, 64 sectors) ends before sector 80, so a row
      // starting at 80 does not overlap it.
      if (a.physical == b.physical && a.start < b.start + b.sectors && b.start < a.start + a.sectors)
        return Refuse(error, "rows " + a.label + " and " + b.label + " share sectors");
    }
  }
  return true;
}

}  // namespace

bool IsSafeName(const std::string& name) {
  // The leading-dot rule excludes "." and "..", and '/' is not in the allowed set, so no label can
  // reach outside the partitions directory.
  if (name.empty() || name.size() > 64 || name[0] == '.') return false;
  for (char c : name) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                    c == '-' || c == '.';
    if (!ok) return false;
  }
  return true;
}

Layout FactoryLayout() {
  const auto at = [](const char* label, unsigned long long start, unsigned long long sectors, bool hasImage) {
    return Partition{label, 0, start, sectors, FACTORY_SECTOR_BYTES, hasImage};
  };
  // Sectors 81–111 and 113–127 belong to no partition, so these rows pass CheckApart.
  return {at("sbl", 0, 16, true), at("modem", 16, 64, true), at("efs2", 80, 1, false), at("fsg", 112, 1, false),
          at("system", 128, 128, true)};
}

bool LoadLayout(const std::string& path, Layout* layout, std::string* error) {
  TiXmlDocument document;
  if (!qm::LoadXmlFile(&document, path)) {
    *error = document.Error() ? "cannot parse the partition list " + path + ": " + document.ErrorDesc()
                              : "cannot read the partition list " + path;
    return false;
  }
  const TiXmlElement* root = document.FirstChildElement();
  Layout rows;
  // Only "program" children of the root element are read; other rows are skipped. A document
  // without a root element yields no rows and is refused below.
  for (const TiXmlElement* e = root ? root->FirstChildElement("program") : nullptr; e != nullptr;
       e = e->NextSiblingElement("program")) {
    Partition p;
    if (!ReadRow(*e, &p, error)) {
      *error = path + ": " + *error;
      return false;
    }
    rows.push_back(std::move(p));
  }
  if (rows.empty()) return Refuse(error, path + ": no program row");
  if (!CheckApart(rows, error)) {
    *error = path + ": " + *error;
    return false;
  }
  *layout = std::move(rows);
  return true;
}

const Partition* FindAt(const Layout& layout, const Place& place, std::string* why) {
  const Partition* holder = nullptr;  // the partition whose sectors hold the start
  for (const Partition& p : layout) {
    // The start is compared after subtracting, once place.start >= p.start is known, so no sum can
    // overflow.
    if (p.physical != place.physical || place.start < p.start || place.start - p.start >= p.sectors) continue;
    holder = &p;
    // A place that starts inside a partition but not at its first sector, or asks for more sectors
    // than it holds, is refused. The holder is kept for the reason. In the factory layout, sector
    // 20 with 0 sectors gives "no partition starts at sector 20 of physical partition 0 (modem is
    // 64 sectors from sector 16 of physical partition 0)".
    if (p.start != place.start || place.sectors > p.sectors) break;
    // A sector size of 0 in the request accepts the partition's own size.
    if (place.sectorBytes != 0 && place.sectorBytes != p.sectorBytes) {
      *why = "sectors of " + std::to_string(place.sectorBytes) + " bytes asked of " + p.label + ", whose sectors hold " +
             std::to_string(p.sectorBytes);
      return nullptr;
    }
    return &p;
  }
  *why = place.sectors == 0 ? "no partition starts at sector " + std::to_string(place.start) + " of physical partition " +
                                  std::to_string(place.physical)
                            : "no partition holds " + Span(place.physical, place.start, place.sectors);
  if (holder) *why += " (" + holder->label + " is " + Span(holder->physical, holder->start, holder->sectors) + ")";
  return nullptr;
}

}  // namespace modsim::flash
