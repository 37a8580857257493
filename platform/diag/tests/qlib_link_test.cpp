// The QLIB_ calls against a scripted module on a pseudo-terminal: replies that answer
// something else, or arrive damaged, are passed over.
#include "platform/diag/DiagFrames.h"
#include "platform/diag/DiagLink.h"
#include "platform/diag/QLib.h"
#include "platform/serial/RawPort.h"

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

using namespace qm::diag;

namespace {

// A module on ttyUSB0 (COM1) under a temporary device root that answers each request
// with what `answer` gives.
class ScriptedModule {
public:
  explicit ScriptedModule(std::function<std::vector<Bytes>(const Bytes&)> answer) : m_answer(std::move(answer)) {
    char dir[] = "/tmp/qm-qlib-XXXXXX";
    // mkdtemp fills in the XXXXXX of `dir` in place, and the path is copied into m_root before
    // `dir` leaves scope.
    m_root = ::mkdtemp(dir);
    std::filesystem::create_directories(m_root + "/dev");
    // Raw mode keeps the terminal from editing or translating bytes, so HDLC flag and escape bytes
    // pass unchanged.
    termios raw{};
    ::cfmakeraw(&raw);
    ::openpty(&m_master, &m_slave, nullptr, &raw, nullptr);
    // COM1 names ttyUSB0, so QLIB_ConnectServer(1) opens this pseudo-terminal's slave through the
    // link once QUENMARK_DEVICE_ROOT points here.
    std::filesystem::create_symlink(::ttyname(m_slave), m_root + "/dev/ttyUSB0");
    ::setenv("QUENMARK_DEVICE_ROOT", m_root.c_str(), 1);
    m_thread = std::thread([this] { Serve(); });
  }
  ~ScriptedModule() {
    // The thread is stopped and joined before the descriptors close, so Serve never reads a closed
    // master. The variable is cleared last, so later tests see no device root.
    m_stop = true;
    m_thread.join();
    ::close(m_master);
    ::close(m_slave);
    std::filesystem::remove_all(m_root);
    ::unsetenv("QUENMARK_DEVICE_ROOT");
  }

private:
  void Serve() {
    FrameDecoder decoder;
    std::uint8_t buffer[1024];
    // Polls in 20 ms steps, so the stop flag is seen within about that time. One decoder keeps
    // frames whole across reads.
    while (!m_stop) {
      pollfd pfd{m_master, POLLIN, 0};
      if (::poll(&pfd, 1, 20) <= 0) continue;
      const ssize_t n = ::read(m_master, buffer, sizeof buffer);
      if (n <= 0) continue;
      // Every decoded frame, good CRC or not, is handed to the script, and its replies are written
      // in order; a failing write ends the thread.
      for (const Frame& frame : decoder.Feed(buffer, static_cast<std::size_t>(n))) {
        for (const Bytes& bytes : m_answer(frame.packet)) {
          if (::write(m_master, bytes.data(), bytes.size()) < 0) return;
        }
      }
    }
  }

  std::function<std::vector<Bytes>(const Bytes&)> m_answer;
  std::string m_root;
  int m_master = -1, m_slave = -1;
  std::atomic<bool> m_stop{false};
  std::thread m_thread;
};

Bytes Item(std::uint8_t fill) { return Bytes(NV_ITEM_BYTES, fill); }

}  // namespace

