// The NV item library against modsim's Diagnostics port: connect, version request,
// NV reads and writes of 128-byte items with their status words.
#include "platform/core/Paths.h"
#include "platform/diag/QLib.h"
#include "support/Modsim.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

constexpr unsigned DIAG_COM = 1;  // ttyUSB0
constexpr int BUFFER_BYTES = 8192;

std::string FileText(const std::string& path) {
  std::string text;
  return qm::ReadFile(path, &text) ? text : "<missing>";
}

TEST(DiagQlib, ReadsAndWritesItemsWithTheirStatus) {
  Modsim sim;
  ASSERT_TRUE(sim.Ready());
  QLIB_SetLibraryMode(0);
  QLIB_HANDLE handle = QLIB_ConnectServer(DIAG_COM);
  ASSERT_NE(handle, nullptr);
  ASSERT_NE(handle, QLIB_INVALID_HANDLE);
  EXPECT_EQ(QLIB_IsPhoneConnected(handle), 1);

  // A present item: its 128 bytes, status 0; the rest of the buffer is left alone.
  std::vector<unsigned char> buffer(BUFFER_BYTES, 0xAA);
  unsigned short status = 0xFFFF;
  EXPECT_EQ(QLIB_DIAG_NV_READ_F(handle, 550, buffer.data(), BUFFER_BYTES, &status), 1);
  EXPECT_EQ(status, 0);
  const std::string stored = FileText(sim.StateDir() + "nv/550.bin");
  ASSERT_EQ(stored.size(), 128u);
  EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + 128), stored);
  EXPECT_EQ(buffer[128], 0xAA);
  EXPECT_EQ(buffer[BUFFER_BYTES - 1], 0xAA);

  // An item the module never had: answered, with the "not active" status.
  status = 0xFFFF;
  EXPECT_EQ(QLIB_DIAG_NV_READ_F(handle, 999, buffer.data(), BUFFER_BYTES, &status), 1);
  EXPECT_EQ(status, 5);

  // A write stores the first 128 bytes of the buffer.
  std::vector<unsigned char> value(BUFFER_BYTES);
  for (int i = 0; i < BUFFER_BYTES; ++i) value[i] = static_cast<unsigned char>(i * 7 + 1);
  status = 0xFFFF;
  EXPECT_EQ(QLIB_DIAG_NV_WRITE_F(handle, 453, value.data(), BUFFER_BYTES, &status), 1);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(FileText(sim.StateDir() + "nv/453.bin"), std::string(value.begin(), value.begin() + 128));

  // An item id with bytes that need escaping in the frame (0x7E, 0x7D) travels intact.
  status = 0xFFFF;
  EXPECT_EQ(QLIB_DIAG_NV_WRITE_F(handle, 0x7E7D, value.data(), BUFFER_BYTES, &status), 1);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(FileText(sim.StateDir() + "nv/32381.bin").size(), 128u);

  QLIB_DisconnectServer(handle);
  // The port is free again once disconnected.
  handle = QLIB_ConnectServer(DIAG_COM);
  EXPECT_NE(handle, nullptr);
  QLIB_DisconnectServer(handle);
}

TEST(DiagQlib, FailedReadsAndMissingModules) {
  Modsim sim({"--fault", "nv-read-fail:550"});
  ASSERT_TRUE(sim.Ready());
  QLIB_HANDLE handle = QLIB_ConnectServer(DIAG_COM);
  ASSERT_NE(handle, nullptr);
  std::vector<unsigned char> buffer(BUFFER_BYTES, 0);
  unsigned short status = 0xFFFF;
  EXPECT_EQ(QLIB_DIAG_NV_READ_F(handle, 550, buffer.data(), BUFFER_BYTES, &status), 1);
  EXPECT_NE(status, 0);
  status = 0xFFFF;
  EXPECT_EQ(QLIB_DIAG_NV_READ_F(handle, 453, buffer.data(), BUFFER_BYTES, &status), 1);
  EXPECT_EQ(status, 0);
  QLIB_DisconnectServer(handle);

  // No port behind the COM number: no connection. Calls on no connection fail quietly.
  EXPECT_EQ(QLIB_ConnectServer(9), nullptr);
  EXPECT_EQ(QLIB_ConnectServer(0), nullptr);
  EXPECT_EQ(QLIB_IsPhoneConnected(nullptr), 0);
  EXPECT_EQ(QLIB_IsPhoneConnected(QLIB_INVALID_HANDLE), 0);
  EXPECT_EQ(QLIB_DIAG_NV_READ_F(nullptr, 550, buffer.data(), BUFFER_BYTES, &status), 0);
  QLIB_DisconnectServer(nullptr);
  QLIB_DisconnectServer(QLIB_INVALID_HANDLE);
}

TEST(DiagQlib, AModuleThatSpeaksNoDiagIsNotReported) {
  // The AT port answers, but not in DIAG.
  Modsim sim;
  ASSERT_TRUE(sim.Ready());
  QLIB_HANDLE handle = QLIB_ConnectServer(3);
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(QLIB_IsPhoneConnected(handle), 0);
  QLIB_DisconnectServer(handle);
}

}  // namespace
