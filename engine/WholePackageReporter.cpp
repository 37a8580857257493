/*
 * Turns each moment of the whole-package update into text, in one of two forms chosen by m_console
 * when the reporter is built: printed to stdout for the console, or posted to the window as a
 * status line, written with LogWholePk and, for some failures, shown in a message box. Two tables
 * give the texts of every WpStep and WpFailure. Step and Failure search their table for the
 * matching row, so a value without a row reports nothing. The other methods each send fixed lines,
 * and Succeeded and Failed also post window messages that carry the outcome.
 */
#include "engine/WholePackageReporter.h"

#include "device/ComThreadProcess.h"
#include "device/Messages.h"
#include "engine/LoaderRunner.h"
#include "platform/core/Dialogs.h"
#include "platform/core/Text.h"
#include "platform/core/Window.h"

#include <cstdarg>
#include <cstdio>

namespace {

// One row per step. All three forms are formatted with the same arguments that Step was given, so
// a form may use fewer fields than the others but never different kinds. For example, AtSnImei's
// log line ignores the SN and IMEI that its status and console lines print.
struct StepTexts {
  WpStep step;
  const char* status;   // windowed status line; null: none
  const char* log;      // windowed log line; null: none
  const char* console;  // console line; null: none
};

// Searched front to back, so the order of the rows does not matter. DiagNvBackup and DiagFindPort
// have only a console line, so in the window they report nothing. DiagNoNvItem and
// DiagNoNvItemToKeep reach the window only through the log.
const StepTexts kSteps[] = {
    {WpStep::AtGetPort, "Waiting, check and get AT port informations...", nullptr,
     "[Info]---->: In AT Port(Step 0-1): Waiting, check and get AT port informations...!!! \n"},
    {WpStep::AtConnecting, "Waiting, connecting the AT port...", nullptr,
     "[Info]---->: In AT Port(Step 0-2): Waiting, connecting the AT port...!!! \n"},
    {WpStep::AtConnected, "Waiting, connect AT port success...", nullptr,
     "[Info]---->: In AT Port(Step 0-2): Waiting, connect AT port success...!!! \n"},
    {WpStep::AtPrepareVersion, "Waiting, prepare get module FW version informations...", nullptr,
     "[Info]---->: In AT Port(Step 0-3): Waiting, prepare get module FW version informations...!!! \n"},
    {WpStep::AtVersionDone,
     "Waiting, get module FW version informations success, prepare get module SN and IMEI informations...", nullptr,
     "[Info]---->: In AT Port(Step 0-3): Waiting, get module FW version informations success, prepare get module SN "
     "and IMEI informations...!!! \n"},
    {WpStep::AtSnImei, "SN=%s    IMEI=%s", "Get module SN and IMEI informations!",
     "[Info]---->: In AT Port(Step 0-5): Get module SN:%s and IMEI:%s !!! \n"},
    {WpStep::AtPrepareSwitch, "Waiting, preparing to switch port(AT port -> QDLoad port)...",
     "+++++Waiting, preparing to switch port(AT port -> QDLoad port)...+++++",
     "[Info]---->: In AT Port(Step 0-6): Waiting, preparing to switch port(AT port -> QDLoad port)... \n"},
    {WpStep::AtSwitched, "Switch normal port to flash port success!", "+++++Switch normal port to flash port: SUCCESS!!!+++++",
     "[Info]---->: In AT Port(Step 0-6): Switch normal port to flash port success!!! \n"},
    {WpStep::DiagRetrieving, "Retrieving port...", nullptr,
     "[Info]---->: In Diagnostics Port(Step 0-1): Retrieving port... \n"},
    {WpStep::DiagNvList, "Getting NVbackup_modem.txt information...", nullptr,
     "[Info]---->: In Diagnostics Port(Step 0-2): Getting NVbackup_modem.txt information... \n"},
    {WpStep::DiagNoNvItem, nullptr, "NVbackup_modem.txt is missing or lists no NV item: no NV item is backed up!",
     "[Info]---->: In Diagnostics Port(Step 0-2): NVbackup_modem.txt is missing or lists no NV item: no NV item is "
     "backed up!!! \n"},
    {WpStep::DiagNoNvItemToKeep, nullptr,
     "NVbackup_modem.txt is missing or lists no NV item: erase all would lose the module's NV!",
     "[Error]---->: In Diagnostics Port(Step 0-2): NVbackup_modem.txt is missing or lists no NV item: erase all would "
     "lose the module's NV!!! \n"},
    {WpStep::DiagNvBackup, nullptr, nullptr,
     "[Info]---->: In Diagnostics Port(Step 0-3): Prepare call backup NV dll, and generate the NV backup bin files... \n"},
    {WpStep::DiagNvListDone, "Getting NVbackup_modem.txt information success...", nullptr,
     "In Diagnostics Port(Step 0-3): Getting NVbackup_modem.txt information success... \n"},
    {WpStep::DiagPrepareSwitch, "Prepare to switch to QDLoader port...", nullptr,
     "[Info]---->: In Diagnostics Port(Step 0-4): Connect the Diagnostics port success! Prepare to switch to QDLoader "
     "port... \n"},
    {WpStep::QdlSwitching, "Switching, please wait a moment...", nullptr,
     "[Info]---->: In Diagnostics Port(Step 1-1): Switching, please wait a moment... \n"},
    {WpStep::QdlSwitched, "Switch success! Prepare to update firmware...", nullptr,
     "[Info]---->: In All Port(Step 2-1): Switch success! Prepare to update firmware... \n"},
    {WpStep::Countdown, "[Countdown] : %d (s) to update firmware, please wait...", nullptr,
     "[Info]---->: ***Countdown*** : %d (s) to update firmware, please wait... \n"},
    {WpStep::UpdateStart, "Start to update firmware, please wait...", nullptr,
     "[Info]---->: Start to update firmware, please wait... \n"},
    {WpStep::ReturnPrepare, "Waiting, prepare check port in device manager...", nullptr,
     "[Info]---->: In All Port(Step 2-1): Update success! Prepare check port in device manager... \n"},
    {WpStep::ReturnFound, "Waiting, check port in device manager success, and module reboot success...", nullptr,
     "[Info]---->: In AT Port(Step 3-1): Waiting, check port in device manager success, and module reboot success... \n"},
    {WpStep::ReturnConnecting, "Connecting AT Port...", nullptr,
     "[Info]---->: In AT Port(Step 3-2): Prepare Connect AT Port... \n"},
    {WpStep::ReturnReady, "Waiting module ready...", nullptr, "[Info]---->: In AT Port(Step 3-3): Check ATI8 command... \n"},
    {WpStep::DiagFindPort, nullptr, nullptr,
     "[Info]---->: In Diagnostics Port(Step 3-1): Find and check Diagnostics port... \n"},
};

// A null status or log is filled with the caller's detail only when the row has neither. When
// `box` is set, the row's status text is also shown in a message box, so such a row needs a
// status.
struct FailureTexts {
  WpFailure failure;
  const char* status;  // windowed status line
  const char* log;     // windowed log line
  bool box;            // windowed message box with the status text
  const char* console;
};

// F1, F2 and EdlCommand carry no windowed text, so in the window they show only the caller's
// detail, and nothing at all when it is empty. EdlCommand also has no console line, so its console
// line is built from the detail.
const FailureTexts kFailures[] = {
    {WpFailure::F1, nullptr, nullptr, false,
     "[Error]---->: In AT Port(Step 0-1): From device friendly-name get COM port fail!!! \n"},
    {WpFailure::F2, nullptr, nullptr, false, "[Error]---->: In AT Port(Step 0-2): Connect COM port fail!!! \n"},
    {WpFailure::F3, "Module AT over time!", "Module AT over time!", false,
     "[Error]---->: In AT Port(Step 0-3): Check module is On-line fail!!! Module AT over time!!! \n"},
    {WpFailure::F4, "Get module information failed!", "Get module information failed!", false,
     "[Error]---->: In AT Port(Step 0-4): Get module project information fail!!! \n"},
    {WpFailure::F5, "FW package miss modem_ver.txt, can not to match module!",
     "FW package miss modem_ver.txt, can not to match module!", true,
     "[Error]---->: In AT Port(Step 0-4-2): FW package miss modem_ver.txt, can not to match module!!! \n"},
    {WpFailure::F6, "FW information not match module information, match failed!",
     "FW information not match module information, match failed!", true,
     "[Error]---->: In AT Port(Step 0-4-3): FW information not match module information, match failed!!! \n"},
    {WpFailure::F7, nullptr, "Retrieve port failed！", false,
     "[Error]---->: In Diagnostics Port(Step 0-1): Retrieve port failed!!! \n"},
    {WpFailure::F8, nullptr, "Getting NVbackup_modem.txt information fail...", false,
     "[Error]---->: In Diagnostics Port(Step 0-3): Getting NVbackup_modem.txt information fail!!! \n"},
    {WpFailure::F9, nullptr, "Connect_Po Failed！", false,
     "[Error]---->: In Diagnostics Port(Step 0-4): Connect the Diagnostics port fail!!! \n"},
    {WpFailure::F10, "Switch fail! Please check the port...", nullptr, false,
     "[Error]---->: In Diagnostics Port(Step 1-1): Switch fail!!! Please check the port... \n"},
    {WpFailure::F11, "Waiting device reboot timeout. Error(1)", "Module do not start-up!(1)", false,
     "[Error]---->: In AT Port(Step 3-1): Waiting device reboot timeout. Error(1)... \n"},
    {WpFailure::F12, "Connect module AT Port Failed!", "Connect module AT Port Failed!", false,
     "[Error]---->: In AT Port(Step 3-2): Connect module AT port failed!!! \n"},
    {WpFailure::F13, "Module AT over time!", "Module AT over time!", false,
     "[Error]---->: In AT Port(Step 3-3): Check ATI8 command over time!!! \n"},
    {WpFailure::EdlCommand, nullptr, nullptr, false, nullptr},
};

// Flushes after each line so progress appears at once even when stdout is buffered, for instance
// when it is piped.
void Print(const std::string& text) {
  std::fputs(text.c_str(), stdout);
  std::fflush(stdout);
}

// Works on a copy of the list because Step formats the status and the log line from the same
// arguments, and a list that vsnprintf has consumed cannot be read again. Results longer than 1023
// characters are cut by vsnprintf.
std::string Format(const char* form, va_list args) {
  va_list copy;
  va_copy(copy, args);
  char buffer[1024];
  std::vsnprintf(buffer, sizeof buffer, form, copy);
  va_end(copy);
  return buffer;
}

const std::string kStars = "  **********************************************************************\n";

}  // namespace

