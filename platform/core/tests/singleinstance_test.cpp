#include "platform/core/SingleInstance.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

using qm::InstanceLockState;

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
    char held = qm::AcquireInstanceLock(name).state == InstanceLockState::Held ? 'y' : 'n';
    if (write(ready[1], &held, 1) != 1) _exit(2);
    while (true) pause();
  }
  char held = 0;
  ASSERT_EQ(read(ready[0], &held, 1), 1);
  EXPECT_EQ(held, 'y');
  EXPECT_EQ(qm::AcquireInstanceLock(name).state, InstanceLockState::HeldElsewhere);
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  close(ready[0]);
  close(ready[1]);
  // The lock ends with its holder.
  EXPECT_EQ(qm::AcquireInstanceLock(name).state, InstanceLockState::Held);
  // Held for the rest of this process.
  EXPECT_EQ(qm::AcquireInstanceLock(name).state, InstanceLockState::HeldElsewhere);
  unlink((std::string(pattern) + "/" + name).c_str());
  rmdir(pattern);
}

// /tmp is every user's: there the lock's name carries the user's id.
TEST(SingleInstance, WithoutRuntimeFolderTheLockLiesInTmpUnderTheUsersOwnName) {
  setenv("XDG_RUNTIME_DIR", "", 1);
  const std::string name = "Quenmark_Instance_tmp_" + std::to_string(getpid());
  const std::string path = "/tmp/" + name + "-" + std::to_string(geteuid());
  EXPECT_EQ(qm::AcquireInstanceLock(name).state, InstanceLockState::Held);
  EXPECT_EQ(access(path.c_str(), F_OK), 0);
  unlink(path.c_str());
}

// What lies under the bare name in /tmp (another user's lock file, which this user may
// not open; here a folder, which no user may open as one) leaves the guard on.
TEST(SingleInstance, AnotherLockUnderTheBareNameInTmpLeavesTheGuardOn) {
  unsetenv("XDG_RUNTIME_DIR");
  const std::string name = "Quenmark_Instance_shared_" + std::to_string(getpid());
  ASSERT_TRUE(std::filesystem::create_directory("/tmp/" + name));
  EXPECT_EQ(qm::AcquireInstanceLock(name).state, InstanceLockState::Held);
  EXPECT_EQ(qm::AcquireInstanceLock(name).state, InstanceLockState::HeldElsewhere);
  unlink(("/tmp/" + name + "-" + std::to_string(geteuid())).c_str());
  rmdir(("/tmp/" + name).c_str());
}

// A lock file that cannot be made is named with the reason; the start goes on.
TEST(SingleInstance, ALockThatCannotBeMadeIsNamedWithTheReason) {
  std::string runtime = qmtest::MakeTempDir("qm_lock");
  runtime.pop_back();
  setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  ASSERT_TRUE(std::filesystem::create_directory(runtime + "/Quenmark_Instance"));
  const qm::InstanceLock lock = qm::AcquireInstanceLock("Quenmark_Instance");
  EXPECT_EQ(lock.state, InstanceLockState::NotMade);
  EXPECT_EQ(lock.failure, runtime + "/Quenmark_Instance: Is a directory");
}

// Under this user's name in /tmp, another user's file (which that user could hold to
// keep every start away) or a link is no lock of this user's: the start goes on.
TEST(SingleInstance, AnotherUsersFileUnderTheUsersNameInTmpIsNoLock) {
  unsetenv("XDG_RUNTIME_DIR");
  const std::string name = "Quenmark_Instance_planted_" + std::to_string(getpid());
  const std::string path = "/tmp/" + name + "-" + std::to_string(geteuid());
  ASSERT_EQ(symlink("/tmp/qm-no-such-target", path.c_str()), 0);
  qm::InstanceLock lock = qm::AcquireInstanceLock(name);
  EXPECT_EQ(lock.state, InstanceLockState::NotMade);
  EXPECT_EQ(lock.failure, path + ": Too many levels of symbolic links");
  unlink(path.c_str());
  // Only root can lay a file of another user's.
  if (geteuid() != 0) return;
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL, 0666);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(fchown(fd, 65534, 65534), 0);
  ASSERT_EQ(fchmod(fd, 0666), 0);
  close(fd);
  lock = qm::AcquireInstanceLock(name);
  EXPECT_EQ(lock.state, InstanceLockState::NotMade);
  EXPECT_EQ(lock.failure, path + ": the file belongs to another user");
  unlink(path.c_str());
}
