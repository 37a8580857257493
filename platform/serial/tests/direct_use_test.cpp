// Direct use of a port over a pseudo-terminal played by the test: the holder's bytes go
// to the device and back without the port's thread, in their order even when the device
// takes them slowly, and the port's thread takes over again at the end; a vanished device
// and a silent one end a read as the port's thread would end it, and a device that
// stops reading ends a write at its limit.
#include "platform/serial/SerialPort.h"

#include "platform/core/Clock.h"
#include "platform/core/Threads.h"
#include "tests/support/PtyModuleTest.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <poll.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr int kReadLimitRealMs = 10000;  // the test module gives up after this much silence

std::string Pattern(std::size_t size, int seed) {
  std::string s(size, '\0');
  for (std::size_t i = 0; i < size; ++i) s[i] = static_cast<char>((i * 31 + seed + i / 977) & 0xFF);
  return s;
}

class DirectUse : public qmtest::PtyModuleTest {
protected:
  DirectUse() : PtyModuleTest("qm-direct", 100) {}
  void SetUp() override {
    PtyModuleTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(port.InitPortEX(GetCurrentThreadId(), 3));
    ASSERT_TRUE(port.StartCommThread());
  }
  void TearDown() override {
    port.ClosePort();
    PumpPendingMessages([](const MSG& msg) {
      if (msg.message == WM_COMM_RXTEXT) {
        delete[] reinterpret_cast<char*>(msg.wParam);
        delete reinterpret_cast<CommRxInfo*>(msg.lParam);
      }
    });
    PtyModuleTest::TearDown();
  }

  // What the module reads: `size` bytes, or what came before a silence of kReadLimitRealMs.
  std::string ModuleReads(std::size_t size) {
    std::string got;
    char buffer[4096];
    while (got.size() < size) {
      pollfd fds{master, POLLIN, 0};
      if (::poll(&fds, 1, kReadLimitRealMs) <= 0) break;
      ssize_t n = ::read(master, buffer, std::min(sizeof buffer, size - got.size()));
      if (n <= 0) break;
      got.append(buffer, static_cast<std::size_t>(n));
    }
    return got;
  }
  void ModuleWrites(const std::string& text) { ASSERT_EQ(::write(master, text.data(), text.size()), ssize_t(text.size())); }

  // The holder reads `size` bytes (or what came within the limit).
  std::string HolderReads(std::size_t size, DWORD limitMs = 15000) {
    std::string got;
    char buffer[256];
    while (got.size() < size) {
      int n = port.ReadDirect(buffer, std::min(sizeof buffer, size - got.size()), limitMs);
      if (n <= 0) break;
      got.append(buffer, static_cast<std::size_t>(n));
    }
    return got;
  }

  // The next chunk the port's thread posts to this thread ("" when none comes).
  std::string PostedChunk() {
    for (int i = 0; i < 100; ++i) {
      MSG msg;
      if (PeekMessage(&msg, nullptr, WM_COMM_RXTEXT, WM_COMM_RXTEXT, PM_REMOVE)) {
        auto* info = reinterpret_cast<CommRxInfo*>(msg.lParam);
        std::string chunk(reinterpret_cast<char*>(msg.wParam), info->byteCount);
        delete[] reinterpret_cast<char*>(msg.wParam);
        delete info;
        return chunk;
      }
      WaitMessageFor(1000);
    }
    return "";
  }
  bool ChunkPosted() {
    MSG msg;
    return PeekMessage(&msg, nullptr, WM_COMM_RXTEXT, WM_COMM_RXTEXT, PM_NOREMOVE);
  }

  CSerialPort port;
};

TEST_F(DirectUse, HolderTalksToTheDeviceItselfAndThePortThreadTakesOverAfter) {
  port.WriteToPort("queued\r\n");  // before the direct use: goes out first
  {
    CSerialPort::DirectUse direct(port);
    ASSERT_TRUE(direct.Active());
    EXPECT_TRUE(port.HeldDirectly());
    bool otherThreadHolds = true;
    std::thread([&] { otherThreadHolds = port.HeldDirectly(); }).join();
    EXPECT_FALSE(otherThreadHolds);

    EXPECT_TRUE(direct.Write("direct\r\n", 8, 15000));
    EXPECT_EQ(ModuleReads(16), "queued\r\ndirect\r\n");
    ModuleWrites("\r\nOK\r\n");
    EXPECT_EQ(HolderReads(6), "\r\nOK\r\n");
    EXPECT_FALSE(ChunkPosted()) << "the port's thread read while it should stand aside";
  }
  EXPECT_FALSE(port.HeldDirectly());
  ModuleWrites("again");
  EXPECT_EQ(PostedChunk(), "again");
  port.WriteToPort("queued again");
  EXPECT_EQ(ModuleReads(12), "queued again");
}

