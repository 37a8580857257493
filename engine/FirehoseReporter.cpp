/*
 * Maps each FirehosePlace to its fixed row of texts and sends them to the console or to the GUI
 * window, as m_console chooses. Step texts are shown at once. Failures are first written to the
 * whole-package log, then printed or posted as a heap copy the window receives. Notices reach the
 * log, and in console mode stdout. A wrong programmer extension additionally opens a message box.
 * Progress percentages go only to the window. Every lookup walks the same constant table.
 */
#include "engine/FirehoseReporter.h"

#include "device/AnsiText.h"
#include "device/ComThreadProcess.h"
#include "device/Messages.h"
#include "engine/LoaderRunner.h"
#include "engine/UpdateEngine.h"
#include "platform/core/Dialogs.h"
#include "platform/core/Window.h"

#include <cstdio>

namespace {

// One table entry: a place and its texts. Only NvReadFailed's row has a third text; the others
// leave it null.
struct Row {
  FirehosePlace place;
  FirehoseTexts texts;
};

// Looked up by a linear search, so the row order does not matter. If a place appeared twice, its
// first row would win.
const Row kRows[] = {
    {FirehosePlace::EraseXmlMissing,
     {"[info] FHLoaderErase.xml file not exist!\n", "[Info]---->: FHLoaderErase.xml file not exist!\n", nullptr}},
    {FirehosePlace::ProtocolServerMissing,
     {"[info] ProtocolServer.exe file not exist!\n", "[Info]---->: ProtocolServer.exe file not exist!\n", nullptr}},
    {FirehosePlace::BinLoaderMissing,
     {"[info] BinLoader.exe file not exist!\n", "[Info]---->: BinLoader.exe file not exist!\n", nullptr}},
    {FirehosePlace::WrongExtension,
     {"[info] Please select [.mbn] or [.elf] file!\n",
      "[Error]---->: Please select [.mbn] or [.elf] file! Error code: 1 \n", nullptr}},
    {FirehosePlace::XmlGenerationFailed,
     {"[error] GenerateReadWriteXML Failed\n", "[Error]---->: GenerateReadWriteXML Failed!!! Error code: 1 \n", nullptr}},
    {FirehosePlace::HandshakeFailed,
     {"[error] Download fail! Please retry!\n", "[Error]---->: Download fail! Please retry! Error code: 2 \n", nullptr}},
    {FirehosePlace::NvReadStart, {"Start backing up files...", "[Info]---->: Start backing up files...\n", nullptr}},
    {FirehosePlace::NvReadDone, {"Finish backing up files...", "[Info]---->: Finish backing up files...\n", nullptr}},
    {FirehosePlace::NvReadFailed,
     {"[error] Recovery partition failed!\n", "[Error]---->: Recovery partition failed! Error code: 10 \n",
      "[Error]---->: Recovery partition failed!!! Error code: 10 \n"}},
    {FirehosePlace::EraseStartMode1,
     {"Start erase operation: EraseAll...", "[Info]---->: Execute erase operation: EraseAll...\n", nullptr}},
    {FirehosePlace::EraseStartMode2,
     {"Start erase operation: EraseAll...", "[Info]---->: Start erase operation: Not EraseAll...\n", nullptr}},
    {FirehosePlace::EraseDone,
     {"Finish erase operation: EraseAll success...", "[Info]---->: Finish erase operation: EraseAll success...\n",
      nullptr}},
    {FirehosePlace::EraseFailed,
     {"[error] Update fail! Please restart the module!\n",
      "[Error]---->: Update fail! Please restart the module! Error code: 3 \n", nullptr}},
    {FirehosePlace::NoEraseStart, {"Start erase operation...", "[Info]---->: Start erase operation...\n", nullptr}},
    {FirehosePlace::NoEraseDone, {"Finish erase operation...", "[Info]---->: Finish erase operation...\n", nullptr}},
    {FirehosePlace::RawprogramStart, {" is start upgrading: step1...", "[Info]---->: Start upgrading: step1...\n", nullptr}},
    {FirehosePlace::RawprogramDone, {" is finish upgrade: step1...", "[Info]---->: Finish upgrade: step1...\n", nullptr}},
    {FirehosePlace::RawprogramFailed,
     {"[error] Update fail! Please Restart the Module!\n",
      "[Error]---->: Update fail! Please Restart the Module! Error code: 9 \n", nullptr}},
    {FirehosePlace::PatchStart, {" is start upgrade: step2...", "[Info]---->: Start upgrading: step2...\n", nullptr}},
    {FirehosePlace::PatchDone, {" is finish upgrade: step2...", "[Info]---->: Finish upgrade: step2...\n", nullptr}},
    {FirehosePlace::PatchFailed,
     {"[error] Update fail! Please Restart the Module!\n",
      "[Error]---->: Update fail! Please Restart the Module! Error code: 8 \n", nullptr}},
    {FirehosePlace::NvWriteStart, {"Start restore NV files...", "[Info]---->: Start restore NV files...\n", nullptr}},
    {FirehosePlace::NvWriteDone, {"Finish restore NV files...", "[Info]---->: Finish restore NV files...\n", nullptr}},
    {FirehosePlace::NvWriteFailed,
     {"[error] Recovery partition failed!\n", "[Error]---->: Recovery partition failed! Error code: 11 \n", nullptr}},
    {FirehosePlace::SetActiveStart,
     {"Start set active partition...", "[Info]---->: Start set active partition...\n", nullptr}},
    {FirehosePlace::SetActiveDone,
     {"Finish set active partition...", "[Info]---->: Finish set active partition...\n", nullptr}},
    {FirehosePlace::SetActiveFailed,
     {"[error] Update fail! Please restart the module!\n",
      "[Error]---->: Update fail! Please restart the module! Error code: 5 \n", nullptr}},
    {FirehosePlace::ResetStart,
     {"Upgrade finish, Prepare to Reset Module...", "[Info]---->: Upgrade finish, Prepare to Reset Module...\n",
      nullptr}},
    {FirehosePlace::ResetFailed,
     {"[error] Update fail! Please restart the module!\n",
      "[Error]---->: Update fail! Please restart the module! Error code: 6 \n", nullptr}},
};

// Flushes at once, so each text shows even when stdout is buffered.
void Print(const std::string& text) {
  std::fputs(text.c_str(), stdout);
  std::fflush(stdout);
}

}  // namespace

