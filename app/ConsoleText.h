// The fixed texts the console prints: rules, boxes, the usage text and the short help.
// Every box and rule is 72 characters wide.
#pragma once
#include "device/Reporter.h"

#include <string>
#include <string_view>

namespace qm::console {

constexpr int kConsoleWidth = 72;

// A line of 72 blanks, a star line, a line of 72 blanks (each with its line end).
std::string Separator();
// A line of 72 blanks and a star line.
std::string ClosingRule();
// Star line, side line, the title centred between two asterisks, side line, star line.
std::string Box(const std::string& title);

// Printed for -h, -?, --help.
std::string UsageText();
// Printed when the command names no file and asks for nothing else.
std::string ShortHelp();

// A stop signal (named) ended the run: printed, and logged when an update runs.
constexpr TextRow<std::string_view> StoppedBySignal = {
    {{"[Error]---->: Stopped by %s before the end: the outside programs were ended, the update did not finish!!! \n", 0,
      TO_PRINT | TO_LOG}}};
// The same when no outside program was running (a FOTA run starts none).
constexpr TextRow<std::string_view> StoppedBySignalNoProgram = {
    {{"[Error]---->: Stopped by %s before the end: the update did not finish!!! \n", 0, TO_PRINT | TO_LOG}}};
// What the stop left behind (the module in download mode, its NV erased and where it is
// kept, dumps set aside), a line each; the NV dumps it names hold the module's serial
// number.
constexpr TextRow<ModuleText> StopLeaves = {{{"[Error]---->: %s!!! \n", 0, TO_PRINT | TO_LOG}}};
// A stop signal that waits for the NV write-back to end.
constexpr TextRow<std::string_view> StopHeldForNvWriteBack = {
    {{"[Info]---->: %s received: stopping after the NV items are written back (a second stop ends at once)... \n", 0,
      TO_PRINT | TO_LOG}}};

}  // namespace qm::console
