// The product version stamped into the program by the build (it stands in for a
// version resource), such as "1.0.0.0".
#pragma once
#include <string>

namespace qm {
std::string ProductVersion();
}  // namespace qm
