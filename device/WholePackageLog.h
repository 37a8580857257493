// The whole-package workflow's log, "WholePKUpdate.log" in the working directory.
#pragma once
#include <cstddef>
#include <string>

// Appends "[yyyy/mm/dd/ hh:mm:ss]: <text>\n" to "WholePKUpdate.log" in the working
// directory; the text is cut to 255 bytes. Safe from several threads: lines never
// interleave. A line that cannot be written (the file cannot be opened, a full disk, a
// file-size limit) is lost: the result is then "<file>: <reason>", else "".
std::string WriteWholePkLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
constexpr std::size_t WHOLE_PK_LINE_MAX_BYTES = 255;
