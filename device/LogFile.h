// The two log writers, text conversions and the process finder.
//
// CLogFile writes "Quenmark_Foat.log" beside the executable (the windowed front end's
// log); WriteWholePkLog appends to "WholePKUpdate.log" in the working directory.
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
  static void Log(int level, const std::string& text);

  // The line writers of this instance (LogF/Log forward to g_pCurLog's).
  void WriteWide(int level, const std::wstring& text);
  void WriteNarrow(int level, const std::string& text);

  std::string m_strPath;
  std::FILE* m_pFile = nullptr;
  int m_nLevel = 4;
  bool m_bInitialised = false;
  bool m_bOpened = false;
  std::mutex m_hLock;  // serialises whole lines
  char m_szBuffer[4096] = {};
  bool m_bEnabled = false;

  static constexpr std::size_t LINE_TEXT_MAX_BYTES = 4095;
};

// The owner (created by the main window, never deleted) and the writer LogF/Log use.
// Null in console mode; LogF/Log then write nothing.
extern CLogFile* g_pLogFile;
extern CLogFile* g_pCurLog;

// Appends "[yyyy/mm/dd/ hh:mm:ss]: <text>\n" to "WholePKUpdate.log" in the working
// directory; the text is cut to 255 bytes. Safe from several threads: lines never
// interleave. A file that cannot be opened loses the line silently.
void WriteWholePkLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
constexpr std::size_t WHOLE_PK_LINE_MAX_BYTES = 255;

// Text conversions; the "ANSI" code page is UTF-8. Each stops at the first NUL.
std::string WideToAnsi(const std::wstring& text);
std::wstring AnsiToWide(const std::string& text);  // invalid bytes become U+FFFD
std::string WideToUtf8String(const std::wstring& text);

// Process id of the first running program (the caller excluded) whose executable file
// name contains `name` without regard to case; 0 when there is none.
int FindProcessByName(const std::wstring& name);
