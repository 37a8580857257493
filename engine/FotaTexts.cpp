// The texts of the FOTA run, one row per moment: what the GUI says (and through which
// channels) and what the console prints. nullptr: that form says nothing there.
#include "engine/FotaReporter.h"

#include <cstdarg>
#include <cstdio>

namespace {

// One moment of the run: its id, the window's printf format with its channel bits, and the
// console's format. A null format means that form stays silent.
struct TextRow {
  FotaText id;
  const char* gui;
  // Any mix of FOTA_POST, FOTA_LOG and FOTA_PRINT; it is ignored when gui is null, since Say then
  // passes 0.
  unsigned guiChannels;
  const char* console;
};

// Prefix shared by most texts, joined by string-literal concatenation and undefined after the
// table so it stays local to it.
#define FI "[Foat Info]---> "
// Say searches this table linearly and takes the first row with a matching id; an id with no row
// makes Say emit nothing. A row's gui and console formats must take the same printf arguments,
// because Say formats both from one argument list. Some rows, such as ConnectFailedLog,
// ModuleAtOverTime and BeforeAfter, have only a window text, while several failures, such as
// Step1Fail, have only a console text.
const TextRow kTexts[] = {
    {FotaText::Step1, FI "Step 1: Connect AT port...", FOTA_POST, FI "Step 1: Connect AT port... \n"},
    {FotaText::Step1Fail, nullptr, 0, FI "Step 1: Connect AT port fail...!!! \n"},
    {FotaText::Step2, FI "Step 2: Check module is or not ready...", FOTA_POST, FI "Step 2: Check module is or not ready... \n"},
    {FotaText::Step2Fail, nullptr, 0, FI "Step 2: Module is not ready...!!! \n"},
    {FotaText::Step3, FI "Step 3: Get module current FW version informations...", FOTA_POST,
     FI "Step 3: Get module current FW version informations... \n"},
    {FotaText::Step3Fail, FI "Step 3: Get module current FW version fail...!!!", FOTA_POST | FOTA_LOG,
     FI "Step 3: Get module current FW version fail...!!! \n"},
    {FotaText::Step4, FI "Step 4: Get diff package file...", FOTA_POST, FI "Step 4-1: Get diff package file... \n"},
    {FotaText::Step4Fail, FI "Step 4: Get diff package file [%s] fail...!!!", FOTA_POST | FOTA_LOG,
     FI "Step 4-1: Get diff package file [%s] fail...!!! \n"},
    {FotaText::BeforeAnnounce, FI "Step 5: Communication protocol handshake...", FOTA_POST,
     FI "Step 4-2: Get checksum value... \n"},
    {FotaText::AnnounceFail, nullptr, 0, FI "Step 4-2: Get checksum value fail...!!! \n"},
    {FotaText::AfterAnnounce, nullptr, 0, FI "Step 5: Communication protocol handshake... \n"},
    {FotaText::PacketCommandFail, nullptr, 0, FI "Step 5: Communication protocol handshake fail 1...!!! \n"},
    {FotaText::PacketDataFail, nullptr, 0, FI "Step 5: Communication protocol handshake fail 2...!!! \n"},
    {FotaText::EndMarkFail, nullptr, 0, FI "Step 5: Communication protocol handshake fail 3...!!! \n"},
    {FotaText::PacketCommandFail575, nullptr, 0, "[Foat Info X]---> Step 5: Communication protocol handshake fail 1...!!! \n"},
    {FotaText::PacketDataFail575, nullptr, 0, "[Foat Info X]---> Step 5: Communication protocol handshake fail 2...!!! \n"},
    {FotaText::Step6, FI "Step 6: Get MD5 checksum...", FOTA_POST, FI "Step 6: Get MD5 checksum... \n"},
    {FotaText::Md5Fail, nullptr, 0, FI "Step 6: Get MD5 checksum fail...!!! \n"},
    {FotaText::DeltaPrepare, nullptr, 0, FI "Step 7: Get and check DELTA informations... \n"},
    {FotaText::DeltaCountdown, FI "Step 7: Prepare to get and check delta informations, wait %d(s)...", FOTA_POST,
     FI "Step 7: Prepare to get and check delta informations, wait %d(s)... \n"},
    {FotaText::DeltaFirst, FI "Step 7: Get and check delta informations, times(1)......", FOTA_POST,
     FI "Step 7: Get and check DELTA informations... \n"},
    {FotaText::Delta7_1, FI "Step 7-1: Send first delta fail! Disconnect COM port to retry!!!", FOTA_POST,
     FI "Step 7-1: Send first delta fail! Disconnect COM port to retry!!!\n"},
    {FotaText::Delta7_2, FI "Step 7-2: Please wait %d(s)...", FOTA_POST, FI "Step 7-2: Please wait %d(s)...\n"},
    {FotaText::Delta7_3a, FI "Step 7-3: Prepare to re-connect COM port!!!", FOTA_POST,
     FI "Step 7-3: Prepare to re-connect COM port!!!\n"},
    {FotaText::Delta7_3b, FI "Step 7-3: Re-connect COM port fail!!!", FOTA_POST, FI "Step 7-3: Re-connect COM port fail!!!\n"},
    {FotaText::Delta7_4a, FI "Step 7-4: Check module is or not ready...", FOTA_POST,
     FI "Step 7-4: Check module is or not ready...\n"},
    {FotaText::Delta7_4b, FI "Step 7-4: Check module is not ready, try again!!!", FOTA_POST,
     FI "Step 7-4: Check module is not ready, try again!!!\n"},
    {FotaText::Delta7_4c, FI "Step 7-4: Re-check module fail, please check module!!!", FOTA_POST,
     FI "Step 7-4: Re-check module fail, please check module!!!\n"},
    {FotaText::Delta7_5, FI "Step 7-5: Get and check delta informations, times(2)......", FOTA_POST,
     FI "Step 7-5: Get and check delta informations, times(2)......\n"},
    {FotaText::Delta7_6a, FI "Step 7-6: Re-Check delta informations fail, try again, times(3)......", FOTA_POST,
     FI "Step 7-6: Re-Check delta informations fail, try again, times(3)......\n"},
    {FotaText::Delta7_6b, FI "Step 7-6: Re-Check delta informations fail, try times(3), fail times(3)......", FOTA_POST,
     FI "Step 7-6: Re-Check delta informations fail, try times(3), fail times(3)......\n"},
    {FotaText::Delta7_N, FI "Step 7-N: Get and check delta informations success...", FOTA_POST,
     FI "Step 7-N: Get and check delta informations success...\n"},
    {FotaText::Restart7_X, FI "Step 7-X: Module restarting, wait %d(s) to check port information...", FOTA_POST,
     "[Foat Info]--->  Step 7-X: Module restarting, wait %d(s) to check port information...\n"},
    {FotaText::Step8, FI "Step 8: Foat update complete, module restarting...", FOTA_POST,
     FI "Step 8: Foat update complete, module restarting... \n"},
    {FotaText::RestartTimeout1, nullptr, 0, FI "Step 8: Module restart timeout 1... \n"},
    {FotaText::RestartTimeout2, nullptr, 0, FI "Step 8: Module restart timeout 2... \n"},
    {FotaText::RestartDone, nullptr, 0, FI "Step 8: Module restart success... \n"},
    {FotaText::CheckVersion, nullptr, 0, FI "Step 9: Check module is or not ready, and check FW version... \n"},
    {FotaText::UpdateChecked, nullptr, 0, FI "Step 9: Check success, foat update success... \n"},
    {FotaText::ConnectFailedLog, "Connect COM [%d] failed !", FOTA_LOG, nullptr},
    {FotaText::ConnectFailed8, FI "Step 8: Connect COM [%d] failed... \n", FOTA_PRINT, FI "Step 8: Connect COM [%d] failed... \n"},
    {FotaText::ConnectFailed9, FI "Step 9: Connect COM [%d] failed... \n", FOTA_PRINT, nullptr},
    {FotaText::ModuleAtOverTime, "Module AT over time!", FOTA_POST, nullptr},
    {FotaText::BeforeAfter, "Before=[%s], After=[%s]", FOTA_POST | FOTA_LOG, nullptr},
    {FotaText::Verify9, FI "Step 9: Prepare to connect COM port...", FOTA_POST, FI "Step 9: Prepare to connect COM port...\n"},
    {FotaText::Verify9_1, FI "Step 9-1: Connect COM [%d] failed, try again, please wait...", FOTA_POST,
     FI "Step 9-1: Connect COM [%d] failed, try again, please wait...\n"},
    {FotaText::Verify9_2, FI "Step 9-2: Retry connect COM [%d] failed, please check module!!!", FOTA_POST,
     FI "Step 9-2: Retry connect COM [%d] failed, please check module!!!\n"},
    {FotaText::Verify10, FI "Step 10: Connect COM success, prepare to check module!!!", FOTA_POST,
     FI "Step 10: Connect COM success, prepare to check module!!!\n"},
    {FotaText::Verify10_1, FI "Step 10-1: Check module failed, try again, please wait...", FOTA_POST,
     FI "Step 10-1: Check module failed, try again, please wait...\n"},
    {FotaText::Verify10_2, FI "Step 10-2: Retry check module failed, please check module!!!", FOTA_POST,
     FI "Step 10-2: Retry check module failed, please check module!!!\n"},
    {FotaText::Verify11, FI "Step 11: Check module success, prepare to get version...", FOTA_POST,
     FI "Step 11: Check module success, prepare to get version...\n"},
    {FotaText::Verify11Ok, FI "Step 11: Get version success, compare new and old version, please wait...", FOTA_POST,
     FI "Step 11: Get version success, compare new and old version, please wait...\n"},
    {FotaText::Verify11BeforeAfter, FI "Step 11: Before=[%s], After=[%s]", FOTA_POST | FOTA_LOG,
     FI "Step 11: Before=[%s], After=[%s] \n"},
    {FotaText::Verify11_1, FI "Step 11-1: Get version failed, try again, please wait...", FOTA_POST,
     FI "Step 11-1: Get version failed, try again, please wait...\n"},
    {FotaText::Verify11_1Ok, FI "Step 11-1: Get version success, compare new and old version, please wait...", FOTA_POST,
     FI "Step 11-1: Get version success, compare new and old version, please wait...\n"},
    {FotaText::Verify11_1BeforeAfter, FI "Step 11-1: Before=[%s], After=[%s]", FOTA_POST | FOTA_LOG,
     FI "Step 11-1: Before=[%s], After=[%s] \n"},
    {FotaText::Verify11_2, FI "Step 11-2: Retry get version failed, please check module!!!", FOTA_POST,
     FI "Step 11-2: Retry get version failed, please check module!!!\n"},
};
#undef FI

// Formats in two passes: a measuring call on a copy of the list gives the length, then the text is
// written into a string of exactly that size. The copy is needed because a va_list cannot be
// reused once it has been consumed. For "wait %d(s)" with 5, the first pass returns 9 and the
// string holds "wait 5(s)". A null format, or an encoding error (a negative count), gives an empty
// string.
std::string FormatV(const char* format, va_list args) {
  if (!format) return "";
  va_list copy;
  va_copy(copy, args);
  // With a null buffer and size 0, vsnprintf writes nothing and returns the length the text would
  // have, without its terminator.
  int n = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string text(n > 0 ? static_cast<std::size_t>(n) : 0, '\0');
  // The size passed is one more than the text, so vsnprintf's terminating null lands in the
  // string's own terminator slot and no character is cut.
  if (n > 0) std::vsnprintf(text.data(), text.size() + 1, format, args);
  return text;
}

}  // namespace

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
// Looks up the row of `id`, formats both its texts from the same variadic arguments and hands them
// to the form's Emit, which picks the one it uses. The window channels are passed as 0 when the
// row has no window text. Example: Say(FotaText::Delta7_2, 5) gives a status text ending "Please
// wait 5(s)..." through FOTA_POST, and the same console line followed by a newline.
void FotaReporter::Say(FotaText id, ...) {
  for (const TextRow& row : kTexts) {
    if (row.id != id) continue;
    va_list args;
    // va_start names `id`, the last fixed parameter, so the variadic arguments begin right after
    // it.
    va_start(args, id);
    va_list copy;
    // A second list is needed because formatting the window text consumes `args`, and the console
    // text needs the arguments from the start.
    va_copy(copy, args);
    std::string gui = FormatV(row.gui, args);
    std::string console = FormatV(row.console, copy);
    va_end(copy);
    va_end(args);
    // Both texts are built even though each reporter uses only one, so Say works the same for
    // either form.
    Emit(id, row.gui ? gui : std::string(), console, row.gui ? row.guiChannels : 0);
    // Returning at the first match means a later row with a duplicated id is never reached.
    return;
  }
}
#pragma GCC diagnostic pop
