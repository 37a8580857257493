/*
 * Builds the command lines of the external flashing programs. Make assembles each form from Arg
 * pairs, so the argv handed to the process and the text shown in the log are built in the same
 * order from the same pieces. Quoting touches only the shown text: the passed argument stays whole
 * and unquoted. The path helpers place the Qualcomm loaders and the MediaTek tool under the
 * executable's folder.
 */
#include "engine/LoaderCommands.h"

#include "platform/core/Paths.h"
#include "platform/core/Text.h"
#include "platform/devices/Devices.h"

#include <initializer_list>

namespace {

// One argument as the program receives it and as the command line shows it.
struct Arg {
  // passed goes to the process; shown only ever reaches the command text.
  std::wstring passed, shown;
};
Arg Plain(const std::wstring& text) { return {text, text}; }
// Shown in double quotes as a whole ("13:PROG").
Arg Quoted(const std::wstring& text) { return {text, L"\"" + text + L"\""}; }
// Shown with its value in double quotes (--search_path="DIR").
Arg QuotedValue(const std::wstring& name, const std::wstring& value) {
  // QuotedValue(L"--search_path=", L"C:/pkg") passes --search_path=C:/pkg and shows
  // --search_path="C:/pkg".
  return {name + value, name + L"\"" + value + L"\""};
}

LoaderCommand Make(const std::wstring& program, std::initializer_list<Arg> args,
                   std::initializer_list<const wchar_t*> tail = {}) {
  // argv starts with the program's path, and the text starts with that path unquoted.
  LoaderCommand command{{program}, program};
  auto add = [&command](const Arg& arg) {
    command.argv.push_back(arg.passed);
    command.text += L" " + arg.shown;
  };
  for (const Arg& arg : args) add(arg);
  // Tail flags follow the form's own arguments and are passed and shown as they are.
  for (const wchar_t* arg : tail) add(Plain(arg));
  return command;
}

// The send-XML forms ask for percentages, which the runner reads as progress on its rawprogram
// step; kShortTail is the same set without that flag.
const std::initializer_list<const wchar_t*> kFirehoseTail = {L"--noprompt", L"--showpercentagecomplete",
                                                             L"--zlpawarehost=1", L"--memoryname=nand"};
const std::initializer_list<const wchar_t*> kShortTail = {L"--noprompt", L"--zlpawarehost=1", L"--memoryname=nand"};

}  // namespace

// ExecutableDir ends in '/', so the file name is appended directly.
std::string QualcommLoaderFullPath(const char* fileName) { return qm::ExecutableDir() + fileName; }

std::wstring QualcommLoaderPath(const char* fileName) {
  std::string path = QualcommLoaderFullPath(fileName);
  // The cut counts bytes of the UTF-8 path, before the conversion to wide text.
  if (path.size() > LOADER_PATH_MAX_CHARS) path.resize(LOADER_PATH_MAX_CHARS);
  return qm::Utf8ToWide(path);
}

std::wstring MtkToolPath() {
  std::string dir = qm::ExecutableDir();
  // MTK_FLASH_TOOL starts with '/', so the folder's own trailing '/' is dropped to avoid a doubled
  // separator.
  if (!dir.empty() && dir.back() == '/') dir.pop_back();
  return qm::Utf8ToWide(dir + MTK_FLASH_TOOL);
}

std::wstring LoaderPortPath(int comNumber) { return qm::Utf8ToWide(qm::ComDevicePath(comNumber)); }

LoaderCommand ShortHandshakeCommand(const std::wstring& loader, const std::wstring& port, const std::wstring& programmer) {
  // The programmer goes in as one argument "13:<path>", shown in quotes so a path with blanks
  // reads whole.
  return Make(loader, {Plain(L"-p"), Plain(port), Plain(L"-s"), Quoted(L"13:" + programmer)});
}

LoaderCommand LongHandshakeCommand(const std::wstring& loader, const std::wstring& port, const std::wstring& programmer) {
  return Make(loader, {Plain(L"-v"), Plain(L"1"), Plain(L"-p"), Plain(port), Plain(L"-s"), Quoted(L"13:" + programmer),
                       Plain(L"-c"), Plain(L"1"), Plain(L"-x")});
}

LoaderCommand SaharaResetCommand(const std::wstring& loader, const std::wstring& port) {
  return Make(loader, {Plain(L"-p"), Plain(port), Plain(L"-k")});
}

LoaderCommand SendGeneratedXmlCommand(const std::wstring& loader, const std::wstring& port, const std::wstring& xmlStem,
                                      const std::wstring& folder) {
  // A stem "rawprogram0" is sent as "rawprogram0.xml".
  return SendXmlCommand(loader, port, xmlStem + L".xml", folder);
}

LoaderCommand SendXmlCommand(const std::wstring& loader, const std::wstring& port, const std::wstring& xmlFile,
                             const std::wstring& folder) {
  return Make(loader, {Plain(L"--port=" + port), Plain(L"--sendxml=" + xmlFile), QuotedValue(L"--search_path=", folder)},
              kFirehoseTail);
}

LoaderCommand SendXmlWorkingFolderCommand(const std::wstring& loader, const std::wstring& port,
                                          const std::wstring& xmlFile) {
  // The search path is the working folder "./", passed without quotes.
  return Make(loader, {Plain(L"--port=" + port), Plain(L"--sendxml=" + xmlFile), Plain(L"--search_path=./")},
              kFirehoseTail);
}

LoaderCommand SetActivePartitionCommand(const std::wstring& loader, const std::wstring& port) {
  return Make(loader, {Plain(L"--port=" + port), Plain(L"--setactivepartition=0")}, kShortTail);
}

LoaderCommand ResetCommand(const std::wstring& loader, const std::wstring& port) {
  return Make(loader, {Plain(L"--port=" + port), Plain(L"--reset")}, kShortTail);
}

LoaderCommand ShortResetCommand(const std::wstring& loader, const std::wstring& port) {
  // This form carries only --noprompt, without the zlp and memory flags of kShortTail.
  return Make(loader, {Plain(L"--port=" + port), Plain(L"--reset"), Plain(L"--noprompt")});
}

LoaderCommand MtkDownloadCommand(const std::wstring& tool, const std::wstring& flashXml, int eraseAll) {
  // Only exactly 1 erases; 0, 2 or any other value gives a plain "download".
  return Make(tool, {Plain(L"-b"), Plain(L"-c"), Plain(eraseAll == 1 ? L"format-download" : L"download"),
                     Plain(L"-t"), Plain(L"auto"), Plain(L"-f"), Plain(flashXml)});
}

bool NeedsLongHandshake(const std::wstring& module) {
  // This is a plain substring test, so "4200" matches as well as "420".
  return module.find(L"310") != std::wstring::npos || module.find(L"420") != std::wstring::npos;
}
