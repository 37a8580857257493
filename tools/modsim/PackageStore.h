// The module's store for a FOTA package: every accepted packet is appended to a file
// and digested (size, byte sum, MD5 by OpenSSL) on a thread of its own, so the link
// never waits for it; what asks for the digest or the file waits for what is queued.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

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
  // Takes the packet over and hands back an empty buffer with room (one the store is done
  // with), so the packets share a few buffers instead of fresh memory each.
  std::string Add(std::string packet);
  // Waits until every packet added is stored and digested.
  PackageDigest Digest();
  // The package as it stands is kept under `path`.
  void Keep(const std::string& path);

private:
  void Run();
  // Waits until the thread has stored every packet; it then leaves the package alone.
  void WaitIdle(std::unique_lock<std::mutex>& lock);
  void Store(const std::string& packet);

  const std::string m_partPath;
  std::mutex m_lock;
  std::condition_variable m_change;
  std::deque<std::string> m_queue;
  std::vector<std::string> m_spare;  // buffers the thread is done with
  bool m_busy = false;               // the thread works on a packet taken from the queue
  bool m_stop = false;
  // The package so far: the thread's while it is busy, the caller's while it is idle.
  std::FILE* m_file = nullptr;
  EVP_MD_CTX* m_md5;
  PackageDigest m_digest;
  std::thread m_thread;
};

}  // namespace modsim