// In the window, three 48-character lines go to the log. On the console, a banner is printed: a
// star line, the title, a star line, a blank line of 72 spaces, then the same again for
// "Initialize Required Parameter".
void WholePackageReporter::Start() const {
  if (!m_console) {
    LogWholePk(std::string(48, '*'));
    LogWholePk("*************  WholePackageUpdate  *************");
    LogWholePk(std::string(48, '*'));
    return;
  }
  const std::string blank = std::string(72, ' ') + "\n";
  Print(kStars + "  ******************  WholePackageUpdate for CmdLine  ******************\n" + kStars + blank +
        kStars + "  ******************  Initialize Required Parameter  *******************\n" + kStars + blank);
}

// Takes C-style variable arguments, so callers pass `c_str()` for each %s and an int for each %d.
// The list is started only once a row matches and is ended before returning.
void WholePackageReporter::Step(WpStep step, ...) const {
  for (const StepTexts& t : kSteps) {
    if (t.step != step) continue;
    va_list args;
    va_start(args, step);
    if (m_console) {
      if (t.console) Print(Format(t.console, args));
    } else {
      if (t.status) PostText(m_hwnd, Format(t.status, args));
      if (t.log) LogWholePk(Format(t.log, args));
    }
    va_end(args);
    return;
  }
}

