#include "engine/FotaTransfer.h"

#include "device/ComThreadProcess.h"
#include "device/Reporter.h"
#include "engine/FotaTexts.h"
#include "platform/core/Clock.h"

namespace {

constexpr DWORD kReplyLimitMs = 15000;
constexpr DWORD kMd5ReplyLimitMs = 60000;

// The exchanges of one packet; the send operations free each buffer they are given.
bool SendPacket(ComThread_Process* link, const Reporter& report, FotaVariant variant, FotaPacket& p, int index) {
  CSerialPort* port = &link->m_Port;
  if (variant == FotaVariant::V575) {
    delete[] p.endMark.data;  // the "575" packets have no end mark
    int r = index == 0 ? link->SendExpectPrompt(port, kReplyLimitMs, p.command.data, p.command.length, ">")
                       : link->SendExpectLine(port, p.command.data, p.command.length);
    if (r != 1) {
      delete[] p.data.data;
      report.Say(fota_text::PacketCommandRefused575);
      return false;
    }
    if (link->SendPackage(port, p.data.data, p.data.length, index) != 1) {
      report.Say(fota_text::PacketDataRefused575);
      return false;
    }
    return true;
  }
  if (link->SendExpect(port, kReplyLimitMs, p.command.data, p.command.length, ">") != 1) {
    delete[] p.data.data;
    delete[] p.endMark.data;
    report.Say(fota_text::PacketCommandRefused);
    return false;
  }
  if (link->SendExpect(port, kReplyLimitMs, p.data.data, p.data.length, nullptr) != 1) {
    delete[] p.endMark.data;
    report.Say(fota_text::PacketDataRefused);
    return false;
  }
  if (link->SendExpect(port, kReplyLimitMs, p.endMark.data, p.endMark.length, "OK") != 1) {
    report.Say(fota_text::EndMarkRefused);
    return false;
  }
  return true;
}

}  // namespace

FotaLog FotaBuilderLog(const Reporter& report) { return report.Console() ? FotaLog::Console : FotaLog::Gui; }

bool SendFotaPackage(ComThread_Process* link, const Reporter& report, std::FILE* file, const FotaFileFacts& facts,
                     int* lastProgress) {
  CSerialPort* port = &link->m_Port;
  // The settings are read afresh for every command.
  FotaBuffer announce;
  if (Get_AT_total_len_checksum(CurrentFotaConfig(), FotaBuilderLog(report), facts.checksum, facts.size, &announce) < 0 ||
      link->SendExpect(port, kReplyLimitMs, announce.data, announce.length, "OK") != 1) {
    report.Say(fota_text::AnnounceRefused);
    return false;
  }
  report.Say(fota_text::Announced);

  const int packetCount = FotaPacketCount(facts.size, CurrentFotaConfig().variant);
  std::int32_t sent = 0;
  int index = 0;
  while (sent < facts.size) {
    FotaConfig cfg = CurrentFotaConfig();
    std::int32_t packetSize = FotaPacketBytes(cfg.variant);
    FotaPacket packet;
    if (Get_AT_send_one_packege(cfg, FotaBuilderLog(report), file, facts.size, index, &sent, &packetSize, &packet) == -1)
      return false;
    if (!SendPacket(link, report, cfg.variant, packet, index)) return false;
    ++index;
    *lastProgress = index * 80 / packetCount;
    report.Progress(*lastProgress);
    report.Say(fota_text::PacketSent, *lastProgress, index, packetCount);
    if (cfg.variant == FotaVariant::V575) Sleep(FOTA_PAUSE_575_PACKET_MS);
  }
  Sleep(FOTA_PAUSE_AFTER_PACKETS_MS);

  report.Say(fota_text::Md5Checking);
  FotaConfig cfg = CurrentFotaConfig();
  FotaBuffer check;
  if (Get_AT_MD5SUM(cfg, FotaBuilderLog(report), facts.md5, &check) < 0) {
    report.Say(fota_text::Md5Refused);
    return false;
  }
  int result = cfg.variant == FotaVariant::V575
                   ? link->SendExpectPrompt(port, kMd5ReplyLimitMs, check.data, check.length, "OK")
                   : link->SendExpect(port, kMd5ReplyLimitMs, check.data, check.length, "OK");
  if (result != 1) {
    report.Say(fota_text::Md5Refused);
    return false;
  }
  report.Progress(++*lastProgress);
  return true;
}
