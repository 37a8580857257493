// The module's store for a FOTA package: the accepted packets in a file, their size, and
// the package's MD5 (OpenSSL). The MD5 is worked out from the file, in steps between
// packets and the rest when it is asked for, never while a packet's data arrives; only
// accepted packets reach the file.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <openssl/evp.h>

namespace modsim {

// What the module holds of the package.
struct PackageDigest {
  std::uint64_t size = 0;
  std::string md5;  // 32 lower-case hex digits
};

class PackageStore {
public:
  // Packets go to `partPath` until Keep renames it.
  explicit PackageStore(std::string partPath);
  ~PackageStore();
  PackageStore(const PackageStore&) = delete;
  PackageStore& operator=(const PackageStore&) = delete;

  // A new transfer: an empty file.
  void Restart();
  // An accepted packet joins the package.
  void Accept(const std::string& packet);
  // Takes up to `bytes` more of the file into the MD5, so less is left for Digest.
  void DigestAhead(std::size_t bytes);
  // The size and MD5 of the packets accepted so far (what the file holds).
  const PackageDigest& Digest();
  // The package as it stands is kept under `path`; the one kept there before is only
  // set aside, for DropReplaced to remove once the module has answered (freeing a
  // large file takes milliseconds).
  void Keep(const std::string& path);
  void DropReplaced();

private:
  const std::string m_partPath;
  std::string m_replaced;  // the package Keep set aside
  std::FILE* m_file = nullptr;
  PackageDigest m_digest;
  EVP_MD_CTX* m_md5;                 // over the file's first m_md5Bytes
  std::uint64_t m_md5Bytes = 0;
  std::vector<unsigned char> m_buffer;
  bool m_md5Due = true;  // m_digest.md5 does not cover the file as it stands
};

}  // namespace modsim
