// The executable's folder, folder listings and small file helpers.
#pragma once
#include <string>
#include <vector>

namespace qm {
// Folder of the running executable (from /proc/self/exe), ending in '/'.
std::string ExecutableDir();
// Overrides the answer of ExecutableDir (tests); empty restores it.
void SetExecutableDirForTests(const std::string& dir);
// File name of the running executable without folder and extension ("Quenmark").
std::string ExecutableStem();

// Names (not paths) of the entries of `dir` matching the wildcard `pattern`
// ('*' and '?', case-sensitive), files only, sorted by name. Empty when the folder is missing.
std::vector<std::string> ListFiles(const std::string& dir, const std::string& pattern);
// A regular file at the path (a wide path in UTF-8).
bool FileExists(const std::string& path);
bool FileExists(const std::wstring& path);
bool ReadFile(const std::string& path, std::string* content);
bool WriteFile(const std::string& path, const std::string& content);
// Creates the folder and its parents; true when it exists afterwards.
bool MakeDirs(const std::string& dir);
// Folder part of a path including its last '/', or "" when there is none.
std::string DirName(const std::string& path);
std::string BaseName(const std::string& path);
// The process's working folder, ending in '/' ("" when it cannot be told).
std::string WorkingDir();
}  // namespace qm
