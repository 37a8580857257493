/*
 * Holds the input checks and the serial-tool warnings shared by both front ends. Each check row
 * pairs a failure test with a window text, the console's printed line and its box text.
 * FirstFailedInputCheck walks the rows in table order, skips those with no text for the asking
 * front end and returns the first that fails, so row order decides which reason is reported.
 * RunningToolWarning finds a tool's row and returns it only when that tool's process is found, and
 * SetFotaFilePath stores a FOTA path of at most kFotaPathMaxBytes.
 */
#include "app/StartChecks.h"

#include "device/ProcessFinder.h"
#include "device/WorkflowRun.h"
#include "platform/core/Text.h"
#include "settings/ChipPlatform.h"

#include <algorithm>
#include <initializer_list>

namespace qm {
namespace {

// The upper-cased path holds none of the extensions (anywhere in it, not only at its end).
bool HoldsNone(const std::wstring& path, std::initializer_list<const wchar_t*> extensions) {
  // Upper-cased first, so "fw.mbn" matches ".MBN"; a match anywhere counts, so "a.mbn.bak" holds
  // ".MBN".
  const std::wstring upper = ToUpperAscii(path);
  return std::none_of(extensions.begin(), extensions.end(),
                      [&](const wchar_t* extension) { return upper.find(extension) != std::wstring::npos; });
}

// Any other platform number, MediaTek included, skips every Qualcomm-only row.
bool IsQualcomm(const UpdateInputs& in) { return in.platform == PLAT_QUALCOMM; }

// The window checks the file type by the download type alone; the console by the platform.
const InputCheck kInputChecks[] = {
    {[](const UpdateInputs& in) { return IsQualcomm(in) && (in.portText.empty() || in.comNumber <= 0); },
     L"ComPort Is Invalid!", nullptr, nullptr},
    {[](const UpdateInputs& in) { return in.kind == UpdateKind::Unknown; },
     L"Download Type Is Invalid!", "[Info]---->: Download type is invalid!\n", L"Download type is invalid!"},
    {[](const UpdateInputs& in) { return in.filePath.empty(); },
     L"File Path Is Invalid!", "[Info]---->: File path is invalid!\n", L"File path is invalid!"},
    {[](const UpdateInputs& in) {
       // A window-only row: with no console line, the console skips it and relies on the platform
       // rows below. It lets any of the four extensions pass on every platform.
       return in.kind == UpdateKind::WholePackage && HoldsNone(in.filePath, {L".MBN", L".ELF", L".XML", L".ZVAK"});
     },
     L"File Path Is Invalid!", nullptr, nullptr},
    {[](const UpdateInputs& in) { return in.kind == UpdateKind::Fota && HoldsNone(in.filePath, {L".ZIP"}); },
     L"File Path Is Invalid!", nullptr, nullptr},
    {[](const UpdateInputs& in) {
       // The console's Qualcomm row leaves out .XML. A Qualcomm whole-package -f=flash.xml is
       // refused here with the Qualcomm file-type text, while the window-only row above lets it
       // pass.
       return IsQualcomm(in) && in.kind == UpdateKind::WholePackage && HoldsNone(in.filePath, {L".MBN", L".ELF", L".ZVAK"});
     },
     nullptr, "[Info]---->: In Qualcomm plat, the FW file type is invalid! \n",
     L" In Qualcomm plat, the FW file type is invalid!"},
    {[](const UpdateInputs& in) { return in.platform == PLAT_MTK && HoldsNone(in.filePath, {L".XML"}); },
     nullptr, "[Info]---->: In MTK plat, the FW file type is invalid! \n", L"In MTK plat, the FW file type is invalid!"},
    {[](const UpdateInputs& in) { return IsQualcomm(in) && in.kind == UpdateKind::Fota && HoldsNone(in.filePath, {L".ZIP"}); },
     nullptr, "[Info]---->: Foat update: file type is invalid! \n", L"Foat update: file type is invalid!"},
};

// One row per tool kind: the process looked for, the window text, the console line and the console
// box text.
const ToolWarning kToolWarnings[] = {
    {kToolQpstServer, L"QPSTServer",
     L"QPSTServer is detected. We suggest that you close QPSTServer , otherwise it may cause update failed !",
     "[Info]---->: QPSTServer is detected. Suggest close QPSTServer , otherwise it may cause update failed!!!\n",
     L"QPSTServer is detected. Suggest close QPSTServer , otherwise it may cause update failed!!!"},
    {kToolSscom, L"SSCOM",
     L"SSCOM is detected. We suggest that you close SSCOM , otherwise it may cause update failed !",
     "[Info]---->: SSCOM is detected. Suggest that close SSCOM , otherwise it may cause update failed!!!\n",
     L"SSCOM is detected. Suggest that close SSCOM , otherwise it may cause update failed!!!"},
};

}  // namespace

// Null when every check the front end has a text for passes. Checks without such a text are not
// run, so the console never tests the port row.
const InputCheck* FirstFailedInputCheck(const UpdateInputs& inputs, FrontEnd frontEnd) {
  for (const InputCheck& check : kInputChecks) {
    const bool made = frontEnd == FrontEnd::Window ? check.windowBox != nullptr : check.consoleLine != nullptr;
    if (made && check.fails(inputs)) return &check;
  }
  return nullptr;
}

// The first row of that kind decides: its warning when the process is found, null when not. An
// unknown kind also gives null.
const ToolWarning* RunningToolWarning(int kind) {
  for (const ToolWarning& warning : kToolWarnings) {
    if (warning.kind == kind) return FindProcessByName(warning.processName) != 0 ? &warning : nullptr;
  }
  return nullptr;
}

// The stored path is cleared before the check, so a refused path leaves it empty; a path of
// exactly kFotaPathMaxBytes bytes is kept. Returns -1 when the path is refused and 1 when it is
// stored.
int SetFotaFilePath(RunInputs* inputs, const std::string& path) {
  inputs->fotaFile.clear();
  if (path.size() > kFotaPathMaxBytes) return -1;
  inputs->fotaFile = path;
  return 1;
}

}  // namespace qm
