/*
 * Parses the three loader command lines into their records and maps port names to device nodes.
 * Each parser walks the arguments once, notes which flags appeared, and checks the combinations
 * after the loop, so flags may come in any order. On failure a parser returns false with a
 * one-line reason in *error and leaves *out untouched. DeviceRoot supplies a root ending in '/',
 * and ResolvePortPath prefixes that root to "dev/…" or to an absolute path.
 */
#include "tools/loaders/LoaderArgs.h"

#include <cctype>
#include <cstdlib>

namespace loaders {
namespace {

bool StartsWith(const std::string& text, const std::string& prefix) {
  // compare clamps the count to the length of text, so a text shorter than prefix compares unequal
  // instead of throwing.
  return text.compare(0, prefix.size(), prefix) == 0;
}

bool Fail(std::string* error, const std::string& why) {
  *error = why;
  return false;
}

// "--name=value" split; false when the argument is no long option with a value.
bool LongOption(const std::string& arg, std::string* name, std::string* value) {
  if (!StartsWith(arg, "--")) return false;
  const std::size_t eq = arg.find('=');
  *name = arg.substr(2, eq == std::string::npos ? std::string::npos : eq - 2);
  *value = eq == std::string::npos ? "" : arg.substr(eq + 1);
  return eq != std::string::npos;
}

}  // namespace

bool ParseProtocolServerArgs(const std::vector<std::string>& args, ProtocolServerArgs* out, std::string* error) {
  ProtocolServerArgs parsed;
  bool verbose = false, config = false, exitAfter = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Consumes the next argument as the option's value by advancing the loop index, so "-p -k"
    // takes "-k" as the port. Returns false when no argument follows.
    auto value = [&](std::string* v) {
      if (i + 1 >= args.size()) return false;
      *v = args[++i];
      return true;
    };
    std::string v;
    if (arg == "-p") {
      if (!value(&parsed.port) || parsed.port.empty()) return Fail(error, "-p needs a port");
    } else if (arg == "-s") {
      // The v.size() == 3 test rejects a bare "13:", so the programmer path is never empty.
      if (!value(&v) || !StartsWith(v, "13:") || v.size() == 3) return Fail(error, "-s needs 13:<programmer file>");
      parsed.programmer = v.substr(3);
    } else if (arg == "-k") {
      parsed.reset = true;
    } else if (arg == "-v") {
      if (!value(&v) || v != "1") return Fail(error, "-v takes 1");
      verbose = true;
    } else if (arg == "-c") {
      if (!value(&v) || v != "1") return Fail(error, "-c takes 1");
      config = true;
    } else if (arg == "-x") {
      exitAfter = true;
    } else {
      return Fail(error, "unknown argument " + arg);
    }
  }
  if (parsed.port.empty()) return Fail(error, "no port (-p)");
  // The three long-form flags are all or nothing. For example, -v 1 -c 1 without -x sets anyLong
  // but not longForm, and the check below fails.
  const bool anyLong = verbose || config || exitAfter;
  parsed.longForm = verbose && config && exitAfter;
  // A reset takes only the port, so any programmer or long-form flag makes it fail. Without a
  // reset, a programmer is required.
  if (parsed.reset) {
    if (!parsed.programmer.empty() || anyLong) return Fail(error, "-k takes only -p");
  } else {
    if (parsed.programmer.empty()) return Fail(error, "no programmer (-s 13:<file>)");
    if (anyLong && !parsed.longForm) return Fail(error, "the long handshake needs -v 1, -c 1 and -x");
  }
  *out = parsed;
  return true;
}