TEST_F(DirectUse, BytesTheDeviceCannotTakeYetKeepTheirOrder) {
  // Far more than a pseudo-terminal holds: most of each write waits in the port.
  const std::string first = Pattern(300000, 1), second = Pattern(300000, 2), third = Pattern(300000, 3);
  std::atomic<bool> readThird{false};
  std::string received;
  std::thread module;
  {
    CSerialPort::DirectUse direct(port);
    ASSERT_TRUE(direct.Active());
    port.WriteToPort(first.data(), static_cast<int>(first.size()));  // returns before the module reads
    module = std::thread([&] {
      received = ModuleReads(first.size() + second.size());
      for (int i = 0; i < 1000 && !readThird; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      received += ModuleReads(third.size());
    });
    EXPECT_TRUE(direct.Write(second.data(), second.size(), 150000));  // behind the first
    // The module now stops reading: the direct use ends with most of this still unwritten,
    // and the port's thread writes it on.
    port.WriteToPort(third.data(), static_cast<int>(third.size()));
  }
  readThird = true;
  module.join();
  EXPECT_TRUE(received == first + second + third) << "received " << received.size() << " bytes";
}

TEST_F(DirectUse, AWriteToADeviceThatStopsReadingEndsAtItsLimit) {
  // The write waits inside the kernel for the device: it must still end when the device
  // takes nothing more, and what it did not take goes out later in its order.
  const std::string bulk = Pattern(300000, 4);
  std::string received;
  {
    CSerialPort::DirectUse direct(port);
    ASSERT_TRUE(direct.Active());
    const DWORD before = GetTickCount();
    EXPECT_FALSE(direct.Write(bulk.data(), bulk.size(), 15000));
    EXPECT_GE(GetTickCount() - before, 15000u);
    EXPECT_TRUE(port.IsOpen());
  }
  received = ModuleReads(bulk.size());
  EXPECT_TRUE(received == bulk) << "received " << received.size() << " bytes";
}

TEST_F(DirectUse, VanishedDeviceIsAReadErrorThatClosesThePort) {
  CSerialPort::DirectUse direct(port);
  ASSERT_TRUE(direct.Active());
  ModuleVanishes();
  char buffer[16];
  EXPECT_EQ(port.ReadDirect(buffer, sizeof buffer, 15000), -1);
  EXPECT_EQ(Captions(1), std::vector<std::string>{"COM ReadFile Error"});
  EXPECT_FALSE(port.IsOpen());
  EXPECT_FALSE(port.HeldDirectly());
}

// Nobody answers the error's box: the holder (a workflow) goes on at once and can close
// the port; the box is up on another thread meanwhile.
TEST_F(DirectUse, TheReadErrorsBoxWaitsForNobody) {
  struct Box {
    std::mutex lock;
    std::condition_variable change;
    bool shown = false, answered = false;
    std::thread::id thread;
  };
  auto box = std::make_shared<Box>();
  qm::SetMessageBoxHandler([box](HWND, const std::wstring&, const std::wstring&, UINT) {
    std::unique_lock<std::mutex> lock(box->lock);
    box->shown = true;
    box->thread = std::this_thread::get_id();
    box->change.notify_all();
    // Answered by the test, or (on a holder that waits for it) after a while.
    box->change.wait_for(lock, std::chrono::seconds(5), [&] { return box->answered; });
    return IDOK;
  });
  {
    CSerialPort::DirectUse direct(port);
    ASSERT_TRUE(direct.Active());
    ModuleVanishes();
    char buffer[16];
    EXPECT_EQ(port.ReadDirect(buffer, sizeof buffer, 15000), -1);
  }
  port.ClosePort();
  std::unique_lock<std::mutex> lock(box->lock);
  ASSERT_TRUE(box->change.wait_for(lock, std::chrono::seconds(10), [&] { return box->shown; }));
  EXPECT_NE(box->thread, std::this_thread::get_id());
  box->answered = true;
  box->change.notify_all();
}

TEST_F(DirectUse, SilenceEndsAReadAtItsLimitOnTheManualClock) {
  CSerialPort::DirectUse direct(port);
  ASSERT_TRUE(direct.Active());
  qm::UseManualClock(5000);
  const DWORD before = GetTickCount();
  char buffer[16];
  EXPECT_EQ(port.ReadDirect(buffer, sizeof buffer, 15000), 0);
  EXPECT_EQ(GetTickCount() - before, 15000u);
  qm::UseRealClock();
  EXPECT_TRUE(port.IsOpen());
}

TEST_F(DirectUse, PortWithoutItsThreadOrClosedIsNotHeld) {
  CSerialPort idle;  // never opened
  CSerialPort::DirectUse none(idle);
  EXPECT_FALSE(none.Active());
  port.ClosePort();
  CSerialPort::DirectUse closed(port);
  EXPECT_FALSE(closed.Active());
  EXPECT_FALSE(port.HeldDirectly());
  char buffer[4];
  EXPECT_EQ(port.ReadDirect(buffer, sizeof buffer, 0), -1);
}

}  // namespace