// The console form prints exactly one line. The window form may post a status, write a log line
// and open a box, in that order.
void WholePackageReporter::Failure(WpFailure failure, const std::string& detail) const {
  for (const FailureTexts& t : kFailures) {
    if (t.failure != failure) continue;
    if (m_console) {
      // With no console text the detail is wrapped instead. For example, EdlCommand with detail
      // "x" prints "[Error]---->: x!!! \n".
      Print(t.console ? std::string(t.console) : "[Error]---->: " + detail + "!!! \n");
      return;
    }
    std::string status = t.status ? t.status : detail;
    std::string log = t.log ? t.log : detail;
    // A status is posted when the row has its own, or when the row has no text at all and the
    // detail is used. For example, F7 with detail "x" sends only its log line, F1 with "x" posts
    // "x" and logs it, and F1 with "" sends nothing.
    if (!status.empty() && (t.status || !t.log)) PostText(m_hwnd, status);
    if (!log.empty() && (t.log || !t.status)) LogWholePk(log);
    // The box is opened with no owner window and an empty title, and it uses the row's own status,
    // not the detail.
    if (t.box) MessageBox(nullptr, qm::Utf8ToWide(t.status), L"", MB_OK);
    return;
  }
}

void WholePackageReporter::QdlRetry() const {
  if (m_console) Print("[Info]---->: In Diagnostics Port(Step 1-1): Please wait, it switch to QDLoader port... \n");
}

