#include "app/ConsoleChecks.h"

#include "app/ConsoleText.h"
#include "device/ProcessFinder.h"
#include "device/SharedTypes.h"
#include "platform/core/Dialogs.h"
#include "platform/core/Text.h"

#include <cstdio>

namespace qm::console {
namespace {

int Refuse(const char* printed, const wchar_t* boxed) {
  std::fputs(printed, stdout);
  std::fflush(stdout);
  MessageBox(nullptr, boxed, L"", MB_OK);
  return -1;
}

bool Contains(const std::wstring& text, const wchar_t* part) {
  return text.find(part) != std::wstring::npos;
}

struct ToolWarning {
  int kind;
  const wchar_t* processName;
  const char* printed;
  const wchar_t* boxed;
};

const ToolWarning kToolWarnings[] = {
    {kToolQpstServer, L"QPSTServer",
     "[Info]---->: QPSTServer is detected. Suggest close QPSTServer , otherwise it may cause update failed!!!\n",
     L"QPSTServer is detected. Suggest close QPSTServer , otherwise it may cause update failed!!!"},
    {kToolSscom, L"SSCOM",
     "[Info]---->: SSCOM is detected. Suggest that close SSCOM , otherwise it may cause update failed!!!\n",
     L"SSCOM is detected. Suggest that close SSCOM , otherwise it may cause update failed!!!"},
};

}  // namespace

int CheckParams(int mode, const std::wstring& file, int& platform) {
  if (mode != 1 && mode != 2 && mode != 3) {
    return Refuse("[Info]---->: Download type is invalid!\n", L"Download type is invalid!");
  }
  if (file.empty()) {
    return Refuse("[Info]---->: File path is invalid!\n", L"File path is invalid!");
  }
  const std::wstring path = ToUpperAscii(file);
  if (platform == PLAT_QUALCOMM && (mode == 1 || mode == 2)) {
    if (!Contains(path, L".MBN") && !Contains(path, L".ELF") && !Contains(path, L".ZVAK")) {
      return Refuse("[Info]---->: In Qualcomm plat, the FW file type is invalid! \n",
                    L" In Qualcomm plat, the FW file type is invalid!");
    }
  } else if (platform == PLAT_MTK) {
    if (!Contains(path, L".XML")) {
      return Refuse("[Info]---->: In MTK plat, the FW file type is invalid! \n",
                    L"In MTK plat, the FW file type is invalid!");
    }
  } else if (platform == PLAT_QUALCOMM && mode == 3) {
    if (!Contains(path, L".ZIP")) {
      return Refuse("[Info]---->: Foat update: file type is invalid! \n",
                    L"Foat update: file type is invalid!");
    }
  }
  return 1;
}

int WarnIfProcessRunningCmdLine(int kind) {
  for (const ToolWarning& warning : kToolWarnings) {
    if (warning.kind != kind) continue;
    if (FindProcessByName(warning.processName) == 0) break;
    std::fputs(Separator().c_str(), stdout);
    std::fputs(warning.printed, stdout);
    std::fflush(stdout);
    MessageBox(nullptr, warning.boxed, L"", MB_OK);
  }
  return 1;
}

}  // namespace qm::console
