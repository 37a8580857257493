// What the Firehose download sequence says: each row gives the window's text and the
// console's text of one moment, and where each goes.
#pragma once
#include "device/Reporter.h"

#include <string_view>

namespace fh_text {

using S = std::string_view;
// Text that names NV dumps: their names hold the module's serial number.
using Dumps = qm::ModuleText;
using Form = qm::TextForm<>;

// A step: the window's status line, the console's printed line. Every step's texts take
// the step's list name; only the named steps' window texts show it.
constexpr TextRow<S> Status(qm::TextForm<S> window, qm::TextForm<S> console) {
  return {{{window, TO_STATUS, 0}, {console, 0, TO_PRINT}}};
}
// A note: logged; the console prints it too.
constexpr TextRow<> Notice(Form window, Form console) { return {{{window, TO_LOG, 0}, {console, 0, TO_LOG | TO_PRINT}}}; }
// A failure: logged, and shown in the window's output view or printed; the console
// prints `consolePrint` where it differs from the logged line.
constexpr TextRow<> Failure(Form window, Form console, Form consolePrint = {}) {
  return {{{window, TO_LOG | TO_OUTPUT, 0},
           {console, 0, consolePrint.Empty() ? TO_LOG | TO_PRINT : TO_LOG},
           {consolePrint, 0, TO_PRINT}}};
}
// A failure that the window only logs.
constexpr TextRow<> LoggedFailure(Form window, Form console) { return Notice(window, console); }

constexpr TextRow<> EraseXmlMissing =
    Notice("[info] FHLoaderErase.xml file not exist!\n", "[Info]---->: FHLoaderErase.xml file not exist!\n");
constexpr TextRow<> ProtocolServerMissing =
    Notice("[info] ProtocolServer.exe file not exist!\n", "[Info]---->: ProtocolServer.exe file not exist!\n");
constexpr TextRow<> BinLoaderMissing =
    Notice("[info] BinLoader.exe file not exist!\n", "[Info]---->: BinLoader.exe file not exist!\n");
constexpr TextRow<> WrongExtension = {
    {{"[info] Please select [.mbn] or [.elf] file!\n", TO_LOG | TO_BOX, 0},
     {"[Error]---->: Please select [.mbn] or [.elf] file! Error code: 1 \n", 0, TO_LOG | TO_PRINT | TO_BOX}}};
constexpr TextRow<S, S> XmlGenerationInputs = {
    {{"[info] GenerateReadWriteXML: bak_file_path=%s, m_csSN=%s \n", TO_LOG, 0},
     {"[Info]---->: GenerateReadWriteXML: bak_file_path=%s, m_csSN=%s \n", 0, TO_LOG}}};
constexpr TextRow<> XmlGenerationFailed = LoggedFailure(
    "[error] GenerateReadWriteXML Failed\n", "[Error]---->: GenerateReadWriteXML Failed!!! Error code: 1 \n");
constexpr TextRow<> HandshakeFailed =
    Failure("[error] Download fail! Please retry!\n", "[Error]---->: Download fail! Please retry! Error code: 2 \n");

constexpr TextRow<S> NvReadStarts = Status("Start backing up files...", "[Info]---->: Start backing up files...\n");
constexpr TextRow<S> NvReadDone = Status("Finish backing up files...", "[Info]---->: Finish backing up files...\n");
constexpr TextRow<> NvReadFailed =
    Failure("[error] Recovery partition failed!\n", "[Error]---->: Recovery partition failed! Error code: 10 \n",
            "[Error]---->: Recovery partition failed!!! Error code: 10 \n");

constexpr TextRow<S> EraseAllStarts =
    Status("Start erase operation: EraseAll...", "[Info]---->: Execute erase operation: EraseAll...\n");
constexpr TextRow<S> ErasePartlyStarts =
    Status("Start erase operation: EraseAll...", "[Info]---->: Start erase operation: Not EraseAll...\n");
constexpr TextRow<S> EraseDone =
    Status("Finish erase operation: EraseAll success...", "[Info]---->: Finish erase operation: EraseAll success...\n");
constexpr TextRow<> EraseFailed = Failure("[error] Update fail! Please restart the module!\n",
                                          "[Error]---->: Update fail! Please restart the module! Error code: 3 \n");
constexpr TextRow<S> NoEraseStarts = Status("Start erase operation...", "[Info]---->: Start erase operation...\n");
constexpr TextRow<S> NoEraseDone = Status("Finish erase operation...", "[Info]---->: Finish erase operation...\n");

constexpr TextRow<S> RawprogramStarts =
    Status("%s is start upgrading: step1...", "[Info]---->: Start upgrading: step1...\n");
constexpr TextRow<S> RawprogramDone = Status("%s is finish upgrade: step1...", "[Info]---->: Finish upgrade: step1...\n");
constexpr TextRow<> RawprogramFailed = Failure("[error] Update fail! Please Restart the Module!\n",
                                               "[Error]---->: Update fail! Please Restart the Module! Error code: 9 \n");
constexpr TextRow<S> PatchStarts = Status("%s is start upgrade: step2...", "[Info]---->: Start upgrading: step2...\n");
constexpr TextRow<S> PatchDone = Status("%s is finish upgrade: step2...", "[Info]---->: Finish upgrade: step2...\n");
constexpr TextRow<> PatchFailed = Failure("[error] Update fail! Please Restart the Module!\n",
                                          "[Error]---->: Update fail! Please Restart the Module! Error code: 8 \n");

constexpr TextRow<S> NvWriteStarts = Status("Start restore NV files...", "[Info]---->: Start restore NV files...\n");
constexpr TextRow<S> NvWriteDone = Status("Finish restore NV files...", "[Info]---->: Finish restore NV files...\n");
constexpr TextRow<> NvWriteFailed =
    Failure("[error] Recovery partition failed!\n", "[Error]---->: Recovery partition failed! Error code: 11 \n");

// Modules whose sequence reads and erases the NV partitions but writes nothing back:
// which dumps hold them and where (the dumps' names, the folder).
constexpr TextRow<S, Dumps> NvNotWrittenBack = {
    {{"NV partitions not written back, kept in %s: %s", TO_STATUS | TO_LOG, 0},
     {"[Info]---->: NV partitions not written back, kept in %s: %s\n", 0, TO_LOG | TO_PRINT}}};

// A failure while the module's NV is erased: what holds it (the dumps named) and how it
// goes back.
constexpr TextRow<Dumps> NvErased = {{{"[error] %s\n", TO_LOG | TO_OUTPUT, 0}, {"[Error]---->: %s!!! \n", 0, TO_LOG | TO_PRINT}}};

constexpr TextRow<S> SetActiveStarts =
    Status("Start set active partition...", "[Info]---->: Start set active partition...\n");
constexpr TextRow<S> SetActiveDone =
    Status("Finish set active partition...", "[Info]---->: Finish set active partition...\n");
constexpr TextRow<> SetActiveFailed = Failure("[error] Update fail! Please restart the module!\n",
                                              "[Error]---->: Update fail! Please restart the module! Error code: 5 \n");

constexpr TextRow<S> ResetStarts = Status("Upgrade finish, Prepare to Reset Module...",
                                         "[Info]---->: Upgrade finish, Prepare to Reset Module...\n");
constexpr TextRow<> ResetFailed = Failure("[error] Update fail! Please restart the module!\n",
                                          "[Error]---->: Update fail! Please restart the module! Error code: 6 \n");

}  // namespace fh_text
