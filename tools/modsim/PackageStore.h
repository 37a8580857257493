// The module's store for a FOTA package: every accepted packet is appended to a file
// and digested (size, byte sum, MD5 by OpenSSL) once the module has answered it, while
// the host gets its next packet ready.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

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
  void Add(const std::string& packet);
  PackageDigest Digest() const;
  // The package as it stands is kept under `path`.
  void Keep(const std::string& path);

private:
  const std::string m_partPath;
  std::FILE* m_file = nullptr;
  EVP_MD_CTX* m_md5;
  PackageDigest m_digest;
};

}  // namespace modsim