// Each NV request gets four replies: a read of the next item, a write of the same item, a damaged
// read, and last the good read filled with 0x42. The call must pass over the first three.
TEST(QlibLink, ReadPassesOverRepliesForOtherItemsAndDamagedFrames) {
  ScriptedModule module([](const Bytes& request) -> std::vector<Bytes> {
    if (request == BuildVersionRequest()) {
      Bytes reply(VERSION_REPLY_BYTES, 0x20);
      reply[0] = CMD_VERSION;
      return {EncodeFrame(reply)};
    }
    auto nv = ParseNvPacket(request);
    if (!nv) return {EncodeFrame(Bytes{CMD_BAD_COMMAND})};
    const Bytes wanted = Item(0x42);
    Bytes damaged = EncodeFrame(BuildNvPacket(CMD_NV_READ, nv->itemId, Item(0x66).data(), NV_ITEM_BYTES, NV_DONE));
    // Flipping a bit in the item data breaks the CRC while the frame still ends at its flag.
    damaged[5] ^= 0x01;
    return {EncodeFrame(BuildNvPacket(CMD_NV_READ, nv->itemId + 1, Item(0x11).data(), NV_ITEM_BYTES, NV_DONE)),
            EncodeFrame(BuildNvPacket(CMD_NV_WRITE, nv->itemId, Item(0x22).data(), NV_ITEM_BYTES, NV_DONE)), damaged,
            EncodeFrame(BuildNvPacket(CMD_NV_READ, nv->itemId, wanted.data(), NV_ITEM_BYTES, NV_DONE))};
  });
  QLIB_HANDLE handle = QLIB_ConnectServer(1);
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(QLIB_IsPhoneConnected(handle), 1);
  // 8192 bytes are offered but an item carries 128, so buffer[128] must stay 0.
  std::vector<unsigned char> buffer(8192, 0);
  unsigned short status = 0xFFFF;
  // Item id 0x7E00 puts the flag byte in the id's high byte, so the request and the replies travel
  // with an escape sequence.
  EXPECT_EQ(QLIB_DIAG_NV_READ_F(handle, 0x7E00, buffer.data(), 8192, &status), 1);
  EXPECT_EQ(status, NV_DONE);
  EXPECT_EQ(buffer[0], 0x42);
  EXPECT_EQ(buffer[127], 0x42);
  EXPECT_EQ(buffer[128], 0);
  QLIB_DisconnectServer(handle);
}

TEST(QlibLink, RefusedPacketsAndShortVersionRepliesFail) {
  ScriptedModule module([](const Bytes& request) -> std::vector<Bytes> {
    // A two-byte version reply is shorter than VERSION_REPLY_BYTES, so the connection check fails;
    // every other request gets a bad-command reply.
    if (request == BuildVersionRequest()) return {EncodeFrame(Bytes{CMD_VERSION, 0x01})};
    return {EncodeFrame(Bytes{CMD_BAD_COMMAND, request[0]})};
  });
  QLIB_HANDLE handle = QLIB_ConnectServer(1);
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(QLIB_IsPhoneConnected(handle), 0);
  std::vector<unsigned char> buffer(8192, 0x5A);
  unsigned short status = 0xFFFF;
  // A refused read returns 0 and leaves both the status word and the buffer as they were.
  EXPECT_EQ(QLIB_DIAG_NV_READ_F(handle, 550, buffer.data(), 8192, &status), 0);
  EXPECT_EQ(status, 0xFFFF);  // untouched
  EXPECT_EQ(buffer[0], 0x5A);
  EXPECT_EQ(QLIB_DIAG_NV_WRITE_F(handle, 550, buffer.data(), 8192, &status), 0);
  QLIB_DisconnectServer(handle);
}

// The serial port kit and the DIAG link take the same lock: bytes of one never mix into
// the other's exchange, even for a process that passes over the terminal's exclusive mode.
TEST(DiagLinkOpen, WaitsForAPortTheSerialKitHolds) {
  int master = -1;
  int slave = -1;
  termios raw{};
  ::cfmakeraw(&raw);
  ASSERT_EQ(::openpty(&master, &slave, nullptr, &raw, nullptr), 0);
  const std::string node = ::ttyname(slave);
  const qm::RawPort kit = qm::OpenRawPort(node);
  ASSERT_GE(kit.fd, 0);
  DiagLink link;
  // While the serial kit holds the node, DiagLink::Open fails; once CloseRawPort releases it, the
  // same node opens.
  EXPECT_FALSE(link.Open(node));
  qm::CloseRawPort(kit.fd);
  EXPECT_TRUE(link.Open(node));
  link.Close();
  ::close(master);
  ::close(slave);
}
