// The FOTA commands of the AT interpreter: announce, packets, MD5 check and delta start,
// with the names from the settings file. The transfer state belongs to the module, not
// to a port: a host may close and reopen the port between the MD5 check and the delta
// start. The accepted package is kept as DIR/state/fota-package.bin; the packets go
// there (as fota-package.part) as they are accepted.
#include "tools/modsim/FotaReceiver.h"
#include "tools/modsim/SimApi.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <memory>
#include <mutex>

namespace modsim {
namespace {

const char kOk[] = "\r\nOK\r\n";
const char kError[] = "\r\nERROR\r\n";
// What the module sends when it is ready for a packet's data.
const char kDataPrompt[] = "\r\n> ";
// How much of the package's MD5 is worked out after each accepted packet: about a quarter
// of a default-variant packet, well inside the time a host takes to prepare the next one.
constexpr std::size_t kMd5StepBytes = 16 * 1024;

std::string Upper(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::toupper(c); });
  return s;
}

FotaNames NamesFromSettings(const SimModule& module) {
  FotaNames names;
  names.variant575 = module.Setting("PROJECT_TYPE", "MODULE").find("575") != std::string::npos;
  names.announce = Upper(module.Setting("MARK_TYPE", "QXUDSET"));
  names.packet = Upper(module.Setting("MARK_TYPE", "QXUD"));
  names.md5Check = Upper(module.Setting("MARK_TYPE", "QXUDCHECK"));
  names.delta = Upper(module.Setting("MARK_TYPE", "QXDELTA"));
  return names;
}

// One transfer per module, whichever port carries it.
struct ModuleFota {
  std::mutex lock;
  std::unique_ptr<FotaReceiver> receiver;
  std::unique_ptr<PackageStore> store;
  int deltaRefusals = 0;
};

ModuleFota& Shared(SimModule& module) {
  static ModuleFota fota;
  std::lock_guard<std::mutex> guard(fota.lock);
  if (!fota.receiver) {
    fota.receiver = std::make_unique<FotaReceiver>(NamesFromSettings(module));
    fota.store = std::make_unique<PackageStore>(module.StateDir() + "fota-package.part");
  }
  return fota;
}

class FotaAtExtension : public AtExtension {
public:
  explicit FotaAtExtension(SimModule& module) : m_module(module), m_fota(Shared(module)) {}

  bool OnCommand(const std::string& line, AtSession& session) override {
    std::unique_lock<std::mutex> guard(m_fota.lock);
    FotaReceiver& rx = *m_fota.receiver;
    DropIfSilent();
    switch (rx.Classify(line)) {
      case FotaReceiver::Kind::None:
        return false;
      case FotaReceiver::Kind::Announce:
        m_fota.store->Restart();
        Answer(session, rx.Announce(line), "fota announce " + line);
        return true;
      case FotaReceiver::Kind::Packet:
        StartPacket(line, session);
        return true;
      case FotaReceiver::Kind::Md5Check: {
        std::string reason = rx.Md5Check(line, m_fota.store->Digest(), m_module.HasFault("fota-bad-md5"));
        if (reason.empty()) m_fota.store->Keep(m_module.StateDir() + "fota-package.bin");
        Answer(session, reason, "fota MD5 check accepted, " + std::to_string(rx.ReceivedBytes()) + " bytes");
        m_fota.store->DropReplaced();
        return true;
      }
      case FotaReceiver::Kind::Delta:
        Delta(line, session, guard);
        return true;
    }
    return false;
  }

private:
  // A transfer the host left halfway goes, as on a module (call with the lock held).
  bool DropIfSilent() {
    if (!m_fota.receiver->DropIfSilent()) return false;
    m_fota.store->Restart();
    m_module.Journal("fota transfer dropped after " + std::to_string(FotaReceiver::kSilenceDropMs / 1000) +
                     " s of silence");
    return true;
  }

