// Stand-in for "BinLoader.exe": a Firehose session with a module whose programmer is
// loaded. It sends an XML list (program, read, erase and patch rows), sets the active
// partition, or resets the module.
#include "tools/loaders/FileAccess.h"
#include "tools/loaders/LoaderArgs.h"
#include "tools/loaders/LoaderOutput.h"
#include "tools/loaders/LoaderWire.h"
#include "tools/loaders/ModuleLink.h"
#include "tools/loaders/XmlRows.h"

#include <csignal>
#include <cstdlib>
#include <sys/resource.h>

namespace {

using loaders::XmlRow;

// The exit status of a loader whose USB link failed.
constexpr int USB_ERROR_EXIT_STATUS = 3;

// A death a test asks for, to play a loader that dies on a real bench
// (QUENMARK_LOADER_FAULT=NAME:ARG; see README.md).
struct Fault {
  std::string name, arg;
  bool Is(const std::string& wanted, const std::string& label = "") const {
    return name == wanted && (label.empty() || arg == label);
  }
};

Fault ReadFault() {
  const char* text = std::getenv("QUENMARK_LOADER_FAULT");
  if (!text) return {};
  const std::string value = text;
  const std::size_t colon = value.find(':');
  if (colon == std::string::npos) return {value, ""};
  return {value.substr(0, colon), value.substr(colon + 1)};
}

// A file-size limit, as a shell's "ulimit -f" sets it: a dump that grows past it ends
// the loader by SIGXFSZ halfway through.
void ApplyFileSizeLimit(const Fault& fault) {
  if (!fault.Is("file-size-limit")) return;
  const rlim_t bytes = std::strtoull(fault.arg.c_str(), nullptr, 10);
  const rlimit limit{bytes, bytes};
  ::setrlimit(RLIMIT_FSIZE, &limit);
  std::signal(SIGXFSZ, SIG_DFL);
}

// A row's number, or nothing when it has none or it is no number.
std::optional<unsigned long long> RowNumber(const XmlRow& row, const std::string& name) {
  const std::string value = row.Get(name);
  if (value.empty() || value.find_first_not_of("0123456789") != std::string::npos || value.size() > 12) return std::nullopt;
  return std::stoull(value);
}

class Session {
public:
  Session(const loaders::BinLoaderArgs& args, const loaders::LoaderOutput& out) : m_args(args), m_out(out) {}

  int Run() {
    std::vector<XmlRow> rows;
    if (m_args.action == loaders::BinLoaderArgs::Action::SendXml) {
      // Check the list before touching the module. Generated lists lie in the working
      // directory, which therefore comes first; the package's lists in the search folder.
      const std::string xml = loaders::FindInputFile(m_args.sendXml, m_args.searchPath, true);
      if (xml.empty()) return m_out.Fail("cannot find " + m_args.sendXml);
      std::string error;
      if (!loaders::LoadXmlRows(xml, &rows, &error)) return m_out.Fail(error);
      for (const XmlRow& row : rows) {
        if (row.element != "program" && row.element != "read" && row.element != "erase" && row.element != "patch")
          return m_out.Fail("unknown element <" + row.element + "> in " + xml);
      }
      m_out.Line("sending " + loaders::BaseNameOf(xml) + " (" + std::to_string(rows.size()) + " rows)");
    }
    if (int code = Connect()) return code;
    switch (m_args.action) {
      case loaders::BinLoaderArgs::Action::SetActive:
        if (int code = Ask("SETACTIVE", {m_args.activePartition})) return code;
        m_out.Line("partition " + m_args.activePartition + " is active");
        return 0;
      case loaders::BinLoaderArgs::Action::Reset:
        if (int code = Ask("RESET", {})) return code;
        m_out.Line("module reset");
        return 0;
      case loaders::BinLoaderArgs::Action::SendXml:
        break;
    }
    return SendRows(rows);
  }

private:
  int Connect() {
    std::string error;
    const std::string port = loaders::ResolvePortPath(m_args.port, loaders::DeviceRoot(), &loaders::FileExists);
    if (!m_link.Open(port, &error)) return m_out.Fail(error);
    m_out.Line("connected on " + loaders::BaseNameOf(port));
    return Ask("CONFIGURE", {m_args.memory});
  }

  int SendRows(const std::vector<XmlRow>& rows) {
    std::size_t total = 0;
    for (const XmlRow& row : rows) total += Counts(row) ? 1 : 0;
    std::size_t done = 0;
    for (const XmlRow& row : rows) {
      int code = 0;
      if (row.element == "program") code = Program(row);
      else if (row.element == "read") code = Read(row);
      else if (row.element == "erase") code = Erase(row);
      else code = Patch(row);
      if (code) return code;
      if (Counts(row) && m_args.showPercentage) m_out.Percent(100.0 * static_cast<double>(++done) / static_cast<double>(total));
    }
    if (total == 0 && m_args.showPercentage) m_out.Percent(100.0);
    m_out.Line("all rows done");
    return 0;
  }

