// The AT interpreter of the AT and Modem ports: echo, the commands of the update tool
// (names from the settings file), and the extensions other protocols add.
#include "tools/modsim/PtyPort.h"

#include <algorithm>
#include <initializer_list>
#include <cctype>

namespace modsim {
namespace {

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

const char* const OK_REPLY = "\r\nOK\r\n";
const char* const ERROR_REPLY = "\r\nERROR\r\n";

class AtService : public SimService, public AtSession {
public:
  AtService(modsim::Module& module, SimPort& port) : m_module(module), m_port(port) {
    for (const AtExtensionFactory& factory : AtExtensions())
      if (auto extension = factory(module)) m_extensions.push_back(std::move(extension));
  }

  void OnBytes(const char* data, std::size_t size) override {
    std::size_t i = 0;
    while (i < size) {
      if (m_sink) {
        bool done = false;
        std::size_t used = std::min(m_sink(data + i, size - i, &done), size - i);
        i += used;
        if (done) m_sink = nullptr;
        else if (used == 0) return;  // the sink waits for more
        continue;
      }
      char c = data[i++];
      if (c == '\r' || c == '\n') {
        if (!m_line.empty()) {
          std::string line;
          line.swap(m_line);
          OnLine(line);
        }
      } else if (m_line.size() < 64 * 1024) {
        m_line += c;
      }
    }
  }

  SimPort& Port() override { return m_port; }
  SimModule& Module() override { return m_module; }
  // The echo of the line being answered goes out with the first reply to it.
  void Reply(const std::string& text) override {
    m_port.Write(m_echo + text);
    m_echo.clear();
  }
  void TakeRawBytes(RawSink sink) override { m_sink = std::move(sink); }

private:
  std::string Setting(const char* section, const char* key) { return Upper(m_module.Setting(section, key)); }

  void OnLine(const std::string& line) {
    m_module.Journal(m_port.Kind() + " <- " + line);
    m_echo = line + "\r";  // echo, like a module with ATE1
    AnswerLine(line);
    if (!m_echo.empty()) Reply("");  // a line without a reply is still echoed
  }

  void AnswerLine(const std::string& line) {
    if (m_module.HasFault("vanish") && m_port.Kind() == "AT") {
      // The module drops off the bus in the middle of the exchange: the echo goes out, no reply.
      Reply("");
      m_module.RequestPortVanish("AT");
      return;
    }
    for (auto& extension : m_extensions)
      if (extension->OnCommand(line, *this)) return;
    const std::string command = Upper(line);
    const std::string cgmm = Setting("MARK_TYPE", "CGMM");
    const std::string cgmr = Setting("MARK_TYPE", "CGMR");
    const std::string qxsn = Setting("NV_TYPE", "QXSN");
    const std::string sysen = Setting("SYS_TYPE", "SYSEN");
    const std::string syscmd = Setting("SYS_TYPE", "SYSCMD");
    // "+NAME: "first","second"..." and OK.
    auto quoted = [&](const std::string& name, std::initializer_list<std::string> values) {
      std::string line = (name.rfind("AT", 0) == 0 ? name.substr(2) : name) + ": ";
      const char* separator = "";
      for (const std::string& value : values) {
        line.append(separator).append(1, '"').append(value).append(1, '"');
        separator = ",";
      }
      Reply(std::string("\r\n").append(line).append("\r\n").append(OK_REPLY));
    };
    const bool versionQuery = command == "ATI8" || (!cgmr.empty() && command == cgmr + "?");
    if (command == "AT") {
      Reply(OK_REPLY);
    } else if (versionQuery && m_module.HasFault("version-error")) {
      m_module.Journal("version query refused (version-error)");
      Reply(ERROR_REPLY);
    } else if (command == "ATI8") {
      Reply("\r\n" + m_module.Version() + "\r\n" + OK_REPLY);
    } else if (!cgmm.empty() && command == cgmm + "?") {
      // The model comes first, then more fields: the tool reads the name before the comma.
      quoted(cgmm, {m_module.Model(), m_module.Version()});
    } else if (!cgmr.empty() && command == cgmr + "?") {
      quoted(cgmr, {m_module.Version()});
    } else if (!qxsn.empty() && command == qxsn + "=0,5") {
      quoted(qxsn, {m_module.Sn()});
    } else if (!qxsn.empty() && command == qxsn + "=0,7") {
      quoted(qxsn, {m_module.Imei()});
    } else if (!sysen.empty() && command == sysen + "=1") {
      Reply(OK_REPLY);
    } else if (!syscmd.empty() && command == syscmd + "=\"SYS_REBOOT EDL\"") {
      Reply(OK_REPLY);
      if (m_module.HasFault("no-qdloader")) {
        m_module.Journal("AT download switch ignored (no-qdloader)");
      } else {
        m_module.Journal("reboot to download mode");
        m_module.Reboot(Mode::Download);
      }
    } else {
      Reply(ERROR_REPLY);
    }
  }

  modsim::Module& m_module;
  SimPort& m_port;
  std::vector<std::unique_ptr<AtExtension>> m_extensions;
  std::string m_line;
  std::string m_echo;  // of the line being answered, until a reply takes it along
  RawSink m_sink;
};

}  // namespace

std::unique_ptr<SimService> MakeAtService(Module& module, SimPort& port) {
  return std::make_unique<AtService>(module, port);
}

}  // namespace modsim
