#include "engine/FotaTransfer.h"

#include "device/ComThreadProcess.h"
#include "device/Reporter.h"
#include "engine/FotaTexts.h"
#include "platform/core/Clock.h"

#include <cstring>
#include <memory>

namespace {

constexpr DWORD kReplyLimitMs = 15000;
constexpr DWORD kMd5ReplyLimitMs = 60000;

// A command as the send operations take it: a buffer of its own, which they free.
char* CommandForSend(const std::string& text) {
  auto buffer = std::make_unique<char[]>(text.size() + 1);
  std::memcpy(buffer.get(), text.c_str(), text.size() + 1);
  return buffer.release();
}

// Runs `work`, then pauses for what is left of `pauseMs`: the pause starts when the
// module has answered, and what the host has to do meanwhile costs the link nothing.
template <typename Work>
void PauseWith(DWORD pauseMs, Work work) {
  const qm::WaitDeadline pause(pauseMs);
  work();
  if (const DWORD rest = pause.RemainingMs(); rest > 0) Sleep(rest);
}

// The packets, on the thread that holds the port. One packet buffer serves them all:
// the next packet is read and built while the module checks the one before it, and the
// progress of a packet is told while the module answers the next command.
class PacketSender {
public:
  PacketSender(ComThread_Process* link, const Reporter& report, CSerialPort::DirectUse& direct, std::FILE* file,
               const FotaFileFacts& facts, int* lastProgress)
      : m_link(link), m_report(report), m_port(&link->m_Port), m_direct(direct), m_file(file), m_facts(facts),
        m_lastProgress(lastProgress), m_count(FotaPacketCount(facts.size, CurrentFotaConfig().variant)) {}

  bool SendAll() {
    bool more = m_sent < m_facts.size;
    if (more) Build(0);
    for (int index = 0; more; ++index) {
      if (m_built != FotaBuild::Built) {
        ReportProgress();
        ReportFotaPacket(m_report, m_built, m_packet, index);
        return false;
      }
      ReportFotaPacket(m_report, m_built, m_packet, index);
      more = m_sent < m_facts.size;
      const bool ok = m_variant == FotaVariant::V575 ? Send575(index, more) : SendDefault(index, more);
      if (!ok) {
        ReportProgress();
        return false;
      }
    }
    PauseWith(FOTA_PAUSE_AFTER_PACKETS_MS, [this] { ReportProgress(); });
    return true;
  }

private:
  void Build(int index) {
    const FotaConfig cfg = CurrentFotaConfig();  // the settings are read afresh for every packet
    std::int32_t packetSize = FotaPacketBytes(cfg.variant);
    m_variant = cfg.variant;
    m_built = BuildFotaPacket(cfg, m_file, m_facts.size, index, &m_sent, &packetSize, &m_packet);
  }

  // Data and end mark in one write, all of it in the device before the next packet is
  // built (a module that stops reading shows in the reply's window).
  bool WriteData() { return m_link->SendData(m_direct, m_port, m_packet.data.data(), m_packet.wireLength, kReplyLimitMs); }

  bool SendDefault(int index, bool more) {
    m_link->SendExpect(m_report, m_port, kReplyLimitMs, CommandForSend(m_packet.command),
                       static_cast<int>(m_packet.command.size()), nullptr);
    ReportProgress();
    if (m_link->SendExpect(m_report, m_port, kReplyLimitMs, nullptr, 0, ">") != 1) {
      m_report.Say(fota_text::PacketCommandRefused);
      return false;
    }
    if (!WriteData()) {
      m_report.Say(fota_text::PacketDataRefused);
      return false;
    }
    if (more) Build(index + 1);
    if (m_link->SendExpect(m_report, m_port, kReplyLimitMs, nullptr, 0, "OK") != 1) {
      m_report.Say(fota_text::EndMarkRefused);
      return false;
    }
    m_answered = index + 1;
    return true;
  }

  bool Send575(int index, bool more) {
    char* command = CommandForSend(m_packet.command);
    const int length = static_cast<int>(m_packet.command.size());
    const int r = index == 0 ? m_link->SendExpectPrompt(m_report, m_port, kReplyLimitMs, command, length, ">")
                             : m_link->SendExpectLine(m_report, m_port, command, length);
    if (r != 1) {
      m_report.Say(fota_text::PacketCommandRefused575);
      return false;
    }
    if (!WriteData() || m_link->SendPackage(m_report, m_port, nullptr, 0, index) != 1) {
      m_report.Say(fota_text::PacketDataRefused575);
      return false;
    }
    m_answered = index + 1;
    PauseWith(FOTA_PAUSE_575_PACKET_MS, [&] {
      ReportProgress();
      if (more) Build(index + 1);
    });
    return true;
  }

  // The progress of the packets answered so far, once.
  void ReportProgress() {
    if (m_answered == m_reported) return;
    m_reported = m_answered;
    *m_lastProgress = m_answered * 80 / m_count;
    m_report.Progress(*m_lastProgress);
    m_report.Say(fota_text::PacketSent, *m_lastProgress, m_answered, m_count);
  }

  ComThread_Process* m_link;
  const Reporter& m_report;
  CSerialPort* m_port;
  CSerialPort::DirectUse& m_direct;
  std::FILE* m_file;
  const FotaFileFacts& m_facts;
  int* m_lastProgress;
  const int m_count;
  std::int32_t m_sent = 0;
  FotaWirePacket m_packet;
  FotaBuild m_built = FotaBuild::Built;
  FotaVariant m_variant = FotaVariant::Default;
  int m_answered = 0;  // packets the module accepted
  int m_reported = 0;  // of which the progress was told
};

}  // namespace

bool SendFotaPackage(ComThread_Process* link, const Reporter& report, std::FILE* file, const FotaFileFacts& facts,
                     int* lastProgress) {
  CSerialPort* port = &link->m_Port;
  // The transfer reads and writes the port on this thread: no byte of it is handed
  // between threads.
  CSerialPort::DirectUse direct(*port);
  FotaBuffer announce;
  if (Get_AT_total_len_checksum(CurrentFotaConfig(), report, facts.checksum, facts.size, &announce) < 0 ||
      link->SendExpect(report, port, kReplyLimitMs, announce.Release(), announce.length, "OK") != 1) {
    report.Say(fota_text::AnnounceRefused);
    return false;
  }
  report.Say(fota_text::Announced);

  if (!PacketSender(link, report, direct, file, facts, lastProgress).SendAll()) return false;

  report.Say(fota_text::Md5Checking);
  FotaConfig cfg = CurrentFotaConfig();
  FotaBuffer check;
  if (Get_AT_MD5SUM(cfg, report, facts.md5, &check) < 0) {
    report.Say(fota_text::Md5Refused);
    return false;
  }
  int result = cfg.variant == FotaVariant::V575
                   ? link->SendExpectPrompt(report, port, kMd5ReplyLimitMs, check.Release(), check.length, "OK")
                   : link->SendExpect(report, port, kMd5ReplyLimitMs, check.Release(), check.length, "OK");
  if (result != 1) {
    report.Say(fota_text::Md5Refused);
    return false;
  }
  report.Progress(++*lastProgress);
  return true;
}
