// The command lines the stand-in loaders accept: exactly the forms the engine uses.
// Each parser takes the arguments after the program name and fills its record, or
// returns false with the reason.
#pragma once
#include <string>
#include <vector>

namespace loaders {

// ProtocolServer.exe:
//   -p PORT -s 13:PROGRAMMER                    short handshake
//   -v 1 -p PORT -s 13:PROGRAMMER -c 1 -x       long handshake
//   -p PORT -k                                  Sahara reset
struct ProtocolServerArgs {
  std::string port;
  std::string programmer;  // empty for the reset
  bool longForm = false;
  bool reset = false;
};
bool ParseProtocolServerArgs(const std::vector<std::string>& args, ProtocolServerArgs* out, std::string* error);

// BinLoader.exe: --port=PORT and one action:
//   --sendxml=FILE [--search_path=FOLDER] --noprompt [--showpercentagecomplete]
//                  --zlpawarehost=1 --memoryname=nand
//   --setactivepartition=N --noprompt --zlpawarehost=1 --memoryname=nand
//   --reset --noprompt [--zlpawarehost=1 --memoryname=nand]
struct BinLoaderArgs {
  enum class Action { SendXml, SetActive, Reset };
  Action action = Action::SendXml;
  std::string port;
  std::string sendXml;
  std::string searchPath;  // empty when not given
  std::string activePartition;
  std::string memory = "nand";
  bool showPercentage = false;
};
bool ParseBinLoaderArgs(const std::vector<std::string>& args, BinLoaderArgs* out, std::string* error);

// MTK_Flash_Tool/ThinModemFlashTool.exe: -b -c download|format-download -t auto -f FLASH_XML
struct FlashToolArgs {
  bool formatFirst = false;  // format-download
  std::string flashXml;
};
bool ParseFlashToolArgs(const std::vector<std::string>& args, FlashToolArgs* out, std::string* error);

// The device node of a port argument. "\\.\COM<n>" and "COM<n>" name COM ports as
// the program numbers them (ttyUSB<n-1>, or ttyACM<n-101> from COM101) under the
// device root; a path that exists is taken as it stands; an absolute path that does
// not exist is looked for under the device root (so "/dev/ttyUSB0" finds a simulated
// module's port).
std::string ResolvePortPath(const std::string& port, const std::string& deviceRoot,
                            bool (*exists)(const std::string&));

// QUENMARK_DEVICE_ROOT, or "/", ending in '/'.
std::string DeviceRoot();

}  // namespace loaders
