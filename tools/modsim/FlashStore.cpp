/*
 * Keeps a module's flash as files under its state directory: one file per partition under
 * partitions/ and one per NV item under nv/. EnsureFactoryState fills each directory once with
 * repeatable bytes, and later reads, writes and erases use the same path scheme. A single mutex is
 * held by every function here that touches those files. IsNvPartition reads only settings and
 * FactoryBytes only computes, so neither takes it.
 */
#include "tools/modsim/FlashStore.h"

#include "tools/loaders/LoaderWire.h"

#include <cstdint>
#include <dirent.h>
#include <fstream>
#include <mutex>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace modsim::flash {
namespace {

std::mutex g_lock;  // the download and Diagnostics services may both touch the state

// NV items present from the factory; the fixture's NVbackup_modem.txt lists them.
const unsigned FACTORY_NV_ITEMS[] = {10, 453, 550, 6828};

// StateDir is used as a plain prefix, so it needs its trailing separator.
std::string PartitionDir(SimModule& m) { return m.StateDir() + "partitions/"; }
std::string NvDir(SimModule& m) { return m.StateDir() + "nv/"; }

bool Exists(const std::string& path) {
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0;
}

std::optional<std::string> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// trunc replaces the file and app adds to its end. The stream state after the write is the result,
// so a file that cannot be opened gives false.
bool WriteAll(const std::string& path, const std::string& data, bool append = false) {
  std::ofstream out(path, std::ios::binary | (append ? std::ios::app : std::ios::trunc));
  out << data;
  return static_cast<bool>(out);
}

// Names are gathered first and unlinked after closedir, so the directory is not changed while
// readdir walks it. unlink leaves subdirectories in place.
void RemoveFilesIn(const std::string& dir) {
  DIR* d = ::opendir(dir.c_str());
  if (!d) return;
  std::vector<std::string> names;
  while (dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  ::closedir(d);
  for (const std::string& name : names) ::unlink((dir + name).c_str());
}

}  // namespace

// Mixes each seed byte into x by xor and multiply, then steps a linear congruential generator and
// keeps the top byte of each step. The same seed and size therefore always give the same bytes,
// and different labels give different contents.
std::string FactoryBytes(const std::string& seed, std::size_t size) {
  std::uint32_t x = 2166136261u;
  for (char c : seed) x = (x ^ static_cast<unsigned char>(c)) * 16777619u;
  std::string out(size, '\0');
  for (std::size_t i = 0; i < size; ++i) {
    x = x * 1664525u + 1013904223u;
    out[i] = static_cast<char>(x >> 24);
  }
  return out;
}

// Fills only a directory that does not exist yet, so state survives restarts and a second call
// changes nothing. Errors from mkdir are ignored.
void EnsureFactoryState(SimModule& module) {
  std::lock_guard<std::mutex> lock(g_lock);
  ::mkdir(module.StateDir().c_str(), 0755);
  if (!Exists(PartitionDir(module))) {
    ::mkdir(PartitionDir(module).c_str(), 0755);
    // The partitions a package brings no image for hold data from the factory. One too
    // large for a single read starts erased.
    for (const Partition& p : module.PartitionLayout())
      if (!p.hasImage && p.Bytes() <= loaderwire::MAX_PAYLOAD_BYTES)
        WriteAll(PartitionDir(module) + p.label + ".bin", FactoryBytes(p.label, p.Bytes()));
  }
  // Each factory item is NV_ITEM_BYTES long and seeded with "nv" plus its id, for example "nv453".
  if (!Exists(NvDir(module))) {
    ::mkdir(NvDir(module).c_str(), 0755);
    for (unsigned id : FACTORY_NV_ITEMS)
      WriteAll(NvDir(module) + std::to_string(id) + ".bin", FactoryBytes("nv" + std::to_string(id), NV_ITEM_BYTES));
  }
}

std::optional<std::string> ReadPartition(SimModule& module, const std::string& label) {
  // The label is checked before any path is built from it.
  if (!IsSafeName(label)) return std::nullopt;
  std::lock_guard<std::mutex> lock(g_lock);
  return ReadAll(PartitionDir(module) + label + ".bin");
}

bool WritePartition(SimModule& module, const std::string& label, const std::string& data) {
  if (!IsSafeName(label)) return false;
  std::lock_guard<std::mutex> lock(g_lock);
  ::mkdir(PartitionDir(module).c_str(), 0755);
  return WriteAll(PartitionDir(module) + label + ".bin", data);
}

void ErasePartition(SimModule& module, const std::string& label, std::size_t bytes) {
  if (!IsSafeName(label)) return;
  std::lock_guard<std::mutex> lock(g_lock);
  const std::string path = PartitionDir(module) + label + ".bin";
  std::optional<std::string> data = ReadAll(path);
  // A missing file, or one no longer than the erase size, is deleted, so a later read gives
  // nothing. A longer file keeps its tail: erasing 4096 bytes of a 10000-byte file sets bytes 0 to
  // 4095 to 0xFF and leaves the remaining 5904.
  if (!data || data->size() <= bytes) {
    ::unlink(path.c_str());
    return;
  }
  data->replace(0, bytes, bytes, '\xff');
  WriteAll(path, *data);
}

// Removes the files but keeps both directories, so EnsureFactoryState sees them existing and does
// not refill them.
void EraseAll(SimModule& module) {
  std::lock_guard<std::mutex> lock(g_lock);
  RemoveFilesIn(PartitionDir(module));
  RemoveFilesIn(NvDir(module));
}

bool IsNvPartition(SimModule& module, const std::string& label) {
  // Compares NVRESERVE1 through NVRESERVE10 of section NV_INFO. An empty setting never matches, so
  // an empty label is never an NV partition.
  for (int i = 1; i <= 10; ++i) {
    const std::string name = module.Setting("NV_INFO", "NVRESERVE" + std::to_string(i));
    if (!name.empty() && name == label) return true;
  }
  return false;
}

std::optional<std::string> ReadNvItem(SimModule& module, unsigned id) {
  std::lock_guard<std::mutex> lock(g_lock);
  // Gives nothing when the item has no file, which the Diagnostics port answers as not active.
  return ReadAll(NvDir(module) + std::to_string(id) + ".bin");
}

bool WriteNvItem(SimModule& module, unsigned id, const std::string& data) {
  std::lock_guard<std::mutex> lock(g_lock);
  ::mkdir(NvDir(module).c_str(), 0755);
  return WriteAll(NvDir(module) + std::to_string(id) + ".bin", data);
}

// Writes straight under the state directory, replacing the file or adding to its end.
bool WriteStateFile(SimModule& module, const std::string& name, const std::string& text, bool append) {
  std::lock_guard<std::mutex> lock(g_lock);
  return WriteAll(module.StateDir() + name, text, append);
}

}  // namespace modsim::flash
