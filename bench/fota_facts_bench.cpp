// Goal 5: a FOTA run computes the facts of its diff file (size, whole-file checksum,
// MD5) once. The facts step of a run, in both variants, beside one plain pass over the
// same 64 MiB file that computes them; and, as figures, the throughput of the sums:
// our MD5 beside OpenSSL's, the whole-file checksum, the packet sum (over 64512-byte
// packets) and the CRC-32 variant of the "575" packets.
#include "bench/support/BenchFigures.h"
#include "engine/FotaChecksums.h"
#include "engine/FotaProtocol.h"
#include "engine/Md5.h"

#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <unistd.h>
#include <vector>

namespace {

// Times the facts step of a FOTA run against one hand-written pass over the same file that
// computes the same facts, and measures each sum's throughput on its own. Data() builds 64 MiB of
// seeded random bytes once, and DataFile() writes them once to a temporary file. The timed
// benchmarks go through TimeRounds, which gives each round's time to the benchmark library and
// also records it under a contender name. After the run, main reads those named records back to
// print the figures and the goal ratio.
constexpr std::size_t kDataBytes = 64u << 20;

const std::vector<unsigned char>& Data() {
  // Built on the first call only, and the fixed seed makes every run hash the same bytes. Each
  // 64-bit draw fills eight bytes, low byte first, which always fits because 64 MiB is a multiple
  // of 8.
  static const std::vector<unsigned char> data = [] {
    std::vector<unsigned char> d(kDataBytes);
    std::mt19937_64 rng(42);
    for (std::size_t i = 0; i < d.size(); i += 8) {
      std::uint64_t v = rng();
      for (int k = 0; k < 8; ++k) d[i + k] = static_cast<unsigned char>(v >> (8 * k));
    }
    return d;
  }();
  return data;
}

// The data as a diff file, written once.
const std::string& DataFile() {
  static const std::string path = [] {
    // The process id in the name keeps two runs at the same time from writing the same file.
    std::string p = (std::filesystem::temp_directory_path() / ("qm-facts-" + std::to_string(::getpid()) + ".zip")).string();
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(Data().data()),
                                             static_cast<std::streamsize>(Data().size()));
    std::atexit([] { std::filesystem::remove(DataFile()); });
    return p;
  }();
  return path;
}

using Clock = std::chrono::steady_clock;
// The goal's bound: the worse ratio of a facts step to the one pass is set against this value.
constexpr double kTarget = 1.1;

template <typename Work>
void TimeRounds(benchmark::State& state, const std::string& contender, Work work) {
  // Called before the loop so that writing the 64 MiB file falls outside every timed round.
  DataFile();
  for (auto _ : state) {
    const auto start = Clock::now();
    if (!work()) {
      state.SkipWithError("the facts were not computed");
      break;
    }
    // The steady-clock time goes to the library through SetIterationTime, which the UseManualTime
    // registrations report. It also goes to bench::Record under the contender's name, which is
    // what main's figures read.
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    state.SetIterationTime(seconds);
    bench::Record(contender, seconds);
  }
}

// The facts step of a FOTA run (the console's; the window's is the same call).
void BM_RunFacts(benchmark::State& state, FotaVariant variant) {
  // The contender name decides which record the round lands in, run/575 or run/default.
  // LogTarget::None keeps the step's reports off the output.
  TimeRounds(state, variant == FotaVariant::V575 ? "run/575" : "run/default", [variant] {
    FotaFileFacts facts;
    return FillFotaFileFacts(variant, ConsoleReporter(LogTarget::None), DataFile().c_str(), &facts);
  });
}

// One pass over the file that computes every fact: the yardstick of "once".
void BM_OnePass(benchmark::State& state) {
  TimeRounds(state, "once", [] {
    std::FILE* file = std::fopen(DataFile().c_str(), "rb");
    if (!file) return false;
    std::vector<unsigned char> chunk(1 << 16);
    std::uint64_t sum = 0, size = 0;
    Md5Context ctx;
    Md5Init(&ctx);
    // Reads 64 KiB at a time, carries the byte sum across chunks and feeds the same chunk to MD5,
    // so the file is read only once.
    for (std::size_t n; (n = std::fread(chunk.data(), 1, chunk.size(), file)) > 0;) {
      sum = FotaByteSum(chunk.data(), n, sum);
      Md5Update(&ctx, chunk.data(), n);
      size += n;
    }
    std::fclose(file);
    unsigned char digest[16];
    Md5Final(&ctx, digest);
    benchmark::DoNotOptimize(digest);
    benchmark::DoNotOptimize(FotaWholeFileChecksum(sum));
    // A short read fails the round, because the size must reach all 67108864 bytes.
    return size == Data().size();
  });
}

