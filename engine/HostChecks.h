// What the host itself must offer a run, checked with its input files before the module
// is touched: the loaders the Firehose sequence starts, the folders it writes into, and a
// FOTA package the transfer can announce.
#pragma once
#include "engine/InputFiles.h"

#include <cstdint>
#include <string>

namespace qm {

// The most bytes a FOTA transfer can announce (its size is a signed 32-bit number).
constexpr std::uint64_t FOTA_PACKAGE_MAX_BYTES = 2147483647;

// On the Qualcomm whole-package roads: the loaders as the sequence will start them
// (their paths cut where the sequence cuts them), the working folder, and ZVAK when the
// NV partitions are backed up into it. "" when all is well, else the path and its fault.
std::string HostFault(const RunInputs& inputs);

// A diff package the transfer cannot send: none, empty, or too large. "" when it can.
std::string FotaPackageFault(const std::string& file);

}  // namespace qm
