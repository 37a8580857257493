// The module's store for a FOTA package: the accepted packets in a file, and the size,
// byte sum and MD5 (OpenSSL) of the package. The packet being received is digested as
// its bytes arrive, so that work overlaps the wait for the rest of the packet; it joins
// the package's digest only once accepted.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include <openssl/evp.h>

namespace modsim {

// What the module computed over the package as it arrived.
struct PackageDigest {
  std::uint64_t size = 0;
  std::uint64_t byteSum = 0;
  std::string md5;  // 32 lower-case hex digits
};

class PackageStore {
public:
  // Packets go to `partPath` until Keep renames it.
  explicit PackageStore(std::string partPath);
  ~PackageStore();
  PackageStore(const PackageStore&) = delete;
  PackageStore& operator=(const PackageStore&) = delete;

  // A new transfer: an empty file and a fresh digest.
  void Restart();
  // A packet begins; what was absorbed of a packet that was not accepted is dropped.
  void BeginPacket();
  // More bytes of the packet being received.
  void Absorb(std::string_view bytes);
  // The packet being received is accepted: `packet` (the bytes absorbed since
  // BeginPacket) joins the file and the digest.
  void Accept(const std::string& packet);
  // The digest of the packets accepted so far.
  PackageDigest Digest() const;
  // The package as it stands is kept under `path`.
  void Keep(const std::string& path);

private:
  const std::string m_partPath;
  std::FILE* m_file = nullptr;
  EVP_MD_CTX* m_md5;        // over the accepted packets
  EVP_MD_CTX* m_packetMd5;  // m_md5 continued over the packet being received
  PackageDigest m_digest;   // size and byte sum of the accepted packets
  PackageDigest m_packet;   // size and byte sum of the packet being received
};

}  // namespace modsim
