/*
 * Sends FOTA log lines straight to the shared log file.
 */
#include "engine/FotaLogWriter.h"

#include "device/LogFile.h"

void WriteFotaLog(int level, const std::string& line) { CLogFile::Log(level, line); }
