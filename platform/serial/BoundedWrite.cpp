#include "platform/serial/BoundedWrite.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <mutex>
#include <sys/syscall.h>
#include <unistd.h>

namespace qm::serial {
namespace {

// The alarm's signal only interrupts the write: its handler does nothing, and it is
// installed without SA_RESTART so the write returns.
int AlarmSignal() { return SIGRTMIN + 3; }

void OnAlarm(int) {}

bool InstallHandlerOnce() {
  static std::once_flag once;
  static bool installed = false;
  std::call_once(once, [] {
    struct sigaction action {};
    action.sa_handler = OnAlarm;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    installed = ::sigaction(AlarmSignal(), &action, nullptr) == 0;
  });
  return installed;
}

// Once the time is up the alarm rings again at this interval, so a write that began just
// after a ring is still ended.
constexpr long kRepeatNs = 10 * 1000 * 1000;

}  // namespace

BoundedWrite::BoundedWrite() {
  if (!InstallHandlerOnce()) return;
  sigevent event{};
  event.sigev_notify = SIGEV_THREAD_ID;
  event.sigev_signo = AlarmSignal();
  event._sigev_un._tid = static_cast<pid_t>(::syscall(SYS_gettid));
  m_ready = ::timer_create(CLOCK_MONOTONIC, &event, &m_timer) == 0;
}

BoundedWrite::~BoundedWrite() {
  if (m_ready) ::timer_delete(m_timer);
}

bool BoundedWrite::Arm(std::int64_t realMs) {
  itimerspec ring{};
  if (realMs > 0) {
    ring.it_value.tv_sec = static_cast<time_t>(realMs / 1000);
    ring.it_value.tv_nsec = static_cast<long>(realMs % 1000) * 1000000L;
    ring.it_interval.tv_nsec = kRepeatNs;
  }
  return ::timer_settime(m_timer, 0, &ring, nullptr) == 0;
}

long BoundedWrite::Write(int fd, const char* data, std::size_t size, std::int64_t realMs) {
  if (fd != m_fd) {
    m_fd = fd;
    m_flags = ::fcntl(fd, F_GETFL);
  }
  if (!m_ready || m_flags < 0 || realMs <= 0 || !Arm(realMs)) {
    errno = EAGAIN;
    return -1;
  }
  using Clock = std::chrono::steady_clock;
  const Clock::time_point end = Clock::now() + std::chrono::milliseconds(realMs);
  ::fcntl(fd, F_SETFL, m_flags & ~O_NONBLOCK);
  std::size_t done = 0;
  int error = 0;
  while (done < size) {
    // A blocking write returns early only when a signal came (the alarm or another).
    const ssize_t n = ::write(fd, data + done, size - done);
    if (n > 0) done += static_cast<std::size_t>(n);
    else if (n < 0 && errno != EINTR) {
      error = errno;
      break;
    } else if (n == 0) {
      error = EIO;
      break;
    }
    if (done < size && Clock::now() >= end) break;
  }
  Arm(0);
  ::fcntl(fd, F_SETFL, m_flags);
  if (done == 0 && error != 0) {
    errno = error;
    return -1;
  }
  return static_cast<long>(done);
}

}  // namespace qm::serial
