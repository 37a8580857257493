/*
 * Keeps a FOTA package as a file on disk and reports its size and MD5. Accept appends each packet
 * to the part file and counts only the bytes the write reported. DigestAhead reads those bytes
 * back through the descriptor, starting at the offset reached so far, and feeds them to a running
 * MD5. Digest hashes whatever is left and finishes a copy of the running hash, so packets can
 * still follow. Restart truncates the file and resets everything; Keep closes it and renames it
 * into place.
 */
#include "tools/modsim/PackageStore.h"

#include <unistd.h>

#include <algorithm>
#include <utility>

namespace modsim {

PackageStore::PackageStore(std::string partPath) : m_partPath(std::move(partPath)), m_md5(EVP_MD_CTX_new()) {
  EVP_DigestInit_ex(m_md5, EVP_md5(), nullptr);
}

PackageStore::~PackageStore() {
  DropReplaced();
  if (m_file) std::fclose(m_file);
  EVP_MD_CTX_free(m_md5);
}

void PackageStore::Restart() {
  if (m_file) std::fclose(m_file);
  m_file = std::fopen(m_partPath.c_str(), "w+b");
  // The next Digest hashes the empty file. If fopen failed, m_file stays null and Accept adds
  // nothing.
  m_digest = {};
  EVP_DigestInit_ex(m_md5, EVP_md5(), nullptr);
  m_md5Bytes = 0;
  m_md5Due = true;
}

void PackageStore::Accept(const std::string& packet) {
  // Only what reached the file counts: a store that cannot write comes up short.
  if (m_file) m_digest.size += std::fwrite(packet.data(), 1, packet.size(), m_file);
  m_md5Due = true;
}

void PackageStore::DigestAhead(std::size_t bytes) {
  // The flush pushes stdio's buffered bytes to the descriptor; pread would not see them otherwise.
  if (!m_file || std::fflush(m_file) != 0) return;
  // The request is capped at the bytes not yet hashed: with size 3000 and m_md5Bytes 1000, a
  // request of 5000 takes 2000.
  bytes = std::min<std::uint64_t>(bytes, m_digest.size - m_md5Bytes);
  if (m_buffer.size() < (1u << 20)) m_buffer.resize(1u << 20);
  while (bytes > 0) {
    const ssize_t n = ::pread(::fileno(m_file), m_buffer.data(), std::min(bytes, m_buffer.size()),
                              static_cast<off_t>(m_md5Bytes));
    // On a short or failed read, m_md5Bytes stays behind the size, and Digest then leaves md5
    // empty.
    if (n <= 0) return;
    EVP_DigestUpdate(m_md5, m_buffer.data(), static_cast<std::size_t>(n));
    m_md5Bytes += static_cast<std::uint64_t>(n);
    bytes -= static_cast<std::size_t>(n);
  }
}

const PackageDigest& PackageStore::Digest() {
  if (!m_md5Due) return m_digest;
  DigestAhead(m_digest.size - m_md5Bytes);
  m_digest.md5.clear();
  if (m_md5Bytes == m_digest.size) {
    EVP_MD_CTX* copy = EVP_MD_CTX_new();
    EVP_MD_CTX_copy_ex(copy, m_md5);  // more packets may follow
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(copy, digest, &length);
    EVP_MD_CTX_free(copy);
    char two[3];
    // Each digest byte becomes two lower-case hex digits; MD5's 16 bytes give 32.
    for (unsigned int i = 0; i < length; ++i) {
      std::snprintf(two, sizeof two, "%02x", digest[i]);
      m_digest.md5 += two;
    }
  }
  m_md5Due = false;
  return m_digest;
}

void PackageStore::Keep(const std::string& path) {
  // With no open file (a second Keep, or a failed fopen in Restart), nothing is moved and
  // m_replaced is kept.
  if (!m_file) return;
  std::fclose(m_file);
  m_file = nullptr;
  // The package kept before is moved aside, not renamed over: renamed over, the file
  // system would write the new one out before the rename returns.
  m_replaced = path + ".old";
  // When no package is kept under `path` yet, this rename fails and DropReplaced's remove later
  // finds nothing.
  std::rename(path.c_str(), m_replaced.c_str());
  std::rename(m_partPath.c_str(), path.c_str());
}

void PackageStore::DropReplaced() {
  if (!m_replaced.empty()) std::remove(m_replaced.c_str());
  m_replaced.clear();
}

}  // namespace modsim
