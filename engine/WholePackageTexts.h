// What the whole-package update says: each row gives the window's status line and log
// line and the console's line of one moment of the run.
#pragma once
#include "device/Reporter.h"
#include "engine/DownloadMode.h"

#include <string_view>

namespace wp_text {

using S = std::string_view;
using M = qm::ModuleText;  // read from the module
using Row = TextRow<>;

// Builds a row of three parts, each holding a text form and two target masks. As NvItemsLine's
// window and console parameters show, the first mask applies to the window form and the second to
// the console form. The status and log parts therefore act only in the window and the console part
// only on the console, like the status, log and console columns of the reporter's step table.
constexpr TextRow<> Step(qm::TextForm<> status, qm::TextForm<> log, qm::TextForm<> console) {
  return {{{status, TO_STATUS, 0}, {log, TO_LOG, 0}, {console, 0, TO_PRINT}}};
}
// A failure: the window's status line, shown in a message box as well when `box`.
constexpr TextRow<> Failure(qm::TextForm<> status, qm::TextForm<> log, qm::TextForm<> console, bool box = false) {
  // The box part repeats the status text, so a boxed failure shows exactly its status line. When
  // `box` is false the part gets an empty form.
  return {{{status, TO_STATUS, 0}, {log, TO_LOG, 0}, {box ? status : qm::TextForm<>{}, TO_BOX, 0}, {console, 0, TO_PRINT}}};
}

// String-literal macros, so they join with neighbouring literals at compile time inside the
// constexpr rows. They are undefined at the end of the namespace so that they do not reach files
// that include this header.
#define WP_STARS "  **********************************************************************\n"
// 72 spaces and a newline, the same width as the star lines.
#define WP_BLANK "                                                                        \n"
// 48 stars, the frame of the window's log banner.
#define WP_LOG_STARS "************************************************"

// Three log parts for the window, and one printed banner for the console that is built from a
// single concatenated literal.
constexpr Row Start = {{{WP_LOG_STARS, TO_LOG, 0},
                        {"*************  WholePackageUpdate  *************", TO_LOG, 0},
                        {WP_LOG_STARS, TO_LOG, 0},
                        {WP_STARS "  ******************  WholePackageUpdate for CmdLine  ******************\n" WP_STARS
                                  WP_BLANK WP_STARS
                                  "  ******************  Initialize Required Parameter  *******************\n" WP_STARS
                                      WP_BLANK,
                         0, TO_PRINT}}};

// The AT road into download mode.
constexpr Row AtFindingPort = Step("Waiting, check and get AT port informations...", {},
                                   "[Info]---->: In AT Port(Step 0-1): Waiting, check and get AT port informations...!!! \n");
constexpr Row AtConnecting = Step("Waiting, connecting the AT port...", {},
                                  "[Info]---->: In AT Port(Step 0-2): Waiting, connecting the AT port...!!! \n");
constexpr Row AtConnected = Step("Waiting, connect AT port success...", {},
                                 "[Info]---->: In AT Port(Step 0-2): Waiting, connect AT port success...!!! \n");
constexpr Row AtAskingVersion =
    Step("Waiting, prepare get module FW version informations...", {},
         "[Info]---->: In AT Port(Step 0-3): Waiting, prepare get module FW version informations...!!! \n");
constexpr Row AtModuleAnswered =
    Step("Waiting, get module FW version informations success, prepare get module SN and IMEI informations...", {},
         "[Info]---->: In AT Port(Step 0-3): Waiting, get module FW version informations success, prepare get module SN "
         "and IMEI informations...!!! \n");
// The template arguments give the types of the fields in order: two module texts fill the two %s
// of the status and console lines, and the log line takes none.
constexpr TextRow<M, M> SnImeiRead = {{{"SN=%s    IMEI=%s", TO_STATUS, 0},
                                       {"Get module SN and IMEI informations!", TO_LOG, 0},
                                       {"[Info]---->: In AT Port(Step 0-5): Get module SN:%s and IMEI:%s !!! \n", 0, TO_PRINT}}};
constexpr Row AtSwitching = Step(
    "Waiting, preparing to switch port(AT port -> QDLoad port)...",
    "+++++Waiting, preparing to switch port(AT port -> QDLoad port)...+++++",
    "[Info]---->: In AT Port(Step 0-6): Waiting, preparing to switch port(AT port -> QDLoad port)... \n");
constexpr Row AtSwitched = Step("Switch normal port to flash port success!",
                                "+++++Switch normal port to flash port: SUCCESS!!!+++++",
                                "[Info]---->: In AT Port(Step 0-6): Switch normal port to flash port success!!! \n");

// The Diagnostics road: the NV items saved over DIAG, then the switch frame.
constexpr Row DiagFindingPort =
    Step("Retrieving port...", {}, "[Info]---->: In Diagnostics Port(Step 0-1): Retrieving port... \n");
constexpr Row NvListReading = Step("Getting NVbackup_modem.txt information...", {},
                                   "[Info]---->: In Diagnostics Port(Step 0-2): Getting NVbackup_modem.txt information... \n");
// No status line: in the window this only logs. NoNvItemToKeep below is the error form of the same
// situation.
constexpr Row NoNvItem = Step({}, "NVbackup_modem.txt is missing or lists no NV item: no NV item is backed up!",
                              "[Info]---->: In Diagnostics Port(Step 0-2): NVbackup_modem.txt is missing or lists no NV "
                              "item: no NV item is backed up!!! \n");
constexpr Row NoNvItemToKeep =
    Step({}, "NVbackup_modem.txt is missing or lists no NV item: erase all would lose the module's NV!",
         "[Error]---->: In Diagnostics Port(Step 0-2): NVbackup_modem.txt is missing or lists no NV item: erase all would "
         "lose the module's NV!!! \n");
// Console only, so the window shows nothing while the backup runs.
constexpr Row NvBackingUp =
    Step({}, {},
         "[Info]---->: In Diagnostics Port(Step 0-3): Prepare call backup NV dll, and generate the NV backup bin files... \n");
constexpr Row NvBackedUp = Step("Getting NVbackup_modem.txt information success...", {},
                                "In Diagnostics Port(Step 0-3): Getting NVbackup_modem.txt information success... \n");
// A note or failure about the NV items: logged, and shown in the window's log view or printed.
constexpr TextRow<S> NvItemsLine(qm::TextForm<S> window, qm::TextForm<S> console) {
  return {{{window, TO_LOG | TO_OUTPUT, 0}, {console, 0, TO_LOG | TO_PRINT}}};
}
// Only a warning: the update goes on without the listed items, which fill the single %s.
constexpr TextRow<S> NvItemsNotRead =
    NvItemsLine("NV items not read, left out of the backup: %s",
                "[Warning]---->: In Diagnostics Port(Step 0-3): NV items not read, left out of the backup: %s \n");
// Before an erase all: items the module may hold but did not give; shown in a box as well.
constexpr TextRow<S> NvItemsWouldBeLost = {
    {{"NV items not read: %s. Erase all would lose them! To update without them, remove them from "
      "NVbackup_modem.txt.",
      TO_STATUS | TO_LOG | TO_OUTPUT | TO_BOX, 0},
     {"[Error]---->: In Diagnostics Port(Step 0-3): NV items not read: %s. Erase all would lose them! To update "
      "without them, remove them from NVbackup_modem.txt. \n",
      0, TO_LOG | TO_PRINT}}};
// The first %s is the file and the second the reason it was not written.
constexpr TextRow<S, S> NvBackupFileFailed = {
    {{"NV backup file %s not written: %s", TO_LOG | TO_OUTPUT, 0},
     {"[Error]---->: In Diagnostics Port(Step 0-3): NV backup file %s not written: %s \n", 0, TO_LOG | TO_PRINT}}};
// The error counterpart after the download, used when items could not be written back.
constexpr TextRow<S> NvItemsNotWritten =
    NvItemsLine("NV items not written back: %s",
                "[Error]---->: In Diagnostics Port(Step 3-2): NV items not written back: %s \n");
constexpr Row DiagSwitching = Step("Prepare to switch to QDLoader port...", {},
                                   "[Info]---->: In Diagnostics Port(Step 0-4): Connect the Diagnostics port success! "
                                   "Prepare to switch to QDLoader port... \n");

// Download mode and the download.
constexpr Row QdloaderWaiting = Step("Switching, please wait a moment...", {},
                                     "[Info]---->: In Diagnostics Port(Step 1-1): Switching, please wait a moment... \n");
// Console only; in the window a retry of the switch shows nothing.
constexpr Row QdloaderRetry =
    Step({}, {}, "[Info]---->: In Diagnostics Port(Step 1-1): Please wait, it switch to QDLoader port... \n");
constexpr Row QdloaderFound = Step("Switch success! Prepare to update firmware...", {},
                                   "[Info]---->: In All Port(Step 2-1): Switch success! Prepare to update firmware... \n");
// The single %d is the seconds still to wait, shown in the status line and on the console.
constexpr TextRow<int> Countdown = {{{"[Countdown] : %d (s) to update firmware, please wait...", TO_STATUS, 0},
                                     {"[Info]---->: ***Countdown*** : %d (s) to update firmware, please wait... \n", 0,
                                      TO_PRINT}}};
// Serves as the countdown's closing row in Road (countdownDone).
constexpr Row DownloadStarts =
    Step("Start to update firmware, please wait...", {}, "[Info]---->: Start to update firmware, please wait... \n");

// The module's return.
constexpr Row ReturnWaiting =
    Step("Waiting, prepare check port in device manager...", {},
         "[Info]---->: In All Port(Step 2-1): Update success! Prepare check port in device manager... \n");
// Window status only: SN, IMEI, then the seconds waited so far.
constexpr TextRow<M, M, int> ReturnWaitingStatus = {
    {{"Waiting device reboot and set SN=\"%s\", IMEI=\"%s\". Now is %d s", TO_STATUS, 0}}};
// Console form of the same wait, with the same three fields.
constexpr TextRow<M, M, int> ReturnWaitingLine = {
    {{"[Info]---->: In AT Port(Step 3-1): Waiting device reboot and set SN=\"%s\", IMEI=\"%s\". Now is %d s \n", 0,
      TO_PRINT}}};
// Console line used instead of the SN/IMEI line while backup files are restored; it takes only the
// seconds.
constexpr TextRow<int> ReturnWaitingForNvLine = {
    {{"[Info]---->: In AT Port(Step 3-1): Waiting device reboot and restore backup files. Now is:%d s \n", 0, TO_PRINT}}};
constexpr Row ReturnFound = Step(
    "Waiting, check port in device manager success, and module reboot success...", {},
    "[Info]---->: In AT Port(Step 3-1): Waiting, check port in device manager success, and module reboot success... \n");
constexpr Row ReturnConnecting = Step("Connecting AT Port...", {}, "[Info]---->: In AT Port(Step 3-2): Prepare Connect AT Port... \n");
constexpr Row ReturnChecking = Step("Waiting module ready...", {}, "[Info]---->: In AT Port(Step 3-3): Check ATI8 command... \n");
constexpr Row DiagReturnFinding =
    Step({}, {}, "[Info]---->: In Diagnostics Port(Step 3-1): Find and check Diagnostics port... \n");

// Failures.
constexpr Row PortKindUnknown = Step({}, {}, "[Error]---->: Get port information fail, please check device!!! \n");
// Console line only: in the window, failing to find the AT port number shows nothing.
constexpr Row AtPortNumberMissing =
    Failure({}, {}, "[Error]---->: In AT Port(Step 0-1): From device friendly-name get COM port fail!!! \n");
constexpr Row AtOpenFailed = Failure({}, {}, "[Error]---->: In AT Port(Step 0-2): Connect COM port fail!!! \n");
constexpr Row ModuleSilent =
    Failure("Module AT over time!", "Module AT over time!",
            "[Error]---->: In AT Port(Step 0-3): Check module is On-line fail!!! Module AT over time!!! \n");
constexpr Row ModelUnknown = Failure("Get module information failed!", "Get module information failed!",
                                     "[Error]---->: In AT Port(Step 0-4): Get module project information fail!!! \n");
// Boxed: the window shows the status line in a message box as well.
constexpr Row ModemVerMissing =
    Failure("FW package miss modem_ver.txt, can not to match module!",
            "FW package miss modem_ver.txt, can not to match module!",
            "[Error]---->: In AT Port(Step 0-4-2): FW package miss modem_ver.txt, can not to match module!!! \n", true);
constexpr Row ModelMismatch = Failure(
    "FW information not match module information, match failed!",
    "FW information not match module information, match failed!",
    "[Error]---->: In AT Port(Step 0-4-3): FW information not match module information, match failed!!! \n", true);
// The one field is the refusal text from the caller. It becomes the window's status and log line
// together, and on the console it is wrapped as "[Error]---->: %s!!! \n".
constexpr TextRow<S> EdlCommandRefused = {{{"%s", TO_STATUS | TO_LOG, 0}, {"[Error]---->: %s!!! \n", 0, TO_PRINT}}};
constexpr Row DiagPortNumberMissing =
    Failure({}, "Retrieve port failed！", "[Error]---->: In Diagnostics Port(Step 0-1): Retrieve port failed!!! \n");
constexpr Row NvBackupFailed =
    Failure({}, "Getting NVbackup_modem.txt information fail...",
            "[Error]---->: In Diagnostics Port(Step 0-3): Getting NVbackup_modem.txt information fail!!! \n");
constexpr Row DiagOpenFailed =
    Failure({}, "Connect_Po Failed！", "[Error]---->: In Diagnostics Port(Step 0-4): Connect the Diagnostics port fail!!! \n");
// No log line: in the window, only the status reports the missing QDLoader port.
constexpr Row QdloaderMissing =
    Failure("Switch fail! Please check the port...", {},
            "[Error]---->: In Diagnostics Port(Step 1-1): Switch fail!!! Please check the port... \n");
// The status and the log line differ here: the status names the timeout and the log says the
// module did not start up.
constexpr Row NoReturn = Failure("Waiting device reboot timeout. Error(1)", "Module do not start-up!(1)",
                                 "[Error]---->: In AT Port(Step 3-1): Waiting device reboot timeout. Error(1)... \n");
constexpr Row ReturnOpenFailed = Failure("Connect module AT Port Failed!", "Connect module AT Port Failed!",
                                         "[Error]---->: In AT Port(Step 3-2): Connect module AT port failed!!! \n");
constexpr Row ReturnSilent = Failure("Module AT over time!", "Module AT over time!",
                                     "[Error]---->: In AT Port(Step 3-3): Check ATI8 command over time!!! \n");
// Built with Step, not Failure, so it never opens a box; in the window it only logs.
constexpr Row RestoreFailed =
    Step({}, "Restore NV Failed!", "[Error]---->: In Diagnostics Port(Step 3-2): Restore NV failed!!!! \n");

// Each banner line ends in a newline, so the three copies below print as three lines.
#define WP_SUCCEED "  ********************  WholePackageUpdate SUCCEED  ********************\n"
#define WP_FAILED "  ********************  WholePackageUpdate FAILED  *********************\n"
// In the window only the log gets the line; the console prints the banner three times.
constexpr Row Succeeded = Step({}, "************  WholePackageUpdate SUCCEED  ************", WP_SUCCEED WP_SUCCEED WP_SUCCEED);
constexpr Row Failed = Step({}, "************  WholePackageUpdate FAILED  ************", WP_FAILED WP_FAILED WP_FAILED);

// The way into download mode.
constexpr DownloadModeTexts Road = {
    .atFindingPort = AtFindingPort,
    .atPortNumberMissing = AtPortNumberMissing,
    .atConnecting = AtConnecting,
    .atOpenFailed = AtOpenFailed,
    .atConnected = AtConnected,
    .atSwitching = AtSwitching,
    .edlCommandRefused = EdlCommandRefused,
    .atSwitched = AtSwitched,
    .diagFindingPort = DiagFindingPort,
    .diagPortNumberMissing = DiagPortNumberMissing,
    .diagOpenFailed = DiagOpenFailed,
    .diagSwitching = DiagSwitching,
    .qdloaderWaiting = QdloaderWaiting,
    .qdloaderRetry = QdloaderRetry,
    .qdloaderMissing = QdloaderMissing,
    .qdloaderFound = QdloaderFound,
    .countdown = Countdown,
    .countdownDone = DownloadStarts,
};

#undef WP_SUCCEED
#undef WP_FAILED
#undef WP_STARS
#undef WP_BLANK
#undef WP_LOG_STARS

}  // namespace wp_text