  void Answer(AtSession& session, const std::string& reason, const std::string& okLine) {
    if (reason.empty()) {
      m_module.Journal(okLine);
      session.Reply(kOk);
    } else {
      m_module.Journal("fota refused: " + reason);
      session.Reply(kError);
    }
  }

  void StartPacket(const std::string& line, AtSession& session) {
    FotaReceiver& rx = *m_fota.receiver;
    std::size_t dataBytes = 0;
    std::string reason = rx.PacketCommand(line, &dataBytes);
    if (!reason.empty()) {
      Answer(session, reason, "");
      return;
    }
    session.Reply(kDataPrompt);
    // The data (and in the default variant the 0x1A end mark) arrive as raw bytes; each
    // piece is un-stuffed and summed as it comes, while the host sends the rest.
    const std::size_t total = dataBytes + (rx.Variant575() ? 0 : 1);
    std::size_t received = 0;
    int endMark = -1;
    AtSession* s = &session;
    // The command line ended at its CR; the LF that follows it is not data.
    bool awaitingLf = true;
    session.TakeRawBytes([this, s, awaitingLf, received, total, dataBytes, endMark, line](
                             const char* data, std::size_t size, bool* done) mutable {
      std::size_t skipped = 0;
      if (awaitingLf && size > 0) {
        awaitingLf = false;
        if (data[0] == '\n') {
          ++data;
          --size;
          skipped = 1;
        }
      }
      const std::size_t take = std::min(size, total - received);
      const std::size_t dataPart = std::min(take, dataBytes - std::min(received, dataBytes));
      {
        std::lock_guard<std::mutex> guard(m_fota.lock);
        // Bytes after a long silence belong to a new exchange: they are commands again.
        if (DropIfSilent()) {
          *done = true;
          return skipped;
        }
        m_fota.receiver->PacketData(data, dataPart);
      }
      if (take > dataPart) endMark = static_cast<unsigned char>(data[dataPart]);
      received += take;
      if (received == total) {
        FinishPacket(*s, endMark, line);
        *done = true;
      }
      return skipped + take;
    });
  }

  void FinishPacket(AtSession& session, int endMark, const std::string& line) {
    std::lock_guard<std::mutex> guard(m_fota.lock);
    FotaReceiver& rx = *m_fota.receiver;
    const std::string reason = rx.PacketEnd(endMark);
    if (!reason.empty()) return Answer(session, reason, "");
    session.Reply(kOk);  // first: the host's next packet waits for it alone
    m_module.Journal("fota packet " + line);
    // Written out while the host prepares its next packet, and a little of the package's
    // MD5 worked out, no more than fits in that time. The rest is done after the last
    // packet, while the host waits before it asks for the check.
    m_fota.store->Accept(rx.Packet());
    if (rx.Complete()) {
      m_fota.store->Digest();
    } else {
      m_fota.store->DigestAhead(kMd5StepBytes);
    }
  }

  void Delta(const std::string& line, AtSession& session, std::unique_lock<std::mutex>& guard) {
    std::string reason = m_fota.receiver->Delta(line);
    std::string arg;
    if (reason.empty() && m_module.HasFault("fota-refuse-delta", &arg) &&
        m_fota.deltaRefusals < std::atoi(arg.c_str())) {
      ++m_fota.deltaRefusals;
      reason = "delta start refused " + std::to_string(m_fota.deltaRefusals) + " of " + arg +
               " (fault fota-refuse-delta)";
    }
    if (!reason.empty()) {
      Answer(session, reason, "");
      return;
    }
    std::string version = m_module.NewVersion();
    m_module.Journal("fota delta start accepted, rebooting to version " + version);
    session.Reply(kOk);
    guard.unlock();
    m_module.SetVersion(version);
    m_module.RebootApplyingDelta();
  }

  SimModule& m_module;
  ModuleFota& m_fota;
};

}  // namespace

MODSIM_AT_EXTENSION([](SimModule& m) { return std::make_unique<FotaAtExtension>(m); });

}  // namespace modsim