  // Rows that do work on the module (a program row without a file is skipped).
  static bool Counts(const XmlRow& row) { return row.element != "program" || !row.Get("filename").empty(); }

  int Program(const XmlRow& row) {
    const std::string file = row.Get("filename");
    const std::string label = row.Get("label");
    if (file.empty()) {
      m_out.Line("skipping " + (label.empty() ? std::string("a row") : label) + " (no file)");
      return 0;
    }
    const std::string path = loaders::FindInputFile(file, m_args.searchPath);
    if (path.empty()) return m_out.Fail("cannot find " + file);
    auto data = loaders::ReadWholeFile(path);
    if (!data) return m_out.Fail("cannot read " + path);
    if (label.empty()) return m_out.Fail("row for " + file + " has no label");
    if (m_fault.Is("usb-error", label)) return USB_ERROR_EXIT_STATUS;  // no word of it, as a real loader on a USB error
    if (int code = Ask("PROGRAM", WithPlace(label, row), *data)) return code;
    m_out.Line("programmed " + label + " (" + std::to_string(data->size()) + " bytes)");
    return 0;
  }

  int Read(const XmlRow& row) {
    const std::string file = row.Get("filename");
    const std::string label = row.Get("label");
    if (file.empty() || label.empty()) return m_out.Fail("read row without filename or label");
    // As a real loader, it reads the sectors the row gives (a row without them: the
    // whole partition).
    std::string data;
    if (int code = Ask("READ", WithPlace(label, row), "", &data)) return code;
    const auto sectors = RowNumber(row, "num_partition_sectors");
    const auto sectorBytes = RowNumber(row, "sector_size_in_bytes");
    if (sectors && sectorBytes && *sectors > 0 && *sectorBytes > 0 && data.size() != *sectors * *sectorBytes)
      return m_out.Fail("READ " + label + ": " + std::to_string(data.size()) + " bytes answered for " +
                        std::to_string(*sectors * *sectorBytes));
    if (m_fault.Is("short-dump", label)) data.resize(data.size() / 2);
    // Dumps go where the row says, relative to the working directory.
    if (!loaders::WriteWholeFile(file, data)) return m_out.Fail("cannot write " + file);
    m_out.Line("read " + label + " (" + std::to_string(data.size()) + " bytes)");
    if (m_fault.Is("kill-after", label)) std::raise(SIGKILL);
    return 0;
  }

  int Erase(const XmlRow& row) {
    const std::string label = row.Get("label");
    if (int code = Ask("ERASE", WithPlace(label, row))) return code;
    m_out.Line("erased " + (label.empty() ? "from sector " + Number(row, "start_sector") : label));
    return 0;
  }

  int Patch(const XmlRow& row) {
    // Rows for files on the host ("gpt_main0.bin") patch nothing on the module.
    if (row.Get("filename") != "DISK") return 0;
    std::string value = row.Get("value");
    std::string compact;
    for (char c : value)
      if (c != ' ') compact += c;
    if (int code = Ask("PATCH", {Number(row, "start_sector"), Number(row, "byte_offset"), Number(row, "size_in_bytes"),
                                 compact.empty() ? "-" : compact}))
      return code;
    m_out.Line("patched sector " + row.Get("start_sector"));
    return 0;
  }

  static std::string Number(const XmlRow& row, const std::string& name) {
    const std::string value = row.Get(name);
    return value.empty() ? "0" : value;
  }

  // A row's label (which only names it) and its place: the module reads, programs and
  // erases the sectors the place gives, as a Firehose programmer does.
  static std::vector<std::string> WithPlace(const std::string& label, const XmlRow& row) {
    return {label, Number(row, "physical_partition_number"), Number(row, "start_sector"),
            Number(row, "num_partition_sectors"), Number(row, "sector_size_in_bytes")};
  }

  // One request; 0 when the module agreed, else the failure's exit code.
  int Ask(const std::string& verb, const std::vector<std::string>& args, const std::string& payload = "",
          std::string* answer = nullptr) {
    std::vector<std::string> tokens;
    for (const std::string& arg : args) {
      auto token = loaderwire::ToToken(arg);
      if (!token) return m_out.Fail(verb + ": bad value \"" + arg + "\"");
      tokens.push_back(*token);
    }
    loaders::Reply reply = m_link.Request(verb, tokens, payload);
    if (!reply.ok) return m_out.Fail(verb + ": " + reply.payload);
    if (answer) *answer = std::move(reply.payload);
    return 0;
  }

  const loaders::BinLoaderArgs& m_args;
  const loaders::LoaderOutput& m_out;
  const Fault m_fault = ReadFault();
  loaders::ModuleLink m_link;
};

}  // namespace

int main(int argc, char** argv) {
  const loaders::LoaderOutput out("BinLoader");
  loaders::BinLoaderArgs args;
  std::string error;
  if (!loaders::ParseBinLoaderArgs(std::vector<std::string>(argv + 1, argv + argc), &args, &error))
    return out.Fail(error);
  ApplyFileSizeLimit(ReadFault());
  return Session(args, out).Run();
}
