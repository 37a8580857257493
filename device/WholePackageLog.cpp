#include "device/WholePackageLog.h"

#include "platform/core/LocalTime.h"
#include "platform/core/Text.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

namespace {

const char* const WHOLE_PK_LOG_NAME = "WholePKUpdate.log";

}  // namespace

std::string WriteWholePkLog(const char* format, ...) {
  char text[WHOLE_PK_LINE_MAX_BYTES + 1];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  const qm::LocalTime now = qm::NowLocal();
  // The whole line is built first and appended in one write under the lock, so lines of
  // concurrent workflows never interleave.
  const std::string line = qm::FormatCut(WHOLE_PK_LINE_MAX_BYTES + 64, "[%02d/%02d/%02d/ %02d:%02d:%02d]: ", now.year,
                                         now.month, now.day, now.hour, now.minute, now.second) +
                           text + "\n";
  static std::mutex appendMutex;
  std::lock_guard<std::mutex> lock(appendMutex);
  std::FILE* file = std::fopen(WHOLE_PK_LOG_NAME, "a+");
  if (!file) return std::string(WHOLE_PK_LOG_NAME) + ": " + std::strerror(errno);
  int error = std::fwrite(line.data(), 1, line.size(), file) == line.size() ? 0 : errno;
  if (std::fclose(file) != 0 && error == 0) error = errno;  // the buffered line goes out here
  if (error == 0) return "";
  return std::string(WHOLE_PK_LOG_NAME) + ": " + std::strerror(error);
}
