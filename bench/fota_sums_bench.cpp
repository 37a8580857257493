// Throughput of the FOTA file facts over 64 MiB: our MD5 beside OpenSSL's, the
// whole-file checksum (in the 6144-byte chunks the file is read in), the packet sum
// (over 64512-byte packets) and the CRC-32 variant of the "575" packets.
#include "engine/FotaChecksums.h"
#include "engine/Md5.h"

#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <random>
#include <vector>

namespace {

// Measures how fast five sums run over 64 MiB of seeded random bytes: our MD5, OpenSSL's MD5, the
// carried whole-file byte sum, the per-packet sum and the CRC-32 variant. Data() builds the bytes
// once on first use. Each benchmark walks them in its sum's chunk size and reports bytes
// processed, so the results read as throughput.
constexpr std::size_t kDataBytes = 64u << 20;

const std::vector<unsigned char>& Data() {
  // The fixed seed gives the same bytes on every run. Each 64-bit draw fills eight bytes, low byte
  // first, and 64 MiB is a multiple of 8.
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
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data.size()));
}

void BM_Md5_OpenSSL(benchmark::State& state) {
  const auto& data = Data();
  for (auto _ : state) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // EVP_Digest does init, update and final in one call, matching the three steps of our MD5
    // above.
    EVP_Digest(data.data(), data.size(), digest, &length, EVP_md5(), nullptr);
    benchmark::DoNotOptimize(digest);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data.size()));
}

void BM_WholeFileChecksum(benchmark::State& state) {
  const auto& data = Data();
  for (auto _ : state) {
    std::uint64_t sum = 0;
    for (std::size_t at = 0; at < data.size(); at += 6144)
      sum = FotaByteSum(data.data() + at, std::min<std::size_t>(6144, data.size() - at), sum);
    benchmark::DoNotOptimize(FotaWholeFileChecksum(sum));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data.size()));
}

void BM_PacketSum(benchmark::State& state) {
  const auto& data = Data();
  for (auto _ : state) {
    for (std::size_t at = 0; at < data.size(); at += 64512)
      benchmark::DoNotOptimize(FotaPacketSum(data.data() + at, std::min<std::size_t>(64512, data.size() - at)));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data.size()));
}

void BM_Crc32Variant(benchmark::State& state) {
  const auto& data = Data();
  for (auto _ : state) {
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
// The library's own main runs these benchmarks, so its table is the whole output, with no goal
// line after it.
BENCHMARK_MAIN();
