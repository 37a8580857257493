// Lines of the FOTA transfer and workflow for "Quenmark_Foat.log".
#pragma once
#include <string>

// Writes `line` at `level` (1 error, 3 information) when the log is open.
void WriteFotaLog(int level, const std::string& line);
