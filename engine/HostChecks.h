// What the host itself must offer a run, checked with its input files before the module
// is touched: the loaders the Firehose sequence starts, the folders it writes into, and a
// FOTA package the transfer can announce.
#pragma once
#include <cstdint>
#include <string>

namespace qm {

// The most bytes a FOTA transfer can announce (its size is a signed 32-bit number).
constexpr std::uint64_t FOTA_PACKAGE_MAX_BYTES = 2147483647;

// What a Qualcomm run needs of the host besides its input files.
struct HostNeeds {
  bool loaders = false;        // it starts ProtocolServer.exe and BinLoader.exe
  bool workingFolder = false;  // it writes lists or backups into the working folder
  bool nvDumpFolder = false;   // it writes NV partition dumps into ZVAK/ there
};

// The loaders as the sequences will start them (their paths cut where the sequences cut
// them), the working folder, and ZVAK, each only when needed. "" when all is well, else
// the path and its fault.
std::string HostFault(const HostNeeds& needs);

// A diff package the transfer cannot send: none, empty, or too large. "" when it can.
std::string FotaPackageFault(const std::string& file);

}  // namespace qm
