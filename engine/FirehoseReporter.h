// How the Firehose download sequence tells what it does: one set of places, each with
// the windowed text and the console text; the reporter decides where they go.
#pragma once
#include "platform/core/Types.h"

#include <string>

enum class FirehosePlace {
  EraseXmlMissing,
  ProtocolServerMissing,
  BinLoaderMissing,
  WrongExtension,
  XmlGenerationFailed,
  HandshakeFailed,
  NvReadStart,
  NvReadDone,
  NvReadFailed,
  EraseStartMode1,
  EraseStartMode2,
  EraseDone,
  EraseFailed,
  NoEraseStart,
  NoEraseDone,
  RawprogramStart,
  RawprogramDone,
  RawprogramFailed,
  PatchStart,
  PatchDone,
  PatchFailed,
  NvWriteStart,
  NvWriteDone,
  NvWriteFailed,
  SetActiveStart,
  SetActiveDone,
  SetActiveFailed,
  ResetStart,
  ResetFailed,
};

struct FirehoseTexts {
  const char* gui;
  const char* console;       // as logged (and printed, unless `consolePrint` is given)
  const char* consolePrint;  // printed form where it differs from the logged one
};

const FirehoseTexts& TextsOf(FirehosePlace place);

class FirehoseReporter {
public:
  // A null window with `console` false still posts nothing; `console` picks the texts.
  FirehoseReporter(HWND hwnd, bool console) : m_hwnd(hwnd), m_console(console) {}

  bool Console() const { return m_console; }
  // A status line; `prefix` (the rawprogram or patch name) goes before the windowed text.
  void Status(FirehosePlace place, const std::wstring& prefix = L"") const;
  // A failure: logged, and posted (windowed) or printed (console).
  void Failure(FirehosePlace place) const;
  // A failure that is only logged in the windowed form (printed too in the console).
  void FailureLogged(FirehosePlace place) const;
  // A notice: logged, and printed in the console.
  void Notice(FirehosePlace place) const;
  void NoticeText(const std::string& guiText, const std::string& consoleText, bool printInConsole = true) const;
  // The wrong-extension failure with its message box.
  void WrongExtension() const;
  // Windowed form only: a progress value.
  void Progress(int percent) const;

private:
  HWND m_hwnd;
  bool m_console;
};
