// Opening a serial device node raw for this program alone: what the serial port kit and
// the DIAG link share.
#pragma once
#include <string>

namespace qm {

struct LineFraming {
  unsigned baud = 115200;  // an unknown rate is 115200
  char parity = 'N';       // 'E', 'O' (either case) or none
  unsigned dataBits = 8;   // 5 to 8
  unsigned stopBits = 1;   // 1 or 2
};

enum class RawOpenFailure {
  None,
  Open,   // the node could not be opened
  SetUp,  // opened, but no terminal, in use, or the framing refused
};

struct RawPort {
  int fd = -1;  // non-blocking, closed on exec; -1 on failure
  RawOpenFailure failure = RawOpenFailure::None;
  int error = 0;  // errno of the failure; EWOULDBLOCK: another holder of the port's lock
};

// Opens the node for exclusive use (other opens of the terminal fail, and a second
// program using the same lock convention sees the port as taken), raw, without flow
// control, with the framing.
RawPort OpenRawPort(const std::string& devicePath, const LineFraming& framing = {});

// Clears the exclusive mode and closes. A pseudo-terminal whose other side stays open keeps
// its exclusive mode past the last close of this side, and then only root can open it again.
void CloseRawPort(int fd);

// What went wrong with a failed open, for the user ("cannot be opened: ..." or
// "cannot be set up: ..."), with the remedy where there is one.
std::string RawOpenFailureText(const RawPort& port);

}  // namespace qm
