// The checks both front ends make before an update starts: the inputs, and serial tools
// that may disturb the module. One table each; the window and the console word a failure
// their own way, so each row carries both front ends' texts.
#pragma once
#include <cstddef>
#include <string>

struct RunInputs;

namespace qm {

enum class UpdateKind { Unknown, WholePackage, Fota };

// An update as a front end gathered it.
struct UpdateInputs {
  int platform = 0;       // PLAT_*
  std::wstring portText;  // the window's port choice (the console checks its port later)
  int comNumber = 0;
  UpdateKind kind = UpdateKind::Unknown;
  std::wstring filePath;
};

enum class FrontEnd { Window, Console };

// One check of the inputs. A front end whose texts are null does not make it.
struct InputCheck {
  bool (*fails)(const UpdateInputs& inputs);
  const wchar_t* windowBox;
  const char* consoleLine;  // printed, line end included
  const wchar_t* consoleBox;
};

// The first check of `frontEnd`, in the order they are made, that the inputs fail;
// null when they pass every one.
const InputCheck* FirstFailedInputCheck(const UpdateInputs& inputs, FrontEnd frontEnd);

enum ConflictingTool { kToolQpstServer = 1, kToolSscom = 2 };

struct ToolWarning {
  int kind;  // ConflictingTool
  const wchar_t* processName;
  const wchar_t* windowBox;
  const char* consoleLine;  // printed after the separator, line end included
  const wchar_t* consoleBox;
};

// The warning for the tool of `kind` while a process of its name runs; null when none
// runs or the kind is no tool's.
const ToolWarning* RunningToolWarning(int kind);

// Takes the FOTA diff file's path into the run's inputs. The module side keeps it in a
// 512-byte field, so a path of more than 511 bytes is refused, not cut: -1 and the
// run's path emptied; 1 taken.
int SetFotaFilePath(RunInputs* inputs, const std::string& path);
constexpr std::size_t kFotaPathMaxBytes = 511;
constexpr const char* kFotaPathTooLongText = "Diff package path is too long (at most 511 bytes)!";

}  // namespace qm
