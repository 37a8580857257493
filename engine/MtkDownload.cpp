// MediaTek download: the flash tool does the whole work from the chosen flash XML.
#include "device/ComThreadProcess.h"
#include "device/Messages.h"
#include "device/ProcessFinder.h"
#include "device/Reporter.h"
#include "device/SharedTypes.h"
#include "engine/LoaderCommands.h"
#include "engine/UpdateEngine.h"
#include "platform/core/Clock.h"

#include <string>

namespace {

constexpr DWORD MTK_SETTLE_MS = 2000;
constexpr DWORD MTK_TOOL_POLL_MS = 1000;

#define MTK_BLANK "                                                                        \n"
#define MTK_STARS "  **********************************************************************\n"
constexpr TextRow<> ToolFailed = {{{"", TO_OUTPUT, 0}, {"[info] Call MTK plat quenmark process fail!!!\n", 0, TO_PRINT}}};
constexpr TextRow<> ToolDone = {{{" ", TO_STATUS, 0}}};
constexpr TextRow<> RestartNotice = {
    {{MTK_BLANK MTK_STARS "  Notice: Please reset or restart module!!!                             \n" MTK_STARS MTK_BLANK,
      0, TO_PRINT}}};
constexpr TextRow<> DownloadFinished = {
    {{MTK_BLANK "  **************** [Info] MTK Plat: FW Download Finish *****************\n" MTK_BLANK, 0, TO_PRINT}}};
#undef MTK_BLANK
#undef MTK_STARS

}  // namespace

int CUpdateEngine::RunMtkDownload(const Reporter& report, const std::wstring& flashXml, bool eraseAll) {
  if (flashXml.empty()) return -1;
  // The console run shows the tool's output only in the log.
  if (!RunToolAndWatch(report, MtkDownloadCommand(MtkToolPath(), flashXml, eraseAll ? 1 : 0), TOOL_STEP_NV_READ,
                       /*echo=*/false)) {
    report.Say(ToolFailed);
    return DL_ERR_NV_READ;
  }
  report.Say(ToolDone);
  if (!report.Console()) return DL_OK;
  Sleep(MTK_SETTLE_MS);
  report.Say(RestartNotice);
  // The tool may hand its work to a process of its own that outlives its output.
  while (FindProcessByName(L"ThinModemFlashTool") != 0) Sleep(MTK_TOOL_POLL_MS);
  report.Say(DownloadFinished);
  return DL_OK;
}