// A place without a row falls back to the texts of the first row, EraseXmlMissing, instead of
// failing.
const FirehoseTexts& TextsOf(FirehosePlace place) {
  for (const Row& row : kRows) {
    if (row.place == place) return row.texts;
  }
  return kRows[0].texts;  // every place has its row
}

// In console mode the prefix is ignored. In the GUI it goes before the text, which passes through
// wide and back to ANSI. Example: prefix "COM5" with " is start upgrading: step1..." gives "COM5
// is start upgrading: step1...".
void FirehoseReporter::Status(FirehosePlace place, const std::wstring& prefix) const {
  const FirehoseTexts& t = TextsOf(place);
  if (m_console) Print(t.console);
  else PostText(m_hwnd, WideToAnsi(prefix + AnsiToWide(t.gui)));
}

// Both modes write the failure to the whole-package log before showing it. In the console the
// third text, when present, is printed in place of the logged one.
void FirehoseReporter::Failure(FirehosePlace place) const {
  const FirehoseTexts& t = TextsOf(place);
  if (m_console) {
    LogWholePk(t.console);
    Print(t.consolePrint ? t.consolePrint : t.console);
    return;
  }
  LogWholePk(t.gui);
  // The window gets its own copy of the text. If posting fails the copy is freed here; otherwise
  // freeing it is left to the message's receiver.
  char* copy = nullptr;
  DupString(t.gui, &copy);
  if (!PostMessage(m_hwnd, UM_TOOL_OUTPUT, reinterpret_cast<WPARAM>(copy), 0)) delete[] copy;
}

// Logs like Failure and prints in console mode, but shows nothing in the GUI.
void FirehoseReporter::FailureLogged(FirehosePlace place) const {
  const FirehoseTexts& t = TextsOf(place);
  LogWholePk(m_console ? t.console : t.gui);
  if (m_console) Print(t.consolePrint ? t.consolePrint : t.console);
}

// A notice only reaches the log in GUI mode, and in console mode it is also printed.
void FirehoseReporter::Notice(FirehosePlace place) const {
  const FirehoseTexts& t = TextsOf(place);
  NoticeText(t.gui, t.console);
}

// With printInConsole false, the console text is only logged.
void FirehoseReporter::NoticeText(const std::string& guiText, const std::string& consoleText,
                                  bool printInConsole) const {
  LogWholePk(m_console ? consoleText : guiText);
  if (m_console && printInConsole) Print(consoleText);
}

// The message box, with an empty title, opens in both modes after the failure is logged, and
// returns only once it is closed.
void FirehoseReporter::WrongExtension() const {
  FailureLogged(FirehosePlace::WrongExtension);
  const FirehoseTexts& t = TextsOf(FirehosePlace::WrongExtension);
  MessageBox(nullptr, AnsiToWide(m_console ? t.console : t.gui), L"", MB_OK);
}

// The percent is posted unchanged as the WPARAM. The console shows no progress at all.
void FirehoseReporter::Progress(int percent) const {
  if (!m_console) PostMessage(m_hwnd, UM_PROGRESS, static_cast<WPARAM>(percent), 0);
}
