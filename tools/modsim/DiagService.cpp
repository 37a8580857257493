// The Diagnostics port. A Qualcomm module speaks DIAG in HDLC frames there: version
// request, NV read and write of 128-byte items, and the subsystem command that switches
// it into download mode. A MediaTek module takes its flash tool's download there
// (MediaTekDownload below).
#include "tools/modsim/DiagPackets.h"
#include "tools/modsim/DownloadHelpers.h"
#include "tools/modsim/FlashStore.h"
#include "tools/modsim/HdlcFrames.h"

#include <cstdlib>

namespace modsim {

// Declared here so the registration at the end can hand MediaTek modules to it.
std::unique_ptr<SimService> MakeMediaTekDownload(SimModule& module, SimPort& port);

namespace {

using diagpkt::Bytes;
using diagpkt::Kind;

std::string AsText(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

class DiagService : public SimService {
public:
  // Lays down the factory partitions and NV items before any packet arrives, so a read of a
  // factory NV item finds it.
  DiagService(SimModule& module, SimPort& port) : m_module(module), m_port(port) {
    flash::EnsureFactoryState(module);
  }

  void OnBytes(const char* data, std::size_t size) override {
    // Frames are taken apart by the module's own code, not the tool's.
    for (const hdlc::Received& frame : m_line.Take(reinterpret_cast<const std::uint8_t*>(data), size)) {
      // A frame whose CRC fails is journaled and skipped with no reply at all, so the host sees
      // silence rather than a refusal.
      if (!frame.intact) {
        m_module.Journal("diag: frame with a bad CRC dropped");
        continue;
      }
      Handle(frame.packet);
    }
  }

private:
  // Every packet gets exactly one reply, except a download switch, which reboots without one.
  // BadLength and Unknown both answer with their code followed by the start of the packet.
  void Handle(const Bytes& packet) {
    const diagpkt::Request request = diagpkt::ReadRequest(packet);
    switch (request.kind) {
      case Kind::Version: return Send(diagpkt::VersionReply(m_module.Model()));
      case Kind::DownloadSwitch: return SwitchToDownload();
      case Kind::NvRead: return NvRead(request);
      case Kind::NvWrite: return NvWrite(request);
      case Kind::BadLength: return Refuse(diagpkt::CODE_BAD_LENGTH, packet);
      // Breaks out so that the refusal after the switch answers it.
      case Kind::Unknown: break;
    }
    Refuse(diagpkt::CODE_BAD_COMMAND, packet);
  }

  // The module goes down at once, without an answer.
  void SwitchToDownload() {
    // With this fault nothing happens: no reboot and no reply.
    if (m_module.HasFault("no-qdloader")) {
      m_module.Journal("diag: download switch ignored (no-qdloader)");
      return;
    }
    m_module.Journal("reboot to download mode (diag)");
    m_module.Reboot(Mode::Download);
  }

  void NvRead(const diagpkt::Request& request) {
    std::string failId;
    std::uint16_t status = diagpkt::STATUS_DONE;
    std::string data;
    // These faults carry an item id and apply only when it equals the request's id in decimal, so
    // nv-read-fail:453 fails item 453 alone. They are tried before the store, so a fault overrides
    // a stored item.
    if (m_module.HasFault("nv-read-fail", &failId) && failId == std::to_string(request.itemId)) {
      status = diagpkt::STATUS_FAIL;
    } else if (m_module.HasFault("nv-read-no-item", &failId) && failId == std::to_string(request.itemId)) {
      status = diagpkt::STATUS_BAD_PARAM;
    } else if (auto item = flash::ReadNvItem(m_module, request.itemId)) {
      data = *item;
    } else {
      status = diagpkt::STATUS_NOT_ACTIVE;
    }
    m_module.Journal("diag: nv read " + std::to_string(request.itemId) + " status " + std::to_string(status));
    Send(diagpkt::NvReply(diagpkt::CODE_NV_READ, request.itemId, data, status));
  }

  void NvWrite(const diagpkt::Request& request) {
    std::string slowMs;
    // Delays the answer by the fault's argument in milliseconds. An argument that is not a number
    // gives atoi 0, so no delay.
    if (m_module.HasFault("nv-write-slow", &slowMs)) m_module.SleepMs(static_cast<unsigned>(std::atoi(slowMs.c_str())));
    std::string failId;
    const bool refused = m_module.HasFault("nv-write-fail", &failId) && failId == std::to_string(request.itemId);
    // A refused write never reaches the store, and a store that fails to write reports the same
    // STATUS_FAIL.
    const bool stored = !refused && flash::WriteNvItem(m_module, request.itemId, request.data);
    const std::uint16_t status = stored ? diagpkt::STATUS_DONE : diagpkt::STATUS_FAIL;
    m_module.Journal("diag: nv write " + std::to_string(request.itemId) + " status " + std::to_string(status));
    // The reply echoes the data the host sent, whether or not it was stored.
    Send(diagpkt::NvReply(diagpkt::CODE_NV_WRITE, request.itemId, request.data, status));
  }

  void Refuse(std::uint8_t code, const Bytes& packet) {
    m_module.Journal("diag: refused packet of " + std::to_string(packet.size()) + " bytes");
    Send(diagpkt::Refusal(code, packet));
  }

  // Each reply is wrapped in an HDLC frame and written to the port as a string of bytes.
  void Send(const Bytes& packet) { m_port.Write(AsText(hdlc::Wrap(packet))); }

  SimModule& m_module;
  SimPort& m_port;
  hdlc::Unwrapper m_line;
};

// The module's family decides, per port instance, between the MediaTek download and DIAG.
MODSIM_SERVICE("Diagnostics", [](SimModule& m, SimPort& p) -> std::unique_ptr<SimService> {
  if (m.Family() == "mediatek") return MakeMediaTekDownload(m, p);
  return std::make_unique<DiagService>(m, p);
});

}  // namespace
}  // namespace modsim
