// Helpers of the loader runner (CUpdateEngine::RunToolAndWatch), open for tests.
#pragma once
#include <string>

// Read buffer of the runner; each read asks for one byte less so a chunk ends in zero.
constexpr std::size_t LOADER_READ_BUFFER_BYTES = 2048;

// The number directly before the chunk's first '%': the run of '.', '/' and digits in
// front of it, read as a leading decimal number; 0 when there is none.
int LoaderPercent(const std::string& chunk);

// True when the chunk holds "FAIL" in any letter case.
bool HasFailureMark(const std::string& chunk);
