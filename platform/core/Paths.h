// The executable's folder, folder listings and small file helpers.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qm {
// Folder of the running executable (from /proc/self/exe), ending in '/'.
std::string ExecutableDir();
// Overrides the answer of ExecutableDir (tests); empty restores it.
void SetExecutableDirForTests(const std::string& dir);
// File name of the running executable without folder and extension ("Quenmark").
std::string ExecutableStem();

// A regular file at the path (a wide path in UTF-8).
bool FileExists(const std::string& path);
bool FileExists(const std::wstring& path);
// Size in bytes of the regular file at the path; nothing when there is none.
std::optional<std::uint64_t> FileSize(const std::string& path);
bool ReadFile(const std::string& path, std::string* content);
// Renames `from` to `to` unless something is at `to` already: 1 renamed, 0 `to` taken
// (nothing changed), -1 failed (*reason says why).
int RenameWithoutReplacing(const std::string& from, const std::string& to, std::string* reason);
// Something (a file, a folder, a link, even a broken one) is at the path.
bool PathTaken(const std::string& path);
// Creates the folder and its parents; true when it exists afterwards.
bool MakeDirs(const std::string& dir);
// Folder part of a path including its last '/', or "" when there is none.
std::string DirName(const std::string& path);
std::string BaseName(const std::string& path);
// The process's working folder, ending in '/' ("" when it cannot be told).
std::string WorkingDir();
}  // namespace qm
