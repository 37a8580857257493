// The files a run will read, checked before the module is touched: both front ends ask
// this before they start a whole-package or FOTA run, so that input the host can refuse
// never leaves a module switched into download mode.
#pragma once
#include <string>
#include <vector>

class Reporter;

namespace qm {

// The road a run takes, as the front end knows it before the start.
enum class InputRoad {
  QualcommAt,        // AT or Modem port: model check, then the switch
  QualcommDiag,      // Diagnostics port: NV items over DIAG, then the switch
  QualcommQdloader,  // already in download mode
  QualcommNoRoad,    // a port of no kind: the run reads nothing
  MediaTek,
  Fota,
};

// What the road reads: the chosen file, the erase choice and the settings it follows.
struct RunInputs {
  InputRoad road = InputRoad::QualcommNoRoad;
  std::wstring file;
  bool eraseAll = false;
  bool backupNv = false;         // the run backs up the NV partitions (erase all, or backup chosen)
  int nvMethod = 0;              // NVMETHOD's number
  int nvFastFlash = 0;           // NVFASTFLASH's number
  bool nvPartitions = false;     // some NVRESERVE* names a partition
  // The console's path is the argument's own bytes: U+FFFD in it is a character of the
  // name. In the window's text it stands for bytes that could not be decoded.
  bool pathIsArgumentBytes = false;
  std::vector<std::wstring> nvReserve;  // NVRESERVE1 to NVRESERVE10, as the backup matches rows with them
};

// The inputs of a run from the front end's choices and the settings now loaded.
RunInputs GatherRunInputs(int platform, bool fota, const std::wstring& portName, const std::wstring& file,
                          bool eraseAll, bool backupNv);

// What is wrong with the path text itself: bytes that are not UTF-8 (or, unless the path
// is the argument's own bytes, the replacement character a conversion left of them); ""
// when nothing. The text names the path with such bytes written as \xNN.
std::string PathTextFault(const std::string& pathBytes, bool pathIsArgumentBytes = false);

// The first fault of the files the road will read, in the order the road reads them;
// "" when it finds none. The text names the file and what is wrong with it.
std::string FirstInputFault(const RunInputs& inputs);

// What the road would lose that a setup working today still runs with (one settings file
// may name the NV partitions of several module families): one text per warning, said
// before the switch, after which the run goes on; none when FirstInputFault refuses.
std::vector<std::string> InputWarnings(const RunInputs& inputs);

// The same said through the run's reporter: printed and logged on the console, in the
// output view and the log in the window.
void SayInputWarnings(const Reporter& report, const RunInputs& inputs);

// The commands of the window's manual NV panel.
enum class ManualNvCommand { Backup, Restore, SaharaReset };

// The same for a manual NV command, whose programmer is `inputs.file`: only what its own
// run uses (the restore's dump is checked by the run itself, before the switch).
std::string FirstManualNvFault(ManualNvCommand command, const RunInputs& inputs);

}  // namespace qm