void BM_Md5_Ours(benchmark::State& state) {
  const auto& data = Data();
  for (auto _ : state) {
    Md5Context ctx;
    Md5Init(&ctx);
    Md5Update(&ctx, data.data(), data.size());
    unsigned char digest[16];
    Md5Final(&ctx, digest);
    benchmark::DoNotOptimize(digest);
  }
  // Counting the bytes makes the library report throughput, which is iterations times 64 MiB.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data.size()));
}

void BM_Md5_OpenSSL(benchmark::State& state) {
  const auto& data = Data();
  for (auto _ : state) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(data.data(), data.size(), digest, &length, EVP_md5(), nullptr);
    benchmark::DoNotOptimize(digest);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data.size()));
}

void BM_WholeFileChecksum(benchmark::State& state) {
  const auto& data = Data();
  for (auto _ : state) {
    std::uint64_t sum = 0;
    // The sum is carried across 6144-byte chunks. 64 MiB gives 10922 full chunks and a last one of
    // 4096 bytes, which the min trims to.
    for (std::size_t at = 0; at < data.size(); at += 6144)
      sum = FotaByteSum(data.data() + at, std::min<std::size_t>(6144, data.size() - at), sum);
    benchmark::DoNotOptimize(FotaWholeFileChecksum(sum));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data.size()));
}

void BM_PacketSum(benchmark::State& state) {
  const auto& data = Data();
  for (auto _ : state) {
    // Each 64512-byte packet is summed on its own with no carried value. 64 MiB gives 1040 full
    // packets and a last one of 16384 bytes.
    for (std::size_t at = 0; at < data.size(); at += 64512)
      benchmark::DoNotOptimize(FotaPacketSum(data.data() + at, std::min<std::size_t>(64512, data.size() - at)));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data.size()));
}

void BM_Crc32Variant(benchmark::State& state) {
  const auto& data = Data();
  for (auto _ : state) {
    // The data is taken in 523264-byte pieces: 128 full ones, then a last one of 131072 bytes.
    for (std::size_t at = 0; at < data.size(); at += 523264)
      benchmark::DoNotOptimize(FotaCrc32(data.data() + at, std::min<std::size_t>(523264, data.size() - at)));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data.size()));
}

}  // namespace

BENCHMARK(BM_Md5_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Md5_OpenSSL)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WholeFileChecksum)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PacketSum)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Crc32Variant)->Unit(benchmark::kMillisecond);
// Each repetition is one pass timed by TimeRounds' own clock, and there are seven repetitions.
BENCHMARK_CAPTURE(BM_RunFacts, default_variant, FotaVariant::Default)->Iterations(1)->Repetitions(7)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RunFacts, variant_575, FotaVariant::V575)->Iterations(1)->Repetitions(7)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OnePass)->Iterations(1)->Repetitions(7)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  // Random interleaving mixes the repetitions of the different benchmarks, so drift in the
  // machine's load falls on all of them. If the run fails, main returns 1 before printing any
  // figure.
  if (!bench::RunBenchmarks(argc, argv, {"--benchmark_enable_random_interleaving=true",
                                         "--benchmark_report_aggregates_only=true"}))
    return 1;
  std::printf("\nFile facts of a 64 MiB diff file:\n");
  bench::PrintFigure("a FOTA run's facts step, default variant", "run/default");
  bench::PrintFigure("a FOTA run's facts step, 575 variant", "run/575");
  bench::PrintFigure("one pass computing them", "once");
  // Each variant's facts step is divided by the one pass, and the worse of the two ratios is set
  // against kTarget.
  bench::PrintGoal(5, "file facts of a FOTA run / one pass computing them (worse variant)",
                   bench::WorstRatio({{"run/default", "once"}, {"run/575", "once"}}), kTarget);
  return 0;
}
