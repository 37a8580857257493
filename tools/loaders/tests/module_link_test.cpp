// The stand-ins' line to the module, on a pseudo-terminal whose other side stays open
// as modsim keeps it.
#include "tools/loaders/ModuleLink.h"

#include <gtest/gtest.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

// An exclusive mode left set would let only root open the port after this loader.
TEST(ModuleLink, LeavesThePortOpenableForTheNextProgram) {
  int master = -1, slave = -1;
  ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  const std::string node = ::ttyname(slave);
  int exclusive = -1;
  {
    loaders::ModuleLink link;
    std::string error;
    ASSERT_TRUE(link.Open(node, &error)) << error;
    ASSERT_EQ(::ioctl(slave, TIOCGEXCL, &exclusive), 0);
    EXPECT_EQ(exclusive, 1);
  }
  ASSERT_EQ(::ioctl(slave, TIOCGEXCL, &exclusive), 0);
  EXPECT_EQ(exclusive, 0);
  ::close(master);
  ::close(slave);
}

}  // namespace