// In the window, the SN/IMEI line is always shown whatever backupNv is. On the console, backupNv
// == 1 switches to the restore line, which prints only the seconds.
void WholePackageReporter::WaitingForReturn(const std::string& sn, const std::string& imei, int seconds,
                                            int backupNv) const {
  if (!m_console) {
    PostText(m_hwnd, qm::FormatCut(1024, "Waiting device reboot and set SN=\"%s\", IMEI=\"%s\". Now is %d s", sn.c_str(),
                                   imei.c_str(), seconds));
  } else if (backupNv == 1) {
    Print(qm::FormatCut(1024, "[Info]---->: In AT Port(Step 3-1): Waiting device reboot and restore backup files. Now is:%d s \n",
                        seconds));
  } else {
    Print(qm::FormatCut(1024,
                        "[Info]---->: In AT Port(Step 3-1): Waiting device reboot and set SN=\"%s\", IMEI=\"%s\". Now is %d s \n",
                        sn.c_str(), imei.c_str(), seconds));
  }
}

void WholePackageReporter::KindUnknown() const {
  if (m_console) Print("[Error]---->: Get port information fail, please check device!!! \n");
}

void WholePackageReporter::RestoreFailed() const {
  if (m_console) {
    Print("[Error]---->: In Diagnostics Port(Step 3-2): Restore NV failed!!!! \n");
    return;
  }
  LogWholePk("Restore NV Failed!");
}

// The progress message of 100 is posted before the reboot message, and both go to the same window,
// so the form receives them in that order. rebootKind travels in wParam.
void WholePackageReporter::Succeeded(int rebootKind) const {
  if (m_console) {
    for (int i = 0; i < 3; ++i) Print("  ********************  WholePackageUpdate SUCCEED  ********************\n");
    return;
  }
  LogWholePk("************  WholePackageUpdate SUCCEED  ************");
  PostMessage(m_hwnd, UM_PROGRESS, 100, 0);
  PostMessage(m_hwnd, UM_UPDATE_SUCCEEDED_REBOOT, static_cast<WPARAM>(rebootKind), 0);
}

// The failure code travels in lParam, with wParam left at 0. The console form prints only the
// banner, not the code.
void WholePackageReporter::Failed(int code) const {
  if (m_console) {
    for (int i = 0; i < 3; ++i) Print("  ********************  WholePackageUpdate FAILED  *********************\n");
    return;
  }
  LogWholePk("************  WholePackageUpdate FAILED  ************");
  PostMessage(m_hwnd, UM_UPDATE_FAILED_RETRY, 0, static_cast<LPARAM>(code));
}
