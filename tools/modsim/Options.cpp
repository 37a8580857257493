// modsim's command line: the options, the faults it can play and its help text. The
// help lists the same table the fault parser takes its names from.
#include "tools/modsim/FotaReceiver.h"
#include "tools/modsim/SimCore.h"

#include <algorithm>
#include <cstdlib>

namespace modsim {
namespace {

// Each row gives the fault's name, its argument's name (empty for none), whether that argument is
// required, and the effect text. Help lists the rows in this order.
const FaultInfo kFaults[] = {
    {"silent", "", false, "no port answers anything"},
    {"silent-after-download", "", false, "after a visit to download mode the normal ports never answer"},
    {"slow", "MS", false, "every reply waits MS clock milliseconds first (1500 without MS)"},
    {"split", "", false, "every reply goes out in pieces"},
    {"vanish", "", false, "the AT port drops off the bus at its first command, unanswered"},
    {"version-error", "", false, "version queries (ATI8 and the CGMR command) answer ERROR"},
    {"no-qdloader", "", false, "switches to download mode (AT or DIAG) are taken but not acted on"},
    {"nv-read-fail", "ID", true, "a DIAG read of NV item ID answers the failure status"},
    {"nv-read-no-item", "ID", true, "a DIAG read of NV item ID answers bad parameter (no such item)"},
    {"nv-write-fail", "ID", true, "a DIAG write of NV item ID answers the failure status"},
    {"nv-write-slow", "MS", true, "every DIAG write of an NV item is answered after MS clock milliseconds"},
    {"at-busy-after-download", "", false,
     "after a visit to download mode the returning AT port is held by another program and cannot be opened"},
    {"loader-fail", "STEP", true,
     "the download step STEP is refused: sahara, reset, erase, program, write, read, patch, setactive or mtk"},
    {"loader-stall", "", false, "the programmer answers the first partition and leaves the next one waiting"},
    {"fota-bad-md5", "", false, "the FOTA MD5 check is refused although the package is whole"},
    {"fota-refuse-delta", "N", true, "the first N FOTA delta starts are refused"},
};

}  // namespace

const std::vector<FaultInfo>& Faults() {
  // Copied once, on the first call, from the fixed table.
  static const std::vector<FaultInfo> faults(std::begin(kFaults), std::end(kFaults));
  return faults;
}

// Exact, case-sensitive match on the name alone; nullptr for any name not in the table.
const FaultInfo* FindFault(const std::string& name) {
  for (const FaultInfo& fault : Faults())
    if (name == fault.name) return &fault;
  return nullptr;
}

std::string HelpText() {
  std::string text =
      "modsim: plays one cellular module on pseudo-terminals under a device root.\n"
      "\n"
      "usage: modsim --root DIR [options]\n"
      "\n"
      "  --root DIR            the device root: DIR/dev, DIR/sys, the journal DIR/modsim.log\n"
      "                        and the module's memory DIR/state/ (required)\n"
      "  --family NAME         qualcomm (the default) or mediatek\n"
      "  --settings FILE       the tool's ATSettings.ini, for the AT command names\n"
      "  --model TEXT          the model it reports (QM100)\n"
      "  --version TEXT        the firmware version it reports\n"
      "  --new-version TEXT    the version it reports after a FOTA update\n"
      "  --sn TEXT, --imei TEXT  its serial number and IMEI\n"
      "  --reboot-ms N         every reboot keeps the ports away N clock ms (without it: 3000\n"
      "                        for a switch of mode, 30000 for applying a FOTA package)\n"
      "  --renumber            the ports come back under other tty numbers after a reboot\n"
      "  --layout FILE         its flash's partitions in download mode, where the program rows\n"
      "                        of a partition list (rawprogram XML) place them; without it\n"
      "                        the factory's, those of the fixture package's list\n"
      "  --fault NAME[:ARG]    plays a fault (may be given more than once), see below\n"
      "  --help                this text\n"
      "\n"
      "The clock runs QUENMARK_CLOCK_SPEED times faster than real time (default 1).\n"
      "A FOTA transfer the host leaves halfway is dropped after " +
      std::to_string(FotaReceiver::kSilenceDropMs / 1000) +
      " s without a byte of it\n"
      "(on that clock), as a module drops it: the port takes AT commands again.\n"
      "\n"
      "Faults:\n";
  for (const FaultInfo& fault : Faults()) {
    std::string name = fault.name;
    // A required argument shows as ":ARG" and an optional one as "[:ARG]"; for example slow
    // becomes "slow[:MS]" and nv-read-fail becomes "nv-read-fail:ID".
    if (*fault.argument) name += fault.argumentRequired ? std::string(":") + fault.argument : std::string("[:") + fault.argument + "]";
    // Pads to 24 columns while keeping at least two spaces: "silent-after-download" (21) gets
    // three, and "at-busy-after-download" (22) gets two.
    name.resize(std::max<std::size_t>(name.size() + 2, 24), ' ');
    text += "  " + name + fault.effect + "\n";
  }
  return text;
}

// Options are filled in as they come, so a repeated option overwrites the earlier value while
// faults accumulate. On failure *error names the problem and *options may be partly filled.
bool ParseOptions(int argc, char** argv, Options* options, std::string* error) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Consumes the next word and advances i past it, so a value is never read as an option; for
    // example "--root --help" takes "--help" as the root.
    auto value = [&](std::string* out) {
      if (i + 1 >= argc) {
        *error = arg + " needs a value";
        return false;
      }
      *out = argv[++i];
      return true;
    };
    std::string text;
    if (arg == "--root") {
      if (!value(&options->root)) return false;
    } else if (arg == "--family") {
      if (!value(&options->family)) return false;
      if (options->family != "qualcomm" && options->family != "mediatek") {
        *error = "unknown family " + options->family;
        return false;
      }
    } else if (arg == "--settings") {
      if (!value(&options->settingsPath)) return false;
    } else if (arg == "--model") {
      if (!value(&options->model)) return false;
    } else if (arg == "--version") {
      if (!value(&options->version)) return false;
    } else if (arg == "--new-version") {
      if (!value(&options->newVersion)) return false;
    } else if (arg == "--sn") {
      if (!value(&options->sn)) return false;
    } else if (arg == "--imei") {
      if (!value(&options->imei)) return false;
    } else if (arg == "--reboot-ms") {
      if (!value(&text)) return false;
      char* end = nullptr;
      long ms = std::strtol(text.c_str(), &end, 10);
      // Rejects an empty value, trailing characters ("12abc") and negatives ("-5").
      if (text.empty() || *end || ms < 0) {
        *error = "bad --reboot-ms " + text;
        return false;
      }
      options->rebootMs = static_cast<unsigned>(ms);
    } else if (arg == "--layout") {
      if (!value(&options->layoutPath)) return false;
    } else if (arg == "--renumber") {
      options->renumber = true;
    } else if (arg == "--fault") {
      if (!value(&text)) return false;
      // Splits at the first colon only, so "nv-read-fail:5" gives the argument "5" and "x:a:b"
      // would give "a:b". The argument itself is not checked here.
      std::size_t colon = text.find(':');
      const std::string name = text.substr(0, colon);
      const FaultInfo* fault = FindFault(name);
      if (!fault) {
        *error = "unknown fault " + name + " (modsim --help lists them)";
        return false;
      }
      // Only the colon is required: "nv-read-fail:" passes with an empty argument.
      if (fault->argumentRequired && colon == std::string::npos) {
        *error = "fault " + name + " needs :" + fault->argument;
        return false;
      }
      // Duplicates are kept, in command-line order.
      options->faults.emplace_back(name, colon == std::string::npos ? "" : text.substr(colon + 1));
    } else if (arg == "--help" || arg == "-h") {
      // Parsing stops at --help, so later words are not checked and --root is not required.
      options->help = true;
      return true;
    } else {
      *error = "unknown argument " + arg;
      return false;
    }
  }
  if (options->root.empty()) {
    *error = "--root is required";
    return false;
  }
  // With a trailing slash the paths under the root can be joined by plain concatenation; "/tmp/x"
  // becomes "/tmp/x/".
  if (options->root.back() != '/') options->root += '/';
  return true;
}

}  // namespace modsim
