// What the FOTA run says: each row gives the window's text (status line, log, standard
// output) and the console's printed line of one moment of the run.
#pragma once
#include "device/Reporter.h"

#include <string_view>

namespace fota_text {

using S = std::string_view;
using M = qm::ModuleText;  // read from the module

// The window's text through `channels`, the console's printed.
template <class... A>
using Form = std::type_identity_t<qm::TextForm<A...>>;

// Builds a row of two entries, each a text with its window-form channels and its console-form
// channels: the window text goes only through `channels`, and the console text is only printed.
// Because Form wraps its type in std::type_identity_t, A cannot be deduced from the string
// literals, so every call names its argument types, for example Say<S> for a row that takes one
// string.
template <class... A>
constexpr TextRow<A...> Say(Form<A...> window, unsigned channels, Form<A...> console) {
  return {{{window, channels, 0}, {console, 0, TO_PRINT}}};
}
// A row whose window text goes only to the status line, the common case for step texts; the
// console still prints its own line.
template <class... A>
constexpr TextRow<A...> Shown(Form<A...> window, Form<A...> console) {
  return Say<A...>(window, TO_STATUS, console);
}
// A console-only row: the window entry is an empty form with no channels, so the window form says
// nothing.
constexpr TextRow<> Printed(qm::TextForm<> console) { return Say<>({}, 0, console); }

// Prefix shared by most texts; it and the banner macros are undefined at the end of the namespace,
// so they stay local to this header.
#define FI "[Foat Info]---> "
// One console banner line of stars; FOTA_BLANK below is a line of spaces that separates the
// banner's blocks.
#define FOTA_STARS "  **********************************************************************\n"
#define FOTA_BLANK "                                                                        \n"

// The banner at the start of a run: the window form writes three lines to the log only, and the
// console prints one block in which star lines frame each of the two titles, with a blank line
// after each title block.
constexpr TextRow<> Start = {{{"**************************************", TO_LOG, 0},
                              {"************  FoatUpdate  ************", TO_LOG, 0},
                              {"**************************************", TO_LOG, 0},
                              {FOTA_STARS "  **********************  FoatUpdate for CmdLine  **********************\n" FOTA_STARS
                                   FOTA_BLANK FOTA_STARS
                               "  ******************  Initialize Required Parameter  *******************\n" FOTA_STARS
                                   FOTA_BLANK,
                               0, TO_PRINT}}};

// Step texts come in pairs of a moment and its failure. The moment is shown and printed, while the
// failures of steps 1 and 2 are only printed, so the window shows nothing new when the port cannot
// be opened or the module is not ready.
constexpr TextRow<> Connecting = Shown<>(FI "Step 1: Connect AT port...", FI "Step 1: Connect AT port... \n");
constexpr TextRow<> OpenFailed = Printed(FI "Step 1: Connect AT port fail...!!! \n");
constexpr TextRow<> ReadyChecking =
    Shown<>(FI "Step 2: Check module is or not ready...", FI "Step 2: Check module is or not ready... \n");
constexpr TextRow<> NotReady = Printed(FI "Step 2: Module is not ready...!!! \n");
constexpr TextRow<> VersionAsking = Shown<>(FI "Step 3: Get module current FW version informations...",
                                            FI "Step 3: Get module current FW version informations... \n");
// Unlike the failures of steps 1 and 2, this one also reaches the window's log.
constexpr TextRow<> VersionFailed = Say<>(FI "Step 3: Get module current FW version fail...!!!", TO_STATUS | TO_LOG,
                                          FI "Step 3: Get module current FW version fail...!!! \n");
// The console numbers file reading 4-1 and the announce 4-2, while the window shows them as steps
// 4 and 5; the console's own step 5 line is Announced.
constexpr TextRow<> FileReading = Shown<>(FI "Step 4: Get diff package file...", FI "Step 4-1: Get diff package file... \n");
// Takes one string, shown between the brackets in both forms.
constexpr TextRow<S> FileFailed = Say<S>(FI "Step 4: Get diff package file [%s] fail...!!!", TO_STATUS | TO_LOG,
                                         FI "Step 4-1: Get diff package file [%s] fail...!!! \n");

// The transfer.
constexpr TextRow<> Announcing =
    Shown<>(FI "Step 5: Communication protocol handshake...", FI "Step 4-2: Get checksum value... \n");
// From here to EndMarkRefused the texts are console-only, so during the transfer the window's
// status line keeps the Announcing text.
constexpr TextRow<> AnnounceRefused = Printed(FI "Step 4-2: Get checksum value fail...!!! \n");
constexpr TextRow<> Announced = Printed(FI "Step 5: Communication protocol handshake... \n");
constexpr TextRow<> PacketCommandRefused = Printed(FI "Step 5: Communication protocol handshake fail 1...!!! \n");
constexpr TextRow<> PacketDataRefused = Printed(FI "Step 5: Communication protocol handshake fail 2...!!! \n");
constexpr TextRow<> EndMarkRefused = Printed(FI "Step 5: Communication protocol handshake fail 3...!!! \n");
// The "575" variant's refusals carry a different prefix from the default variant's.
constexpr TextRow<> PacketCommandRefused575 =
    Printed("[Foat Info X]---> Step 5: Communication protocol handshake fail 1...!!! \n");
constexpr TextRow<> PacketDataRefused575 =
    Printed("[Foat Info X]---> Step 5: Communication protocol handshake fail 2...!!! \n");
// Console-only: the percentage, the packets done and the packet count, in that order; the window
// entry is empty and has no channels.
constexpr TextRow<int, int, int> PacketSent = {
    {{{}, 0, 0}, {FI "Step 5: Progress:[%d], Current Packages:[%d], Total Packages:[%d]...\n", 0, TO_PRINT}}};
constexpr TextRow<> Md5Checking = Shown<>(FI "Step 6: Get MD5 checksum...", FI "Step 6: Get MD5 checksum... \n");
constexpr TextRow<> Md5Refused = Printed(FI "Step 6: Get MD5 checksum fail...!!! \n");

// The delta start and its retries.
constexpr TextRow<> DeltaPreparing = Printed(FI "Step 7: Get and check DELTA informations... \n");
// Takes the seconds to wait, as do the retry and restart countdowns below.
constexpr TextRow<int> DeltaCountdown = Shown<int>(FI "Step 7: Prepare to get and check delta informations, wait %d(s)...",
                                                   FI "Step 7: Prepare to get and check delta informations, wait %d(s)... \n");
// The first delta try: the window names it times(1), while the console repeats the DeltaPreparing
// line.
constexpr TextRow<> DeltaStarting = Shown<>(FI "Step 7: Get and check delta informations, times(1)......",
                                            FI "Step 7: Get and check DELTA informations... \n");
// The retry texts are numbered 7-1 to 7-6: refusal, countdown, reconnection, readiness check,
// second try and third try, with a failure text for the reconnection, the readiness check and the
// last try.
constexpr TextRow<> DeltaRefused = Shown<>(FI "Step 7-1: Send first delta fail! Disconnect COM port to retry!!!",
                                           FI "Step 7-1: Send first delta fail! Disconnect COM port to retry!!!\n");
constexpr TextRow<int> DeltaRetryCountdown =
    Shown<int>(FI "Step 7-2: Please wait %d(s)...", FI "Step 7-2: Please wait %d(s)...\n");
constexpr TextRow<> Reconnecting =
    Shown<>(FI "Step 7-3: Prepare to re-connect COM port!!!", FI "Step 7-3: Prepare to re-connect COM port!!!\n");
constexpr TextRow<> ReconnectFailed =
    Shown<>(FI "Step 7-3: Re-connect COM port fail!!!", FI "Step 7-3: Re-connect COM port fail!!!\n");
constexpr TextRow<> ReadyRechecking =
    Shown<>(FI "Step 7-4: Check module is or not ready...", FI "Step 7-4: Check module is or not ready...\n");
constexpr TextRow<> NotReadyTryAgain = Shown<>(FI "Step 7-4: Check module is not ready, try again!!!",
                                               FI "Step 7-4: Check module is not ready, try again!!!\n");
constexpr TextRow<> StillNotReady = Shown<>(FI "Step 7-4: Re-check module fail, please check module!!!",
                                            FI "Step 7-4: Re-check module fail, please check module!!!\n");
constexpr TextRow<> DeltaSecondTry = Shown<>(FI "Step 7-5: Get and check delta informations, times(2)......",
                                             FI "Step 7-5: Get and check delta informations, times(2)......\n");
constexpr TextRow<> DeltaThirdTry = Shown<>(FI "Step 7-6: Re-Check delta informations fail, try again, times(3)......",
                                            FI "Step 7-6: Re-Check delta informations fail, try again, times(3)......\n");
constexpr TextRow<> DeltaGivenUp =
    Shown<>(FI "Step 7-6: Re-Check delta informations fail, try times(3), fail times(3)......",
            FI "Step 7-6: Re-Check delta informations fail, try times(3), fail times(3)......\n");
constexpr TextRow<> DeltaAccepted = Shown<>(FI "Step 7-N: Get and check delta informations success...",
                                            FI "Step 7-N: Get and check delta informations success...\n");
// The console form has two spaces after the arrow, unlike the FI prefix.
constexpr TextRow<int> RestartCountdown =
    Shown<int>(FI "Step 7-X: Module restarting, wait %d(s) to check port information...",
               "[Foat Info]--->  Step 7-X: Module restarting, wait %d(s) to check port information...\n");

// The module's restart.
constexpr TextRow<> Restarting = Shown<>(FI "Step 8: Foat update complete, module restarting...",
                                         FI "Step 8: Foat update complete, module restarting... \n");
// The two restart timeouts are told apart only by the numbers 1 and 2 in the console text; the
// window says nothing about them.
constexpr TextRow<> PortsStayed = Printed(FI "Step 8: Module restart timeout 1... \n");
constexpr TextRow<> NoReturn = Printed(FI "Step 8: Module restart timeout 2... \n");
constexpr TextRow<> Returned = Printed(FI "Step 8: Module restart success... \n");
constexpr TextRow<> VersionChecking = Printed(FI "Step 9: Check module is or not ready, and check FW version... \n");
constexpr TextRow<> Verified = Printed(FI "Step 9: Check success, foat update success... \n");

// The check of the new firmware, once.
constexpr TextRow<int> ReturnOpenFailed = {{{"Connect COM [%d] failed !", TO_LOG, 0},
                                            {FI "Step 8: Connect COM [%d] failed... \n", TO_PRINT, TO_PRINT}}};
// Window-only rows: the console form has no entry here and says nothing.
constexpr TextRow<> ReturnSilent = {{{"Module AT over time!", TO_STATUS, 0}}};
// Takes the module's version texts before and after, as ModuleText values read from the module.
constexpr TextRow<M, M> VersionsCompared = {{{"Before=[%s], After=[%s]", TO_STATUS | TO_LOG, 0}}};

// The check of the new firmware with its retries.
constexpr TextRow<> ReturnConnecting =
    Shown<>(FI "Step 9: Prepare to connect COM port...", FI "Step 9: Prepare to connect COM port...\n");
// Four entries: the window shows the retry notice on its status line, logs the bare failure and
// prints the step 9 line, while the console prints only the retry notice. All of them take the
// same COM number.
constexpr TextRow<int> ReopenFailed = {{{FI "Step 9-1: Connect COM [%d] failed, try again, please wait...", TO_STATUS, 0},
                                        {FI "Step 9-1: Connect COM [%d] failed, try again, please wait...\n", 0, TO_PRINT},
                                        {"Connect COM [%d] failed !", TO_LOG, 0},
                                        {FI "Step 9: Connect COM [%d] failed... \n", TO_PRINT, 0}}};
constexpr TextRow<int> ReopenFailedAgain = {
    {{FI "Step 9-2: Retry connect COM [%d] failed, please check module!!!", TO_STATUS, 0},
     {FI "Step 9-2: Retry connect COM [%d] failed, please check module!!!\n", 0, TO_PRINT},
     {"Connect COM [%d] failed !", TO_LOG, 0},
     {FI "Step 9: Connect COM [%d] failed... \n", TO_PRINT, 0}}};
constexpr TextRow<> ReturnConnected = Shown<>(FI "Step 10: Connect COM success, prepare to check module!!!",
                                              FI "Step 10: Connect COM success, prepare to check module!!!\n");
constexpr TextRow<> ReturnNotReadyTryAgain = Shown<>(FI "Step 10-1: Check module failed, try again, please wait...",
                                                     FI "Step 10-1: Check module failed, try again, please wait...\n");
constexpr TextRow<> ReturnStillNotReady = Shown<>(FI "Step 10-2: Retry check module failed, please check module!!!",
                                                  FI "Step 10-2: Retry check module failed, please check module!!!\n");
constexpr TextRow<> NewVersionAsking = Shown<>(FI "Step 11: Check module success, prepare to get version...",
                                               FI "Step 11: Check module success, prepare to get version...\n");
constexpr TextRow<> NewVersionRead =
    Shown<>(FI "Step 11: Get version success, compare new and old version, please wait...",
            FI "Step 11: Get version success, compare new and old version, please wait...\n");
// Compares the version read before the update with the one read now; the window both shows and
// logs it.
constexpr TextRow<M, M> NewVersionCompared = Say<M, M>(FI "Step 11: Before=[%s], After=[%s]", TO_STATUS | TO_LOG,
                                                       FI "Step 11: Before=[%s], After=[%s] \n");
constexpr TextRow<> NewVersionTryAgain = Shown<>(FI "Step 11-1: Get version failed, try again, please wait...",
                                                 FI "Step 11-1: Get version failed, try again, please wait...\n");
constexpr TextRow<> NewVersionReadAgain =
    Shown<>(FI "Step 11-1: Get version success, compare new and old version, please wait...",
            FI "Step 11-1: Get version success, compare new and old version, please wait...\n");
constexpr TextRow<M, M> NewVersionComparedAgain = Say<M, M>(FI "Step 11-1: Before=[%s], After=[%s]",
                                                            TO_STATUS | TO_LOG, FI "Step 11-1: Before=[%s], After=[%s] \n");
constexpr TextRow<> NewVersionFailed = Shown<>(FI "Step 11-2: Retry get version failed, please check module!!!",
                                               FI "Step 11-2: Retry get version failed, please check module!!!\n");

// FAILED takes one more trailing space than SUCCEED, making up for its one letter fewer.
#define FOTA_SUCCEED "  ************************  FoatUpdate SUCCEED  ************************\n"
#define FOTA_FAILED "  ************************  FoatUpdate FAILED   ************************\n"
// The console prints the closing line three times in one text, while the window logs one shorter
// line; Failed below has the same shape.
constexpr TextRow<> Succeeded = {
    {{"************  FoatUpdate SUCCEED  ************", TO_LOG, 0}, {FOTA_SUCCEED FOTA_SUCCEED FOTA_SUCCEED, 0, TO_PRINT}}};
constexpr TextRow<> Failed = {
    {{"************  FoatUpdate FAILED  ************", TO_LOG, 0}, {FOTA_FAILED FOTA_FAILED FOTA_FAILED, 0, TO_PRINT}}};

#undef FOTA_SUCCEED
#undef FOTA_FAILED
#undef FOTA_STARS
#undef FOTA_BLANK
#undef FI

}  // namespace fota_text
