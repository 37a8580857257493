// A folder of the device tree, opened once: its files and subfolders are reached by
// names relative to it, so the kernel walks the long path once, and a listing can stop
// at the entry it looks for. A scan of many ports reads hundreds of these.
#pragma once
#include <functional>
#include <string>
#include <vector>

namespace qm {

class SysFolder {
public:
  explicit SysFolder(const std::string& path);
  // `name` inside `parent` (fails when `parent` did).
  SysFolder(const SysFolder& parent, const std::string& name);
  ~SysFolder();
  SysFolder(const SysFolder&) = delete;
  SysFolder& operator=(const SysFolder&) = delete;

  bool IsOpen() const { return m_fd >= 0; }
  // errno of a failed open (0 when open).
  int OpenError() const { return m_error; }
  // First line of the attribute file `name`, without its line end; "" when absent.
  std::string ReadAttribute(const std::string& name) const;
  // Hands each entry's name (not "." or "..") to `found` until it returns true; whether
  // one did. The rest of the folder is not read.
  bool FindEntry(const std::function<bool(const char* name)>& found) const;
  // Every entry's name.
  std::vector<std::string> Names() const;

private:
  int m_fd;
  int m_error = 0;
  mutable bool m_listed = false;
};

}  // namespace qm
