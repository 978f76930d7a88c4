// Throughput of the content data layer against memcpy of the same buffer in the same run: bundle XOR
// decryption (target >= 0.5 of memcpy) and CRC-32 (target >= 0.25 of memcpy), each at a cache-resident and a
// memory-sized buffer; and parsing a 10,000-entry FileLogs text (MB/s). Prints the ratios after the table.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "bench/figure.h"
#include "content/crc32.h"
#include "content/crc32_impl.h"
#include "content/package_log.h"
#include "content/xor_cipher.h"

namespace {

// Random bytes in a page-aligned block, starting `pageOffset` bytes into it. memcpy in this libc slows down
// several times over for some relative source/target alignments; the baseline uses one where it runs at
// full speed, so the ratios never flatter the code measured against it.
class Buffer {
 public:
  explicit Buffer(size_t size, size_t pageOffset = 0)
      : block_(static_cast<uint8_t*>(std::aligned_alloc(4096, RoundUp(size + pageOffset)))),
        data_(block_ + pageOffset),
        size_(size) {
    std::mt19937 rng(7);
    for (size_t i = 0; i < size; ++i) data_[i] = static_cast<uint8_t>(rng());
  }
  ~Buffer() { std::free(block_); }
  Buffer(const Buffer&) = delete;
  Buffer& operator=(const Buffer&) = delete;
  uint8_t* data() { return data_; }
  size_t size() const { return size_; }
  std::span<uint8_t> span() { return {data_, size_}; }

 private:
  static size_t RoundUp(size_t n) { return (n + 4095) / 4096 * 4096; }
  uint8_t* block_;
  uint8_t* data_;
  size_t size_;
};

void SetBytes(benchmark::State& state, size_t size) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(size));
}

// Baseline: copy the buffer into another of the same size.
void BM_Memcpy(benchmark::State& state) {
  const size_t size = static_cast<size_t>(state.range(0));
  Buffer source(size);
  Buffer target(size, 1024);
  for (auto _ : state) {
    std::memcpy(target.data(), source.data(), size);
    benchmark::DoNotOptimize(target.data());
    benchmark::ClobberMemory();
  }
  SetBytes(state, size);
}

// Decrypting a bundle in place with a 16-character package key.
void BM_XorDecrypt(benchmark::State& state) {
  const size_t size = static_cast<size_t>(state.range(0));
  Buffer data(size);
  const Vessa::XorCipher cipher = Vessa::XorCipher::FromText("k3y-0f-the-Main!");
  for (auto _ : state) {
    cipher.Apply(data.span());
    benchmark::DoNotOptimize(data.data());
    benchmark::ClobberMemory();
  }
  SetBytes(state, size);
}

// The same with a key of odd length and a piece starting at an odd file offset.
void BM_XorDecryptOddKey(benchmark::State& state) {
  const size_t size = static_cast<size_t>(state.range(0));
  Buffer data(size, 1);
  const Vessa::XorCipher cipher = Vessa::XorCipher::FromText("odd-13-chars!");
  for (auto _ : state) {
    cipher.Apply(data.span(), 12345);
    benchmark::DoNotOptimize(data.data());
    benchmark::ClobberMemory();
  }
  SetBytes(state, size);
}

void BM_Crc32(benchmark::State& state) {
  const size_t size = static_cast<size_t>(state.range(0));
  Buffer data(size);
  for (auto _ : state) benchmark::DoNotOptimize(Vessa::Crc32Mpeg2::Compute(data.span()));
  SetBytes(state, size);
}

// The table kernel alone, as it runs on CPUs without carry-less multiply.
void BM_Crc32Sliced(benchmark::State& state) {
  const size_t size = static_cast<size_t>(state.range(0));
  Buffer data(size);
  for (auto _ : state)
    benchmark::DoNotOptimize(Vessa::crc32_kernels::UpdateSliced(Vessa::Crc32Mpeg2::Initial, data.data(), size));
  SetBytes(state, size);
}

// A FileLogs text as the content builder writes it: 10,000 asset paths with one to three dependencies.
std::string FileLogsText() {
  std::string text;
  std::mt19937 rng(3);
  for (int i = 0; i < 10000; ++i) {
    text += "<Assets/HotUpdateResources/Prefab/Ui/Panel" + std::to_string(i) + ".prefab|ui\\panel" +
            std::to_string(i / 8) + ".ab";
    for (unsigned d = 0, n = 1 + rng() % 3; d < n; ++d) text += "|Assets/Shared/Atlas" + std::to_string(rng() % 200);
    text += ">\n";
  }
  return text;
}

void BM_ParseFileLogs10k(benchmark::State& state) {
  const std::string text = FileLogsText();
  for (auto _ : state) {
    Vessa::PackageLogTable table;
    Vessa::ReadFileLogs(text, table);
    benchmark::DoNotOptimize(table.size());
  }
  SetBytes(state, text.size());
  state.counters["entries/s"] =
      benchmark::Counter(10000.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_ScanFileLogs10k(benchmark::State& state) {  // the entry scanner alone, no tables
  const std::string text = FileLogsText();
  for (auto _ : state) {
    Vessa::PackageLogScanner scanner(text);
    std::string_view entry;
    size_t count = 0;
    while (scanner.Next(entry)) ++count;
    benchmark::DoNotOptimize(count);
  }
  SetBytes(state, text.size());
}

constexpr int64_t kCached = 256 << 10;
constexpr int64_t kLarge = int64_t{256} << 20;  // well beyond the last-level cache

BENCHMARK(BM_Memcpy)->Arg(kCached)->Arg(kLarge);
BENCHMARK(BM_XorDecrypt)->Arg(kCached)->Arg(kLarge);
BENCHMARK(BM_XorDecryptOddKey)->Arg(kCached)->Arg(kLarge);
BENCHMARK(BM_Crc32)->Arg(kCached)->Arg(kLarge);
BENCHMARK(BM_Crc32Sliced)->Arg(kCached)->Arg(kLarge);
BENCHMARK(BM_ParseFileLogs10k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanFileLogs10k)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  KavraBench::FigureCollector reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  const auto mbPerSecond = [&](const std::string& name) {
    return reporter.MedianCounter(name, "bytes_per_second") / 1e6;
  };
  using KavraBench::Target;
  for (int64_t size : {kCached, kLarge}) {
    const std::string suffix = "/" + std::to_string(size);
    const double baseline = mbPerSecond("BM_Memcpy" + suffix);
    if (baseline <= 0) continue;
    const struct {
      const char* name;
      const char* what;
      Target target;
    } figures[] = {{"BM_XorDecrypt", "XOR decryption", Target::RatioAtLeast(0.5)},
                   {"BM_XorDecryptOddKey", "XOR decryption, odd key length", Target::None()},
                   {"BM_Crc32", "CRC-32", Target::RatioAtLeast(0.25)},
                   {"BM_Crc32Sliced", "CRC-32 sliced", Target::None()}};
    for (const auto& figure : figures)
      KavraBench::PrintFigure(std::string(figure.what) + " vs memcpy, " + std::to_string(size) + " bytes",
                              mbPerSecond(figure.name + suffix), baseline, "MB/s", figure.target);
  }
  KavraBench::PrintFigure("FileLogs parse (10k entries) vs its line scan", mbPerSecond("BM_ParseFileLogs10k"),
                          mbPerSecond("BM_ScanFileLogs10k"), "MB/s", Target::None());
  return 0;
}
