// The raw open shared by the serial port kit and the DIAG link, on pseudo-terminals.
#include "platform/serial/RawPort.h"
#include "tests/support/TempDir.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

class RawPortTest : public ::testing::Test {
protected:
  void SetUp() override {
    termios raw{};
    ::cfmakeraw(&raw);
    ASSERT_EQ(::openpty(&m_master, &m_slave, nullptr, &raw, nullptr), 0);
    m_node = ::ttyname(m_slave);
  }
  void TearDown() override {
    ::close(m_master);
    ::close(m_slave);
  }
  int m_master = -1;
  int m_slave = -1;
  std::string m_node;
};

// A pseudo-terminal keeps 8 bits without parity whatever it is asked; the rest shows.
TEST_F(RawPortTest, TheLineTakesTheFramingWithoutFlowControl) {
  const struct { qm::LineFraming framing; tcflag_t stop; speed_t speed; } rows[] = {
      {{}, 0, B115200},
      {{9600, 'e', 7, 2}, CSTOPB, B9600},
      {{921600, 'O', 8, 1}, 0, B921600},
      {{12345, 'N', 8, 1}, 0, B115200},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.framing.baud);
    const qm::RawPort port = qm::OpenRawPort(m_node, row.framing);
    ASSERT_GE(port.fd, 0) << port.error;
    termios tio{};
    ASSERT_EQ(::tcgetattr(port.fd, &tio), 0);
    EXPECT_EQ(tio.c_cflag & CSTOPB, row.stop);
    EXPECT_EQ(tio.c_cflag & CRTSCTS, 0u);
    EXPECT_EQ(::cfgetispeed(&tio), row.speed);
    EXPECT_EQ(tio.c_lflag & (ICANON | ECHO), 0u);
    qm::CloseRawPort(port.fd);
  }
}

// One holder at a time, also for a process whose rights pass over the terminal's own
// exclusive mode (root): the second open meets the first one's lock.
TEST_F(RawPortTest, APortIsOneHoldersUntilClosed) {
  const qm::RawPort first = qm::OpenRawPort(m_node);
  ASSERT_GE(first.fd, 0);
  const qm::RawPort second = qm::OpenRawPort(m_node);
  EXPECT_EQ(second.fd, -1);
  EXPECT_NE(second.failure, qm::RawOpenFailure::None);
  qm::CloseRawPort(first.fd);
  const qm::RawPort third = qm::OpenRawPort(m_node);
  EXPECT_GE(third.fd, 0);
  qm::CloseRawPort(third.fd);
}

// The other side (the module) stays open, so the terminal would keep an exclusive mode
// left set, and only root could open it again.
TEST_F(RawPortTest, ClosingClearsTheExclusiveMode) {
  const qm::RawPort port = qm::OpenRawPort(m_node);
  ASSERT_GE(port.fd, 0);
  int exclusive = -1;
  ASSERT_EQ(::ioctl(m_slave, TIOCGEXCL, &exclusive), 0);
  EXPECT_EQ(exclusive, 1);
  qm::CloseRawPort(port.fd);
  ASSERT_EQ(::ioctl(m_slave, TIOCGEXCL, &exclusive), 0);
  EXPECT_EQ(exclusive, 0);
}

TEST(RawPort, NodesThatAreNoPortFail) {
  const std::string dir = qmtest::MakeTempDir("qm-rawport");
  std::ofstream(dir + "/file") << "not a terminal";
  const struct { std::string node; qm::RawOpenFailure failure; int error; } rows[] = {
      {dir + "/missing", qm::RawOpenFailure::Open, ENOENT},
      {dir + "/file", qm::RawOpenFailure::SetUp, ENOTTY},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.node);
    const qm::RawPort port = qm::OpenRawPort(row.node);
    EXPECT_EQ(port.fd, -1);
    EXPECT_EQ(port.failure, row.failure);
    EXPECT_EQ(port.error, row.error);
  }
  std::filesystem::remove_all(dir);
}

// A port the user may not open names the remedy (tests run as root, so the errno is given).
TEST(RawPort, FailureTextsNameTheCause) {
  const struct { qm::RawOpenFailure failure; int error; const char* text; } rows[] = {
      {qm::RawOpenFailure::Open, EACCES,
       "cannot be opened: Permission denied (add the user to the dialout group: sudo usermod -aG dialout $USER, "
       "then log in again)"},
      {qm::RawOpenFailure::Open, ENOENT, "cannot be opened: No such file or directory"},
      {qm::RawOpenFailure::SetUp, EWOULDBLOCK, "cannot be set up: in use"},
      {qm::RawOpenFailure::SetUp, ENOTTY, "cannot be set up: Inappropriate ioctl for device"},
  };
  for (const auto& row : rows) {
    qm::RawPort port;
    port.failure = row.failure;
    port.error = row.error;
    EXPECT_EQ(qm::RawOpenFailureText(port), row.text);
  }
}

}  // namespace
