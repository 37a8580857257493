/*
 * Finds the running executable through /proc/self/exe, and answers file questions with stat and
 * lstat. It also reads whole files, renames without replacing, creates folder chains and splits
 * paths. ExecutableDir checks the mutex-guarded test override before asking the system.
 */
#include "platform/core/Paths.h"

#include "platform/core/Text.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <mutex>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace qm {
namespace {

std::mutex g_dirMutex;
std::string g_dirOverride;

std::string ExecutablePath() {
  std::string buffer(4096, '\0');
  // readlink adds no terminator, so the string is cut to the n bytes it wrote, and n <= 0 means
  // the link could not be read.
  ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  if (n <= 0) return "";
  buffer.resize(static_cast<std::size_t>(n));
  return buffer;
}

}  // namespace

std::string ExecutableDir() {
  {
    std::lock_guard<std::mutex> lock(g_dirMutex);
    if (!g_dirOverride.empty()) return g_dirOverride;
  }
  std::string dir = DirName(ExecutablePath());
  // A path with no '/' gives "./", so callers can still prepend the result.
  return dir.empty() ? "./" : dir;
}

void SetExecutableDirForTests(const std::string& dir) {
  std::lock_guard<std::mutex> lock(g_dirMutex);
  g_dirOverride = dir;
  // A trailing '/' is added so the override has the same form as DirName's answer.
  if (!g_dirOverride.empty() && g_dirOverride.back() != '/') g_dirOverride += '/';
}

std::string ExecutableStem() {
  std::string name = BaseName(ExecutablePath());
  std::size_t dot = name.rfind('.');
  // A dot at position 0 is kept, so ".x" stays whole while "Quenmark.bin" becomes "Quenmark".
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  return name;
}

bool FileExists(const std::string& path) {
  struct stat info {};
  // stat follows links, so a link to a regular file counts.
  return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool FileExists(const std::wstring& path) { return FileExists(WideToUtf8(path)); }

std::optional<std::uint64_t> FileSize(const std::string& path) {
  struct stat info {};
  if (path.empty() || stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  return static_cast<std::uint64_t>(info.st_size);
}

bool ReadFile(const std::string& path, std::string* content) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream buffer;
  buffer << in.rdbuf();
  // content may be null, to test only that the file opens; binary mode keeps "\r\n" as it is.
  if (content) *content = buffer.str();
  return true;
}

int RenameWithoutReplacing(const std::string& from, const std::string& to, std::string* reason) {
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 1;
  int error = errno;
  // File systems without the no-replace rename: a hard link refuses a taken name as well.
  if (error == EINVAL || error == ENOSYS) {
    // The link is removed again when unlinking `from` fails, so only `from` remains and -1 reports
    // that errno.
    if (link(from.c_str(), to.c_str()) == 0) {
      if (unlink(from.c_str()) == 0) return 1;
      error = errno;
      unlink(to.c_str());
    } else {
      error = errno;
    }
  }
  if (error == EEXIST) return 0;
  if (reason) *reason = std::strerror(error);
  return -1;
}

bool PathTaken(const std::string& path) {
  struct stat info {};
  // lstat does not follow the link, so a dangling link still counts.
  return !path.empty() && lstat(path.c_str(), &info) == 0;
}

bool MakeDirs(const std::string& dir) {
  if (dir.empty()) return false;
  // Starting at 1 skips the leading '/' of an absolute path. For "a/b/c" this makes "a" and "a/b",
  // then the full path; failures on folders that already exist are ignored, and only the final
  // stat decides.
  for (std::size_t pos = dir.find('/', 1); pos != std::string::npos; pos = dir.find('/', pos + 1))
    mkdir(dir.substr(0, pos).c_str(), 0777);
  mkdir(dir.c_str(), 0777);
  struct stat info {};
  return stat(dir.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string DirName(const std::string& path) {
  std::size_t slash = path.rfind('/');
  // "/x" gives "/", and "x" gives "".
  return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

std::string BaseName(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string WorkingDir() {
  char buffer[4096];
  if (::getcwd(buffer, sizeof buffer) == nullptr) return "";
  std::string dir = buffer;
  // getcwd answers "/" for the root, so no second slash is added there.
  return dir.back() == '/' ? dir : dir + "/";
}

}  // namespace qm
