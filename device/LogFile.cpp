/*
 * Writes timestamped lines to the windowed front end's log file. The static LogF and Log forward
 * to g_pCurLog. The first line written through an instance sets its level to 4 and opens the file,
 * so the start box appears only then. Each line is cut at its first NUL and at 4095 bytes, then
 * flushed; an open or write failure comes back as "<path>: <reason>".
 */
#include "device/LogFile.h"

#include "device/AnsiText.h"
#include "platform/core/LocalTime.h"
#include "platform/core/Paths.h"

#include <cerrno>
#include <cstring>

CLogFile* g_pLogFile = nullptr;
CLogFile* g_pCurLog = nullptr;

namespace {

constexpr int LOG_LEVEL_ALL = 4;
constexpr std::size_t START_BOX_WIDTH = 94;
const char* const FOAT_LOG_NAME = "Quenmark_Foat.log";

// The text as a C string would carry it (up to its first NUL), at most `maxBytes`.
std::size_t CutLength(const std::string& text, std::size_t maxBytes) {
  // Example: "ab\0cd" counts 2.
  std::size_t length = std::strlen(text.c_str());
  return length < maxBytes ? length : maxBytes;
}

}  // namespace

CLogFile::CLogFile() : m_strPath(qm::ExecutableDir() + FOAT_LOG_NAME) {}

void CLogFile::Open() {
  if (m_bOpened) return;
  qm::MakeDirs(qm::DirName(m_strPath));
  if (m_bEnabled && !m_pFile) {
    m_pFile = std::fopen(m_strPath.c_str(), "a+");
    if (!m_pFile) m_openFailure = m_strPath + ": " + std::strerror(errno);
  }
  if (!m_pFile) return;
  const std::string dashes(START_BOX_WIDTH, '-');
  // 1 + 42 + 9 + 41 + 1 = 94 characters, as wide as the dashed lines.
  const std::string middle = "|" + std::string(42, ' ') + "log start" + std::string(41, ' ') + "|";
  for (const std::string* line : {&dashes, &middle, &dashes}) {
    std::fprintf(m_pFile, "%s\n", line->c_str());
    std::fflush(m_pFile);
  }
  m_bOpened = true;
}

void CLogFile::LogF(int level, const std::wstring& text) {
  if (g_pCurLog) g_pCurLog->WriteWide(level, text);
}

std::string CLogFile::Log(int level, const std::string& text) {
  return g_pCurLog ? g_pCurLog->WriteNarrow(level, text) : "";
}

void CLogFile::WriteWide(int level, const std::wstring& text) { WriteNarrow(level, WideToAnsi(text)); }

std::string CLogFile::WriteNarrow(int level, const std::string& text) {
  std::lock_guard<std::mutex> lock(m_hLock);
  if (!m_bInitialised) {
    m_nLevel = LOG_LEVEL_ALL;
    Open();
    m_bInitialised = true;
  }
  if (level > m_nLevel) return "";
  // The open failure text, which stays empty when logging was never enabled.
  if (!m_pFile) return m_openFailure;
  const qm::LocalTime now = qm::NowLocal();
  std::fprintf(m_pFile, "%02d-%02d %02d:%02d:%02d:%03d: ", now.month, now.day, now.hour, now.minute,
               now.second, now.millisecond);
  // Written as bytes, never as a format: a '%' in a module's reply stays as it is.
  std::size_t length = CutLength(text, LINE_TEXT_MAX_BYTES);
  std::memcpy(m_szBuffer, text.data(), length);
  m_szBuffer[length] = '\0';
  std::fwrite(m_szBuffer, 1, length, m_pFile);
  std::fputc('\n', m_pFile);
  if (std::fflush(m_pFile) == 0 && !std::ferror(m_pFile)) return "";
  // errno is read before clearerr, so the reason is that of the failed write or flush; 0 is
  // reported as EIO.
  const int error = errno;
  std::clearerr(m_pFile);  // a later line is tried anew (the disk may have room again)
  return m_strPath + ": " + std::strerror(error != 0 ? error : EIO);
}
