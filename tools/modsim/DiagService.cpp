// The Diagnostics port. A Qualcomm module speaks DIAG in HDLC frames there: version
// request, NV read and write of 128-byte items, and the subsystem command that switches
// it into download mode. A MediaTek module takes its flash tool's download there
// (MediaTekDownload below).
#include "platform/diag/DiagFrames.h"
#include "tools/modsim/DownloadHelpers.h"
#include "tools/modsim/FlashStore.h"
#include "tools/modsim/HdlcFrames.h"

#include <cstdlib>
#include <cstring>

namespace modsim {

std::unique_ptr<SimService> MakeMediaTekDownload(SimModule& module, SimPort& port);

namespace {

namespace diag = qm::diag;

std::string AsText(const diag::Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

class DiagService : public SimService {
public:
  DiagService(SimModule& module, SimPort& port) : m_module(module), m_port(port) {
    flash::EnsureFactoryState(module);
  }

  void OnBytes(const char* data, std::size_t size) override {
    // Frames are taken apart by the module's own code, not the tool's.
    for (const hdlc::Received& frame : m_line.Take(reinterpret_cast<const std::uint8_t*>(data), size)) {
      if (!frame.intact) {
        m_module.Journal("diag: frame with a bad CRC dropped");
        continue;
      }
      Handle(frame.packet);
    }
  }

private:
  void Handle(const diag::Bytes& packet) {
    if (packet == diag::BuildVersionRequest()) return Send(VersionReply());
    if (packet == diag::DownloadSwitchPacket()) return SwitchToDownload();
    if (!packet.empty() && (packet[0] == diag::CMD_NV_READ || packet[0] == diag::CMD_NV_WRITE)) {
      auto nv = diag::ParseNvPacket(packet);
      if (!nv) return Refuse(diag::CMD_BAD_LENGTH, packet);
      return nv->command == diag::CMD_NV_READ ? NvRead(*nv) : NvWrite(*nv);
    }
    Refuse(diag::CMD_BAD_COMMAND, packet);
  }

  diag::Bytes VersionReply() const {
    // Compile date and time, release date and time, version folder (8), then the
    // station class, revisions and model numbers.
    std::string text = "Dec 14 202612:00:00Dec 14 202612:00:00";
    std::string folder = m_module.Model().substr(0, 8);
    folder.resize(8, ' ');
    const std::uint8_t tail[] = {0x01, 0x06, 0x30, 0x01, 0x00, 0x01, 0x01, 0x00};
    diag::Bytes reply(1 + text.size() + folder.size() + sizeof tail);
    reply[0] = diag::CMD_VERSION;
    auto next = std::copy(text.begin(), text.end(), reply.begin() + 1);
    next = std::copy(folder.begin(), folder.end(), next);
    std::copy(std::begin(tail), std::end(tail), next);
    return reply;
  }

  // The module goes down at once, without an answer.
  void SwitchToDownload() {
    if (m_module.HasFault("no-qdloader")) {
      m_module.Journal("diag: download switch ignored (no-qdloader)");
      return;
    }
    m_module.Journal("reboot to download mode (diag)");
    m_module.Reboot(Mode::Download);
  }

  void NvRead(const diag::NvPacket& request) {
    std::string failId;
    std::uint16_t status = diag::NV_DONE;
    std::string data(diag::NV_ITEM_BYTES, '\0');
    if (m_module.HasFault("nv-read-fail", &failId) && failId == std::to_string(request.itemId)) {
      status = diag::NV_FAIL;
    } else if (m_module.HasFault("nv-read-no-item", &failId) && failId == std::to_string(request.itemId)) {
      status = diag::NV_BAD_PARAM;
    } else if (auto item = flash::ReadNvItem(m_module, request.itemId)) {
      data = *item;
      data.resize(diag::NV_ITEM_BYTES, '\0');
    } else {
      status = diag::NV_NOT_ACTIVE;
    }
    m_module.Journal("diag: nv read " + std::to_string(request.itemId) + " status " + std::to_string(status));
    Send(diag::BuildNvPacket(diag::CMD_NV_READ, request.itemId, reinterpret_cast<const std::uint8_t*>(data.data()),
                             data.size(), status));
  }

  void NvWrite(const diag::NvPacket& request) {
    std::string slowMs;
    if (m_module.HasFault("nv-write-slow", &slowMs)) m_module.SleepMs(static_cast<unsigned>(std::atoi(slowMs.c_str())));
    std::string failId;
    const bool refused = m_module.HasFault("nv-write-fail", &failId) && failId == std::to_string(request.itemId);
    const bool stored = !refused && flash::WriteNvItem(m_module, request.itemId, AsText(request.data));
    const std::uint16_t status = stored ? diag::NV_DONE : diag::NV_FAIL;
    m_module.Journal("diag: nv write " + std::to_string(request.itemId) + " status " + std::to_string(status));
    Send(diag::BuildNvPacket(diag::CMD_NV_WRITE, request.itemId, request.data.data(), request.data.size(), status));
  }

  void Refuse(std::uint8_t code, const diag::Bytes& packet) {
    m_module.Journal("diag: refused packet of " + std::to_string(packet.size()) + " bytes");
    // Sized first: GCC 12 sees an insert into a one-byte vector as out of bounds (-Warray-bounds).
    const std::size_t echoed = std::min<std::size_t>(packet.size(), 16);
    diag::Bytes reply(1 + echoed);
    reply[0] = code;
    std::copy(packet.begin(), packet.begin() + echoed, reply.begin() + 1);
    Send(reply);
  }

  void Send(const diag::Bytes& packet) { m_port.Write(AsText(hdlc::Wrap(packet))); }

  SimModule& m_module;
  SimPort& m_port;
  hdlc::Unwrapper m_line;
};

MODSIM_SERVICE("Diagnostics", [](SimModule& m, SimPort& p) -> std::unique_ptr<SimService> {
  if (m.Family() == "mediatek") return MakeMediaTekDownload(m, p);
  return std::make_unique<DiagService>(m, p);
});

}  // namespace
}  // namespace modsim
