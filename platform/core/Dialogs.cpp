/*
 * Routes message boxes and open-file dialogs through handlers that can be swapped at run time,
 * guarded by one mutex. MessageBox and ShowOpenFileDialog copy the handler under the lock and call
 * it after releasing the lock, so a handler may itself install handlers or show dialogs without
 * deadlocking. With no handler, a box prints its title and text on standard error and returns
 * DefaultAnswer; a file dialog reports a cancel.
 */
#include "platform/core/Dialogs.h"

#include "platform/core/Paths.h"
#include "platform/core/Text.h"

#include <cstdio>
#include <mutex>

namespace qm {
namespace {

struct Hooks {
  std::mutex mutex;
  MessageBoxHandler messageBox;
  FileDialogHandler fileDialog;
};

Hooks& TheHooks() {
  static Hooks hooks;
  return hooks;
}

void PrintTitled(const std::string& title, const std::string& text) {
  std::fprintf(stderr, "%s: %s\n", title.c_str(), text.c_str());
  std::fflush(stderr);
}

}  // namespace

void SetMessageBoxHandler(MessageBoxHandler handler) {
  std::lock_guard<std::mutex> lock(TheHooks().mutex);
  TheHooks().messageBox = std::move(handler);
}

// The low four bits choose the button set, and the icon bits do not affect it. For example,
// MB_YESNO | MB_DEFBUTTON2 = 0x104 masks to 0x4, giving IDNO. MB_OK and unknown sets give IDOK.
int DefaultAnswer(UINT type) {
  const bool second = (type & MB_DEFBUTTON2) != 0;
  switch (type & 0xF) {
    case MB_OKCANCEL: return second ? IDCANCEL : IDOK;
    case MB_YESNO:
    case MB_YESNOCANCEL: return second ? IDNO : IDYES;
    default: return IDOK;
  }
}

void TellOnStandardError(const std::string& text) { PrintTitled(ExecutableStem(), text); }

void SetFileDialogHandler(FileDialogHandler handler) {
  std::lock_guard<std::mutex> lock(TheHooks().mutex);
  TheHooks().fileDialog = std::move(handler);
}

bool ShowOpenFileDialog(const std::wstring& filter, const std::wstring& defaultExtension, std::wstring* chosenPath) {
  FileDialogHandler handler;
  {
    std::lock_guard<std::mutex> lock(TheHooks().mutex);
    handler = TheHooks().fileDialog;
  }
  if (!handler) return false;  // no user to ask: cancelled
  std::wstring path;
  bool chosen = handler(filter, defaultExtension, &path);
  // The caller's path is written only when a file was chosen, so a cancel leaves it unchanged.
  if (chosen && chosenPath) *chosenPath = path;
  return chosen;
}

}  // namespace qm

int MessageBox(HWND owner, const std::wstring& text, const std::wstring& caption, UINT type) {
  qm::MessageBoxHandler handler;
  {
    std::lock_guard<std::mutex> lock(qm::TheHooks().mutex);
    handler = qm::TheHooks().messageBox;
  }
  // An empty caption becomes the executable's stem for both the handler and the printed fallback.
  std::wstring title = caption.empty() ? qm::Utf8ToWide(qm::ExecutableStem()) : caption;
  if (handler) return handler(owner, text, title, type);
  qm::PrintTitled(qm::WideToUtf8(title), qm::WideToUtf8(text));
  return qm::DefaultAnswer(type);
}
