// The cost of a reply against its length: the AT reply parser on one long line, and the
// timed exchange gathering a long reply in small chunks with its log lines written to
// a file. Both grow linearly (the BigO row), however long the reply.
#include "device/AtReply.h"
#include "device/ComThreadProcess.h"
#include "device/LogFile.h"
#include "platform/core/Clock.h"
#include "platform/core/Paths.h"
#include "platform/core/Threads.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <unistd.h>

namespace {

constexpr std::size_t kChunkBytes = 64;

// A '+' and then colons: each colon once scanned the whole line back to the '+'.
void BM_ParseLongLine(benchmark::State& state) {
  std::string reply = "+";
  reply.append(static_cast<std::size_t>(state.range(0)), ':');
  reply.append("tail\r\n");
  for (auto _ : state) {
    std::vector<std::wstring> codes, quoted, fields, lines;
    ParseAtReply(reply, codes, quoted, fields, lines);
    benchmark::DoNotOptimize(lines);
  }
  state.SetComplexityN(state.range(0));
}

void PostChunk(const std::string& text) {
  char* chunk = new char[text.size() + 1];
  std::memcpy(chunk, text.c_str(), text.size() + 1);
  PostThreadMessage(GetCurrentThreadId(), WM_COMM_RXTEXT, reinterpret_cast<WPARAM>(chunk),
                    reinterpret_cast<LPARAM>(new CommRxInfo{3, static_cast<DWORD>(text.size())}));
}

// The FOTA log in a folder of its own, as the main window opens it.
std::string LogDir() {
  static const std::string dir = [] {
    auto d = std::filesystem::temp_directory_path() / ("qm-reply-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(d);
    qm::SetExecutableDirForTests(d.string() + "/");
    auto* log = new CLogFile();
    qm::SetExecutableDirForTests("");
    log->m_bEnabled = true;
    g_pLogFile = g_pCurLog = log;
    return d.string();
  }();
  return dir;
}

// The reply is queued whole before the exchange (the manual clock keeps the window open
// while it is taken), so the figure is the exchange's own work per reply.
void BM_GatherReply(benchmark::State& state) {
  LogDir();
  qm::UseManualClock(1000);
  const std::string chunk(kChunkBytes, 'x');
  for (auto _ : state) {
    state.PauseTiming();
    for (int64_t i = 0; i < state.range(0); ++i) PostChunk(chunk);
    state.ResumeTiming();
    std::string reply;
    ComThread_Process::GetInstance()->Send_Recv_A_While(ConsoleReporter(LogTarget::Fota), nullptr, 2000, "", &reply);
    benchmark::DoNotOptimize(reply);
  }
  qm::UseRealClock();
  state.SetComplexityN(state.range(0) * static_cast<int64_t>(kChunkBytes));
}

}  // namespace

BENCHMARK(BM_ParseLongLine)->RangeMultiplier(4)->Range(1 << 12, 1 << 20)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_GatherReply)->RangeMultiplier(4)->Range(1 << 8, 1 << 14)->Unit(benchmark::kMillisecond)->Complexity();

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::filesystem::remove_all(LogDir());
  return 0;
}
