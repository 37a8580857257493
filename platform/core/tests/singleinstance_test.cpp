#include "platform/core/SingleInstance.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

TEST(SingleInstance, SecondHolderIsRefusedWhileTheFirstLives) {
  char pattern[] = "/tmp/qm_lock_XXXXXX";
  ASSERT_TRUE(mkdtemp(pattern));
  setenv("XDG_RUNTIME_DIR", pattern, 1);
  const std::string name = "Quenmark_Instance";

  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The child takes the lock first, reports, and keeps it until killed.
    char held = qm::AcquireInstanceLock(name) ? 'y' : 'n';
    if (write(ready[1], &held, 1) != 1) _exit(2);
    while (true) pause();
  }
  char held = 0;
  ASSERT_EQ(read(ready[0], &held, 1), 1);
  EXPECT_EQ(held, 'y');
  EXPECT_FALSE(qm::AcquireInstanceLock(name));
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  close(ready[0]);
  close(ready[1]);
  // The lock ends with its holder.
  EXPECT_TRUE(qm::AcquireInstanceLock(name));
  EXPECT_FALSE(qm::AcquireInstanceLock(name));  // held for the rest of this process
  unlink((std::string(pattern) + "/" + name).c_str());
  rmdir(pattern);
}

TEST(SingleInstance, WithoutRuntimeFolderTheLockLiesInTmp) {
  setenv("XDG_RUNTIME_DIR", "", 1);
  const std::string name = "Quenmark_Instance_tmp_" + std::to_string(getpid());
  EXPECT_TRUE(qm::AcquireInstanceLock(name));
  EXPECT_EQ(access(("/tmp/" + name).c_str(), F_OK), 0);
  unlink(("/tmp/" + name).c_str());
}
