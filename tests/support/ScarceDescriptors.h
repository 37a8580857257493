// Leaves the test process only a few free file descriptors, as when a process has run
// out of them: creating a pipe (two descriptors) then fails for real. Everything is
// given back when the object goes.
#pragma once
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace qmtest {

class ScarceDescriptors {
public:
  // `spare` descriptors stay free below a lowered limit.
  explicit ScarceDescriptors(int spare) {
    if (getrlimit(RLIMIT_NOFILE, &m_saved) != 0) return;
    const int lowestFree = open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (lowestFree < 0) return;
    close(lowestFree);
    rlimit lowered = m_saved;
    lowered.rlim_cur = static_cast<rlim_t>(lowestFree + 16);
    if (setrlimit(RLIMIT_NOFILE, &lowered) != 0) return;
    m_lowered = true;
    for (int fd; (fd = open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) m_held.push_back(fd);
    for (int i = 0; i < spare && !m_held.empty(); ++i) {
      close(m_held.back());
      m_held.pop_back();
    }
  }
  ~ScarceDescriptors() {
    for (int fd : m_held) close(fd);
    if (m_lowered) setrlimit(RLIMIT_NOFILE, &m_saved);
  }
  ScarceDescriptors(const ScarceDescriptors&) = delete;
  ScarceDescriptors& operator=(const ScarceDescriptors&) = delete;

  // False when the limit could not be lowered (the test cannot show what it wants).
  bool Ready() const { return m_lowered && !m_held.empty(); }

private:
  rlimit m_saved{};
  bool m_lowered = false;
  std::vector<int> m_held;
};

}  // namespace qmtest
