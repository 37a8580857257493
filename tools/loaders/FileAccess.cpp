/*
 * Small POSIX and stream helpers for the loaders. Existence checks use stat, files are read and
 * written whole in binary, paths are split at their last '/', and a lookup decides where a
 * relative input file lives.
 */
#include "tools/loaders/FileAccess.h"

#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace loaders {

bool FileExists(const std::string& path) {
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0;
}

std::optional<std::string> ReadWholeFile(const std::string& path) {
  struct stat st{};
  // Anything that is not a regular file is refused, so a directory or device node gives nullopt
  // before any stream is opened.
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream data;
  data << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return data.str();
}

bool WriteWholeFile(const std::string& path, const std::string& data) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out << data;
  out.flush();
  return static_cast<bool>(out);
}

std::string BaseNameOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

std::string FindInputFile(const std::string& name, const std::string& folder, bool workDirFirst) {
  if (name.empty()) return "";
  if (name[0] == '/') return FileExists(name) ? name : "";
  if (workDirFirst && FileExists(name)) return name;
  // Without workDirFirst the working directory is still tried, but only after folder. For example,
  // name "a.bin" with folder "x" checks "x/a.bin" and then "a.bin".
  if (!folder.empty()) {
    const std::string inFolder = folder.back() == '/' ? folder + name : folder + "/" + name;
    if (FileExists(inFolder)) return inFolder;
  }
  return FileExists(name) ? name : "";
}

}  // namespace loaders
