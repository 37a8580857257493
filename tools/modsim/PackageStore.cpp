#include "tools/modsim/PackageStore.h"

namespace modsim {

PackageStore::PackageStore(std::string partPath) : m_partPath(std::move(partPath)), m_md5(EVP_MD_CTX_new()) {
  EVP_DigestInit_ex(m_md5, EVP_md5(), nullptr);
  m_thread = std::thread(&PackageStore::Run, this);
}

PackageStore::~PackageStore() {
  {
    std::lock_guard<std::mutex> lock(m_lock);
    m_stop = true;
  }
  m_change.notify_all();
  m_thread.join();
  if (m_file) std::fclose(m_file);
  EVP_MD_CTX_free(m_md5);
}

void PackageStore::Restart() {
  std::unique_lock<std::mutex> lock(m_lock);
  m_queue.clear();
  WaitIdle(lock);
  if (m_file) std::fclose(m_file);
  m_file = std::fopen(m_partPath.c_str(), "wb");
  EVP_DigestInit_ex(m_md5, EVP_md5(), nullptr);
  m_digest = {};
}

std::string PackageStore::Add(std::string packet) {
  std::string spare;
  {
    std::lock_guard<std::mutex> lock(m_lock);
    m_queue.push_back(std::move(packet));
    if (!m_spare.empty()) {
      spare = std::move(m_spare.back());
      m_spare.pop_back();
    }
  }
  m_change.notify_all();
  spare.clear();
  return spare;
}

PackageDigest PackageStore::Digest() {
  std::unique_lock<std::mutex> lock(m_lock);
  WaitIdle(lock);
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
  std::unique_lock<std::mutex> lock(m_lock);
  WaitIdle(lock);
  if (!m_file) return;
  std::fclose(m_file);
  m_file = nullptr;
  // The package kept before goes first: renamed over, the file system would write the
  // new one out before the rename returns, and the module's answer would wait for it.
  std::remove(path.c_str());
  std::rename(m_partPath.c_str(), path.c_str());
}

void PackageStore::WaitIdle(std::unique_lock<std::mutex>& lock) {
  m_change.wait(lock, [this] { return m_queue.empty() && !m_busy; });
}

void PackageStore::Run() {
  std::unique_lock<std::mutex> lock(m_lock);
  for (;;) {
    m_change.wait(lock, [this] { return m_stop || !m_queue.empty(); });
    if (m_stop) return;
    std::string packet = std::move(m_queue.front());
    m_queue.pop_front();
    m_busy = true;
    lock.unlock();
    Store(packet);
    lock.lock();
    m_busy = false;
    // Two spares serve a link that waits for each answer; more would only hold memory.
    if (m_spare.size() < 2) m_spare.push_back(std::move(packet));
    m_change.notify_all();
  }
}

void PackageStore::Store(const std::string& packet) {
  if (m_file) std::fwrite(packet.data(), 1, packet.size(), m_file);
  EVP_DigestUpdate(m_md5, packet.data(), packet.size());
  std::uint64_t sum = 0;
  for (unsigned char b : packet) sum += b;
  m_digest.byteSum += sum;
  m_digest.size += packet.size();
}

}  // namespace modsim
