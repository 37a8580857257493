// A blocking write to a device, bounded in time: the kernel copies a bulk transfer in as
// fast as the device drains it, without a wake-up of ours per chunk, and an alarm on the
// writing thread ends the write when the device stops taking bytes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <ctime>

namespace qm::serial {

class BoundedWrite {
public:
  // For the calling thread; Write must be called on it.
  BoundedWrite();
  ~BoundedWrite();
  BoundedWrite(const BoundedWrite&) = delete;
  BoundedWrite& operator=(const BoundedWrite&) = delete;

  // False when the alarm could not be set up: the caller writes without blocking.
  bool Ready() const { return m_ready; }
  // Writes to the non-blocking descriptor `fd`, blocking up to `realMs` for the device to
  // take the bytes. The count it took (less than `size` when the time ran out or the
  // device failed); -1 with errno set when it took none and failed.
  long Write(int fd, const char* data, std::size_t size, std::int64_t realMs);

private:
  bool Arm(std::int64_t realMs);
  timer_t m_timer{};
  bool m_ready = false;
  int m_fd = -1;     // the descriptor last written, and its status flags
  int m_flags = -1;
};

}  // namespace qm::serial
