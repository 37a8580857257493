// MediaTek download: the flash tool does the whole work from the chosen flash XML.
#include "device/ComThreadProcess.h"
#include "device/Messages.h"
#include "device/ProcessFinder.h"
#include "device/SharedTypes.h"
#include "engine/LoaderCommands.h"
#include "engine/UpdateEngine.h"
#include "platform/core/Clock.h"
#include "platform/core/Window.h"

#include <cstdio>
#include <string>

namespace {

constexpr DWORD MTK_SETTLE_MS = 2000;
constexpr DWORD MTK_TOOL_POLL_MS = 1000;

std::wstring MtkCommand(const std::wstring& flashXml) {
  return MtkDownloadCommand(MtkToolPath(), flashXml, g_eraseAll);
}

void PrintBoxLine(const std::string& text) {
  std::string line = text;
  line.resize(72, ' ');
  std::printf("%s\n", line.c_str());
}

}  // namespace

int CUpdateEngine::RunMtkDownload(HWND hwnd, const std::wstring& flashXml) {
  if (flashXml.empty()) return -1;
  if (!RunToolAndWatch(hwnd, MtkCommand(flashXml), TOOL_STEP_NV_READ)) {
    char* empty = nullptr;
    DupString("", &empty);
    if (!PostMessage(hwnd, UM_TOOL_OUTPUT, reinterpret_cast<WPARAM>(empty), 0)) delete[] empty;
    return DL_ERR_NV_READ;
  }
  PostText(hwnd, " ");
  return DL_OK;
}

int CUpdateEngine::RunMtkDownloadCmdLine(HWND hwnd, const std::wstring& flashXml) {
  if (flashXml.empty()) return -1;
  if (!RunToolAndWatchCmdLine(hwnd, MtkCommand(flashXml), TOOL_STEP_NV_READ)) {
    std::printf("[info] Call MTK plat quenmark process fail!!!\n");
    std::fflush(stdout);
    return DL_ERR_NV_READ;
  }
  Sleep(MTK_SETTLE_MS);
  const std::string stars = "  " + std::string(70, '*');
  PrintBoxLine("");
  PrintBoxLine(stars);
  PrintBoxLine("  Notice: Please reset or restart module!!!");
  PrintBoxLine(stars);
  PrintBoxLine("");
  std::fflush(stdout);
  // The tool may hand its work to a process of its own that outlives its output.
  while (FindProcessByName(L"ThinModemFlashTool") != 0) Sleep(MTK_TOOL_POLL_MS);
  PrintBoxLine("");
  PrintBoxLine("  **************** [Info] MTK Plat: FW Download Finish *****************");
  PrintBoxLine("");
  std::fflush(stdout);
  return DL_OK;
}
