// Message boxes and open-file dialogs go through replaceable hooks: the windowed front
// end shows real dialogs, tests script the answers; by default a message box prints its
// text to standard error and takes the default answer, and a file dialog is cancelled.
#pragma once
#include "Types.h"
#include <functional>
#include <string>

constexpr UINT MB_OK = 0x0;
constexpr UINT MB_OKCANCEL = 0x1;
constexpr UINT MB_YESNOCANCEL = 0x3;
constexpr UINT MB_YESNO = 0x4;
constexpr UINT MB_ICONERROR = 0x10;
constexpr UINT MB_ICONQUESTION = 0x20;
constexpr UINT MB_ICONWARNING = 0x30;
constexpr UINT MB_ICONINFORMATION = 0x40;
constexpr UINT MB_DEFBUTTON2 = 0x100;
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// Shows a message box; the answer is one of the ID* codes. An empty caption means the
// application's name (the executable's file name without extension).
int MessageBox(HWND owner, const std::wstring& text, const std::wstring& caption, UINT type);

namespace qm {
using MessageBoxHandler = std::function<int(HWND, const std::wstring& text, const std::wstring& caption, UINT type)>;
// Replaces the handler for every thread; an empty function restores the default.
void SetMessageBoxHandler(MessageBoxHandler handler);
// The answer a box of this type gives without a user (first button, or the second with MB_DEFBUTTON2).
int DefaultAnswer(UINT type);
// Prints "<application name>: <text>" on standard error, as a box without a user does.
void TellOnStandardError(const std::string& text);

// An open-file dialog: `filter` in the Windows form "Programmer Files(*.mbn;*.elf)|*.mbn;*.elf||",
// `defaultExtension` in the form "*.mbn" (empty: none), the extension a file name typed
// without one gets.
using FileDialogHandler =
    std::function<bool(const std::wstring& filter, const std::wstring& defaultExtension, std::wstring* chosenPath)>;
void SetFileDialogHandler(FileDialogHandler handler);
// Shows an open-file dialog; false when cancelled.
bool ShowOpenFileDialog(const std::wstring& filter, const std::wstring& defaultExtension, std::wstring* chosenPath);
}  // namespace qm
