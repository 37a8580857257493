// File helpers of the stand-in loaders.
#pragma once
#include <optional>
#include <string>

namespace loaders {

bool FileExists(const std::string& path);
std::optional<std::string> ReadWholeFile(const std::string& path);
bool WriteWholeFile(const std::string& path, const std::string& data);
// The part of a path after its last '/'.
std::string BaseNameOf(const std::string& path);
// The folder of a path including its last '/', or "" when it has none.
std::string FolderOf(const std::string& path);
// `name` as it stands when absolute; otherwise the first of folder/name and name
// (the working directory) that exists, the working directory first when asked;
// "" when neither does.
std::string FindInputFile(const std::string& name, const std::string& folder, bool workDirFirst = false);

}  // namespace loaders
