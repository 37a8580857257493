/*
 * Opens a folder once as a directory descriptor, then reaches its attribute files and subfolders
 * by names relative to it with openat, and lists it with raw getdents64 records. ReadAttribute
 * opens, reads once and trims to the first line. FindEntry walks the records until its callback
 * accepts one, and Names gathers every name through it. A folder that failed to open gives "" and
 * empty listings throughout.
 */
#include "platform/devices/SysFolder.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace qm {

SysFolder::SysFolder(const std::string& path) : m_fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
  if (m_fd < 0) m_error = errno;
}

SysFolder::SysFolder(const SysFolder& parent, const std::string& name)
    : m_fd(parent.IsOpen() ? ::openat(parent.m_fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1) {}

SysFolder::~SysFolder() {
  if (m_fd >= 0) ::close(m_fd);
}

std::string SysFolder::ReadAttribute(const std::string& name) const {
  if (m_fd < 0) return "";
  const int fd = ::openat(m_fd, name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return "";
  char buffer[4096];
  const ssize_t n = ::read(fd, buffer, sizeof buffer);  // an attribute comes in one read
  ::close(fd);
  if (n <= 0) return "";
  std::string line(buffer, static_cast<std::size_t>(n));
  // find gives npos when there is no newline, so min keeps the whole text; "05c6\n" becomes
  // "05c6".
  line.erase(std::min(line.find('\n'), line.size()));
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
  return line;
}

bool SysFolder::FindEntry(const std::function<bool(const char* name)>& found) const {
  if (m_fd < 0) return false;
  // The descriptor keeps its offset after a listing that ran to the end or stopped early, so a
  // second listing without this rewind would see nothing or start midway.
  if (m_listed) ::lseek(m_fd, 0, SEEK_SET);  // a listing again starts at the top
  m_listed = true;
  alignas(dirent64) char buffer[16 * 1024];
  for (;;) {
    const ssize_t n = ::getdents64(m_fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    // Zero means the folder is exhausted; an error also ends the search as not found.
    if (n <= 0) return false;
    for (ssize_t at = 0; at < n;) {
      const auto* entry = reinterpret_cast<const dirent64*>(buffer + at);
      // Advancing before the skips below keeps "." and ".." from stalling the walk.
      at += entry->d_reclen;
      const char* name = entry->d_name;
      if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
      if (found(name)) return true;
    }
  }
}

std::vector<std::string> SysFolder::Names() const {
  std::vector<std::string> names;
  FindEntry([&](const char* name) {
    names.emplace_back(name);
    return false;
  });
  return names;
}

}  // namespace qm
