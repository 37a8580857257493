// The folder where the window tests keep their screenshots.
#pragma once
#include <cstdlib>
#include <string>

namespace qmtest {

// $QM_ARTIFACTS_DIR when set (a run by a user who may not write the build), else the
// build's artifacts folder beside `binDir` (which ends in '/'); with a trailing '/'.
inline std::string ArtifactsDir(const std::string& binDir) {
  const char* dir = std::getenv("QM_ARTIFACTS_DIR");
  if (!dir || !*dir) return binDir + "../artifacts/";
  std::string out = dir;
  if (out.back() != '/') out += '/';
  return out;
}

}  // namespace qmtest
