// The module's side of the FOTA transfer, apart from the AT plumbing: it parses the
// commands, checks every packet against its announced length, sum or CRC and index,
// un-stuffs the default variant, and checks the whole package against the announced
// size, checksum and MD5 before it accepts it. An empty package and an MD5 check
// without 32 hex digits are refused, as a module refuses them. The sums are the
// module's own (and zlib's CRC-32); the package's size and MD5 come from its store.
#pragma once
#include "tools/modsim/PackageStore.h"

#include <cstdint>
#include <string>

namespace modsim {

struct FotaNames {
  bool variant575 = false;
  std::string announce, packet, md5Check, delta;  // upper-cased command names
};

class FotaReceiver {
public:
  explicit FotaReceiver(FotaNames names) : m_names(std::move(names)) {}

  enum class Kind { None, Announce, Packet, Md5Check, Delta };
  // Which FOTA command a line is (None: not ours).
  Kind Classify(const std::string& line) const;

  // Each returns "" when accepted, else the reason for refusing it.
  std::string Announce(const std::string& line);
  // A packet command; on success *dataBytes is the number of data bytes that follow
  // (the default variant's end mark not counted).
  std::string PacketCommand(const std::string& line, std::size_t* dataBytes);
  // More of the packet's data as it arrives (stuffed in the default variant, without the
  // end mark), in pieces of any size.
  void PacketData(const char* data, std::size_t size);
  // The packet's data is complete; `endMark` is the byte that closed it in the default
  // variant. Accepted, Packet() holds the packet's bytes.
  std::string PacketEnd(int endMark);
  const std::string& Packet() const { return m_packet; }
  // `digest`: what the module's store holds of the packets accepted.
  std::string Md5Check(const std::string& line, const PackageDigest& digest, bool badMd5Fault);
  std::string Delta(const std::string& line) const;

  // A transfer the host leaves halfway is dropped, as a module drops it, after this
  // long (clock ms) without a command or a byte of it: beyond the host's longest wait.
  // Every command and piece of data of the transfer counts as heard.
  static constexpr std::uint32_t kSilenceDropMs = 120000;
  // Drops a transfer in progress when it has been silent for kSilenceDropMs; true then.
  bool DropIfSilent();

  bool Accepted() const { return m_accepted; }
  // Every announced byte has come in accepted packets.
  bool Complete() const { return m_announced && m_receivedBytes == m_size; }
  std::int64_t ReceivedBytes() const { return m_receivedBytes; }
  bool Variant575() const { return m_names.variant575; }
  std::uint32_t PacketLimit() const { return m_names.variant575 ? 0x7FC00u : 0xFC00u; }

private:
  void Reset();
  void Heard();  // a command or data of the transfer came in now (on the program's clock)

  FotaNames m_names;
  bool m_announced = false;
  std::int64_t m_size = 0;
  std::uint64_t m_checksum = 0;
  std::int64_t m_receivedBytes = 0;
  std::uint64_t m_byteSum = 0;  // of the accepted packets (default variant)
  int m_nextIndex = 0;
  // The packet command being served.
  std::int64_t m_packetLength = 0;
  std::uint32_t m_packetCheck = 0;
  // Its data so far: the bytes, their byte sum or running CRC, a 0x1A whose twin is still
  // to come, and whether a 0x1A came without its twin.
  std::string m_packet;
  std::uint64_t m_packetSum = 0;
  std::uint32_t m_packetCrc = 0;
  bool m_pendingCtrlZ = false;
  bool m_loneCtrlZ = false;
  bool m_accepted = false;
  std::uint32_t m_lastHeard = 0;  // GetTickCount of the last Heard
};

}  // namespace modsim
