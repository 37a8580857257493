// Helpers of the loader runner (CUpdateEngine::RunToolAndWatch), open for tests.
#pragma once
#include "platform/core/Types.h"

#include <cstddef>
#include <string>
#include <string_view>

// Read buffer of the runner; each read asks for one byte less so a chunk ends in zero.
constexpr std::size_t LOADER_READ_BUFFER_BYTES = 2048;

// How long the runner waits for a loader's end once its output has closed (clock ms):
// a loader whose end decides the step (the NV backup) gets the long limit and fails
// when it has not ended by then; any other gets a short grace, long enough for a loader
// that closed its output by exiting, and is left running after it.
constexpr DWORD LOADER_END_LIMIT_MS = 60000;
constexpr DWORD LOADER_END_GRACE_MS = 2000;

// The number directly before the chunk's first '%': the run of '.', '/' and digits in
// front of it, read as a leading decimal number; 0 when there is none.
int LoaderPercent(const std::string& chunk);

// True when the text holds "FAIL" in any letter case.
bool HasFailureMark(std::string_view text);

// Looks for the failure mark in a loader's output read by read: every byte counts (zero
// bytes too), and a mark cut by a read boundary is found, since the last three bytes of
// the reads before stand in front of the next.
class FailureMarkScanner {
public:
  // True when the mark shows in this read, joined to what came before it.
  bool Feed(std::string_view read);

private:
  std::string m_tail;  // the last bytes read, up to three
};
