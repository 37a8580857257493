// The reading of a loader's output: percentages and the failure mark, on the chunks the
// runner hands over (the first byte sets the read size; a chunk ends at its first zero),
// and the failure mark over all bytes read so far.
#include "engine/LoaderRunner.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string>

namespace {

bool ExpectedFailureMark(const std::string& chunk) {
  std::string upper = chunk;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return upper.find("FAIL") != std::string::npos;
}

// The digits at the start of the run of '.', '/' and digits before the first '%'.
std::string ExpectedDigits(const std::string& chunk) {
  const std::size_t percent = chunk.find('%');
  if (percent == std::string::npos) return "";
  std::size_t start = percent;
  while (start > 0 && (std::isdigit(static_cast<unsigned char>(chunk[start - 1])) || chunk[start - 1] == '.' ||
                       chunk[start - 1] == '/'))
    --start;
  std::size_t end = start;
  while (end < percent && std::isdigit(static_cast<unsigned char>(chunk[end]))) ++end;
  return chunk.substr(start, end - start);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t readSize = 1 + data[0] % (LOADER_READ_BUFFER_BYTES - 1);
  const std::string output(reinterpret_cast<const char*>(data) + 1, size - 1);
  FailureMarkScanner scanner;
  bool markSeen = false;
  for (std::size_t at = 0; at < output.size(); at += readSize) {
    const std::string read = output.substr(at, readSize);
    // Until it is first seen, the scanner sees the mark exactly when the output so far holds it.
    const bool scanned = scanner.Feed(read);
    if (!markSeen) qmfuzz::Check(scanned == ExpectedFailureMark(output.substr(0, at + read.size())), "mark over the reads");
    markSeen = markSeen || scanned;
    const std::string chunk(read.c_str());  // up to its first zero byte, as the runner takes it
    qmfuzz::Check(HasFailureMark(chunk) == ExpectedFailureMark(chunk), "failure mark");

    const int percent = LoaderPercent(chunk);
    // Up to a million the number itself; past that only "no percentage" matters.
    long long expected = 0;
    for (char digit : ExpectedDigits(chunk))
      if (expected <= 1000000) expected = expected * 10 + (digit - '0');
    if (expected <= 1000000) qmfuzz::Check(percent == expected, "percentage");
    else qmfuzz::Check(percent > 1000000, "a long number read as a small percentage");
    qmfuzz::Check(percent <= INT32_MAX / 90, "percentage overflows the progress");
  }
  return 0;
}
