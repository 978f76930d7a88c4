// Decryption throughput of KStream over a whole assembly image against raw libcrypto AES-ECB over the
// same cipher text, in the same run. Prints KStream's throughput as a ratio of the baseline's.

#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "bench/figure.h"
#include "bench/interleaved.h"
#include "bridge/crypto_mgr.h"
#include "bridge/k_stream.h"

namespace {

constexpr std::string_view kKey = "0123456789abcdef";
constexpr std::size_t kImageBytes = 4u << 20;

const std::vector<uint8_t>& Cipher() {
  static const std::vector<uint8_t> cipher = [] {
    std::mt19937 rng(42);
    std::vector<uint8_t> plain(kImageBytes - 1);  // PKCS7 brings it to exactly 4 MiB
    for (auto& b : plain) b = static_cast<uint8_t>(rng());
    return Kavra::Core::CryptoMgr::AesEncrypt(plain, kKey, Kavra::Core::CipherMode::ECB,
                                              Kavra::Core::PaddingMode::PKCS7);
  }();
  return cipher;
}

// One libcrypto context, the whole cipher text in one update, into a kept buffer or (freshResult) a new array
// per call.
void RawAesEcb(benchmark::State& state, bool freshResult) {
  const auto& cipher = Cipher();
  std::vector<uint8_t> kept(cipher.size());
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  for (auto _ : state) {
    std::vector<uint8_t> fresh(freshResult ? cipher.size() : 0);
    uint8_t* out = freshResult ? fresh.data() : kept.data();
    int written = 0;
    EVP_DecryptInit_ex(ctx, EVP_aes_128_ecb(), nullptr, reinterpret_cast<const uint8_t*>(kKey.data()), nullptr);
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    EVP_DecryptUpdate(ctx, out, &written, cipher.data(), static_cast<int>(cipher.size()));
    benchmark::DoNotOptimize(out);
    benchmark::ClobberMemory();
  }
  EVP_CIPHER_CTX_free(ctx);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * cipher.size()));
}

// Baseline: into a kept buffer.
void BM_RawOpenSslAesEcb(benchmark::State& state) { RawAesEcb(state, false); }

// The floor of any read into a fresh result: the same decryption into a new array per call (page faults and
// the kernel's zeroing of fresh pages included).
void BM_RawOpenSslAesEcbFreshResult(benchmark::State& state) { RawAesEcb(state, true); }

// The whole image in one read into a buffer of the caller's.
void BM_KStreamWholeImage(benchmark::State& state) {
  const auto& cipher = Cipher();
  Kavra::Core::KStream stream(cipher, kKey);
  std::vector<uint8_t> out(cipher.size());
  for (auto _ : state) {
    stream.SetPosition(0);
    benchmark::DoNotOptimize(stream.Read(out, 0, static_cast<int>(out.size())));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * cipher.size()));
}

// What the host calls to load the game's assembly: ReadToEnd, a fresh result per call, page faults included
// (the headline figure).
void BM_KStreamReadToEnd(benchmark::State& state) {
  const auto& cipher = Cipher();
  Kavra::Core::KStream stream(cipher, kKey);
  for (auto _ : state) {
    stream.SetPosition(0);
    auto image = stream.ReadToEnd();
    benchmark::DoNotOptimize(image.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * cipher.size()));
}

// A reader that pulls the image in chunks of state.range(0) bytes.
void BM_KStreamChunks(benchmark::State& state) {
  const auto& cipher = Cipher();
  Kavra::Core::KStream stream(cipher, kKey);
  const int chunk = static_cast<int>(state.range(0));
  std::vector<uint8_t> out(cipher.size());
  for (auto _ : state) {
    stream.SetPosition(0);
    for (std::size_t at = 0; at < out.size(); at += static_cast<std::size_t>(chunk))
      benchmark::DoNotOptimize(stream.Read(out, static_cast<int>(at), chunk));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * cipher.size()));
}

// Repeated and interleaved (see main), so that load from elsewhere on the machine hits baseline and
// candidates alike; the ratios use the medians.
#define KAVRA_BENCH(call) call->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true)
KAVRA_BENCH(BENCHMARK(BM_RawOpenSslAesEcb));
KAVRA_BENCH(BENCHMARK(BM_RawOpenSslAesEcbFreshResult));
KAVRA_BENCH(BENCHMARK(BM_KStreamWholeImage));
KAVRA_BENCH(BENCHMARK(BM_KStreamReadToEnd));
KAVRA_BENCH(BENCHMARK(BM_KStreamChunks)->Arg(4096)->Arg(65536));

}  // namespace

int main(int argc, char** argv) {
  if (!KavraBench::InitializeInterleaved(argc, argv)) return 1;
  KavraBench::FigureCollector collector;
  benchmark::RunSpecifiedBenchmarks(&collector);
  benchmark::Shutdown();

  const auto mbPerSecond = [&](const std::string& name) {
    return collector.MedianCounter(name, "bytes_per_second") / 1e6;
  };
  const double baseline = mbPerSecond("BM_RawOpenSslAesEcb");
  if (baseline <= 0) return 0;
  using KavraBench::Target;
  KavraBench::PrintFigure("KStream ReadToEnd vs raw AES-ECB", mbPerSecond("BM_KStreamReadToEnd"), baseline, "MB/s",
                          Target::RatioAtLeast(0.95));
  KavraBench::PrintFigure("KStream ReadToEnd vs raw AES-ECB into a fresh result", mbPerSecond("BM_KStreamReadToEnd"),
                          mbPerSecond("BM_RawOpenSslAesEcbFreshResult"), "MB/s", Target::None());
  KavraBench::PrintFigure("KStream Read into a buffer vs raw AES-ECB", mbPerSecond("BM_KStreamWholeImage"), baseline,
                          "MB/s", Target::None());
  for (const char* chunk : {"4096", "65536"})
    KavraBench::PrintFigure(std::string("KStream Read in ") + chunk + " byte chunks vs raw AES-ECB",
                            mbPerSecond(std::string("BM_KStreamChunks/") + chunk), baseline, "MB/s", Target::None());
  return 0;
}
