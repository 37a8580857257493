// The windowed front end's log: CLogFile writes "Quenmark_Foat.log" beside the executable.
#pragma once
#include <cstdio>
#include <mutex>
#include <string>

class CLogFile {
public:
  CLogFile();  // path = executable's folder + "Quenmark_Foat.log", level 4, not enabled

  // Creates the path's folders, opens the file when enabled and writes the start box;
  // does nothing once the box is written.
  void Open();
  // One line (level <= m_nLevel), the text converted to UTF-8; written through g_pCurLog.
  static void LogF(int level, const std::wstring& text);
  // One line of narrow text written as its bytes; written through g_pCurLog.
  // "<path>: <reason>" when the line could not be written (the file could not be
  // opened, a full disk, a file-size limit), else "".
  static std::string Log(int level, const std::string& text);

  // The line writers of this instance (LogF/Log forward to g_pCurLog's).
  void WriteWide(int level, const std::wstring& text);
  std::string WriteNarrow(int level, const std::string& text);

  std::string m_strPath;
  std::FILE* m_pFile = nullptr;
  int m_nLevel = 4;
  bool m_bInitialised = false;
  bool m_bOpened = false;
  std::mutex m_hLock;  // serialises whole lines
  char m_szBuffer[4096] = {};
  bool m_bEnabled = false;
  std::string m_openFailure;  // "<path>: <reason>" when the enabled log could not be opened

  static constexpr std::size_t LINE_TEXT_MAX_BYTES = 4095;
  // Levels of a line.
  static constexpr int LEVEL_ERROR = 1;
  static constexpr int LEVEL_INFO = 3;
};

// The owner (created by the main window, never deleted) and the writer LogF/Log use.
// Null in console mode; LogF/Log then write nothing.
extern CLogFile* g_pLogFile;
extern CLogFile* g_pCurLog;
