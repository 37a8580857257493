#include "tools/modsim/PackageStore.h"

#include <utility>

namespace modsim {

PackageStore::PackageStore(std::string partPath)
    : m_partPath(std::move(partPath)), m_md5(EVP_MD_CTX_new()), m_packetMd5(EVP_MD_CTX_new()) {
  EVP_DigestInit_ex(m_md5, EVP_md5(), nullptr);
}

PackageStore::~PackageStore() {
  if (m_file) std::fclose(m_file);
  EVP_MD_CTX_free(m_md5);
  EVP_MD_CTX_free(m_packetMd5);
}

void PackageStore::Restart() {
  if (m_file) std::fclose(m_file);
  m_file = std::fopen(m_partPath.c_str(), "wb");
  EVP_DigestInit_ex(m_md5, EVP_md5(), nullptr);
  m_digest = {};
}

void PackageStore::BeginPacket() {
  EVP_MD_CTX_copy_ex(m_packetMd5, m_md5);
  m_packet = {};
}

void PackageStore::Absorb(std::string_view bytes) {
  EVP_DigestUpdate(m_packetMd5, bytes.data(), bytes.size());
  std::uint64_t sum = 0;
  for (unsigned char b : bytes) sum += b;
  m_packet.byteSum += sum;
  m_packet.size += bytes.size();
}

void PackageStore::Accept(const std::string& packet) {
  if (m_file) std::fwrite(packet.data(), 1, packet.size(), m_file);
  std::swap(m_md5, m_packetMd5);
  m_digest.size += m_packet.size;
  m_digest.byteSum += m_packet.byteSum;
  m_packet = {};
}

PackageDigest PackageStore::Digest() const {
  EVP_MD_CTX* copy = EVP_MD_CTX_new();
  EVP_MD_CTX_copy_ex(copy, m_md5);  // the running digest goes on
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_DigestFinal_ex(copy, digest, &length);
  EVP_MD_CTX_free(copy);
  PackageDigest result = m_digest;
  char two[3];
  for (unsigned int i = 0; i < length; ++i) {
    std::snprintf(two, sizeof two, "%02x", digest[i]);
    result.md5 += two;
  }
  return result;
}

void PackageStore::Keep(const std::string& path) {
  if (!m_file) return;
  std::fclose(m_file);
  m_file = nullptr;
  // The package kept before goes first: renamed over, the file system would write the
  // new one out before the rename returns, and the module's answer would wait for it.
  std::remove(path.c_str());
  std::rename(m_partPath.c_str(), path.c_str());
}

}  // namespace modsim