bool ParseBinLoaderArgs(const std::vector<std::string>& args, BinLoaderArgs* out, std::string* error) {
  BinLoaderArgs parsed;
  int actions = 0;
  bool searchPathGiven = false;
  for (const std::string& arg : args) {
    std::string name, value;
    if (arg == "--noprompt") continue;
    if (arg == "--showpercentagecomplete") {
      parsed.showPercentage = true;
      continue;
    }
    // Each action flag increments actions, so two actions, or the same one twice, are caught by
    // the count after the loop. The last action seen sets action.
    if (arg == "--reset") {
      parsed.action = BinLoaderArgs::Action::Reset;
      ++actions;
      continue;
    }
    if (!LongOption(arg, &name, &value)) return Fail(error, "unknown argument " + arg);
    if (name == "port") {
      parsed.port = value;
    } else if (name == "sendxml") {
      parsed.action = BinLoaderArgs::Action::SendXml;
      parsed.sendXml = value;
      ++actions;
    } else if (name == "search_path") {
      parsed.searchPath = value;
      searchPathGiven = true;
    } else if (name == "setactivepartition") {
      parsed.action = BinLoaderArgs::Action::SetActive;
      parsed.activePartition = value;
      ++actions;
    } else if (name == "zlpawarehost") {
      // The value is only validated and is not stored.
      if (value != "1" && value != "0") return Fail(error, "--zlpawarehost takes 0 or 1");
    } else if (name == "memoryname") {
      parsed.memory = value;
    } else {
      return Fail(error, "unknown argument " + arg);
    }
  }
  if (parsed.port.empty()) return Fail(error, "no port (--port=)");
  if (actions != 1) return Fail(error, "give exactly one of --sendxml, --setactivepartition and --reset");
  if (parsed.action == BinLoaderArgs::Action::SendXml && parsed.sendXml.empty())
    return Fail(error, "--sendxml needs a file name");
  if (parsed.action == BinLoaderArgs::Action::SetActive &&
      (parsed.activePartition.empty() || parsed.activePartition.find_first_not_of("0123456789") != std::string::npos))
    return Fail(error, "--setactivepartition needs a partition number");
  // --search_path is rejected whenever the action is not SendXml, even when its value is empty.
  if (searchPathGiven && parsed.action != BinLoaderArgs::Action::SendXml)
    return Fail(error, "--search_path belongs to --sendxml");
  // memory defaults to "nand", so this check fails only when --memoryname= is given with an empty
  // value.
  if (parsed.memory.empty()) return Fail(error, "--memoryname needs a value");
  *out = parsed;
  return true;
}

bool ParseFlashToolArgs(const std::vector<std::string>& args, FlashToolArgs* out, std::string* error) {
  FlashToolArgs parsed;
  bool batch = false, command = false, target = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    auto value = [&](std::string* v) {
      if (i + 1 >= args.size()) return false;
      *v = args[++i];
      return true;
    };
    std::string v;
    if (arg == "-b") {
      batch = true;
    } else if (arg == "-c") {
      if (!value(&v) || (v != "download" && v != "format-download"))
        return Fail(error, "-c takes download or format-download");
      parsed.formatFirst = v == "format-download";
      command = true;
    } else if (arg == "-t") {
      if (!value(&v) || v != "auto") return Fail(error, "-t takes auto");
      target = true;
    } else if (arg == "-f") {
      if (!value(&parsed.flashXml) || parsed.flashXml.empty()) return Fail(error, "-f needs the flash XML file");
    } else {
      return Fail(error, "unknown argument " + arg);
    }
  }
  // All four switches are mandatory. -b and -t carry no setting beyond their presence.
  if (!batch || !command || !target || parsed.flashXml.empty())
    return Fail(error, "usage: -b -c download|format-download -t auto -f <flash XML>");
  *out = parsed;
  return true;
}

std::string ResolvePortPath(const std::string& port, const std::string& deviceRoot,
                            bool (*exists)(const std::string&)) {
  std::string name = port;
  // Strips the "\\.\" device prefix, so "\\.\COM5" is treated like "COM5".
  if (StartsWith(name, "\\\\.\\")) name = name.substr(4);
  if (name.size() > 3 && std::toupper(static_cast<unsigned char>(name[0])) == 'C' &&
      std::toupper(static_cast<unsigned char>(name[1])) == 'O' &&
      std::toupper(static_cast<unsigned char>(name[2])) == 'M' &&
      name.find_first_not_of("0123456789", 3) == std::string::npos && name.size() <= 9) {
    const long number = std::strtol(name.c_str() + 3, nullptr, 10);
    if (number >= 1) {
      // For example, COM1 maps to ttyUSB0, COM100 to ttyUSB99 and COM101 to ttyACM0. COM0 falls
      // through to the path checks.
      const std::string tty = number >= 101 ? "ttyACM" + std::to_string(number - 101) : "ttyUSB" + std::to_string(number - 1);
      return deviceRoot + "dev/" + tty;
    }
  }
  // A COM name returns above whether or not its node exists. Any other port that exists is used as
  // given.
  if (exists(port)) return port;
  // When the root is "/", the prefixed path would equal port, which was already checked, so the
  // lookup is skipped. With root "/sim/", the port "/dev/ttyUSB0" tries "/sim/dev/ttyUSB0".
  if (!port.empty() && port[0] == '/' && deviceRoot != "/") {
    const std::string underRoot = deviceRoot + port.substr(1);
    if (exists(underRoot)) return underRoot;
  }
  return port;
}

std::string DeviceRoot() {
  const char* root = std::getenv("QUENMARK_DEVICE_ROOT");
  // An unset and an empty variable both mean "/". A trailing '/' is added so callers can append
  // "dev/…" directly.
  std::string text = root && *root ? root : "/";
  if (text.back() != '/') text += '/';
  return text;
}

}  // namespace loaders
