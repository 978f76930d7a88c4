// An update of 500 small bundle files from the loopback content server (tests/support/content_server.py)
// against the baseline `curl --parallel --parallel-max 8` fetching the same 500 files from the same server
// in the same run (target: the update takes at most 1.2 × curl's time). The update is the whole check
// (version road, empty writable folder) and the download with its CRC records and stored logs; curl only
// writes the files. Prints the ratio after the table.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "bench/figure.h"
#include "bench/interleaved.h"
#include "content/asset_component.h"
#include "content/asset_component_config.h"
#include "content/update_bundle_data_info.h"
#include "engine/log.h"
#include "engine/web_request.h"
#include "package_builder.h"
#include "support/content_server.h"

namespace {

namespace fs = std::filesystem;

constexpr int kFiles = 500;
constexpr size_t kFileBytes = 2048;

struct World {
  fs::path root;
  std::vector<std::string> names;
  std::unique_ptr<KavraTest::ContentServer> server;

  World() {
    root = fs::temp_directory_path() / ("kavra-update-bench-" + std::to_string(::getpid()));
    fs::remove_all(root);
    const fs::path src = root / "src";
    nlohmann::json config;
    config["bundles"] = nlohmann::json::array();
    std::mt19937 rng(11);
    for (int i = 0; i < kFiles; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "bundle%03d.ab", i);
      names.emplace_back(name);
      const std::string asset = "Assets/Data/" + std::string(name) + ".bytes";
      fs::create_directories((src / asset).parent_path());
      std::string bytes(kFileBytes, '\0');
      for (char& c : bytes) c = static_cast<char>(rng());
      std::ofstream(src / asset, std::ios::binary) << bytes;
      config["bundles"].push_back({{"name", name}, {"assets", {asset}}});
    }
    std::ofstream(src / "pack.json") << config.dump();
    Kavra::Pack::PackOptions options;
    options.source = src;
    options.output = root / "server";
    options.package = "Main";
    options.version = 2;
    Kavra::Pack::BuildPackage(options);
    server = std::make_unique<KavraTest::ContentServer>(root / "server");
  }
  ~World() {
    server.reset();
    std::error_code ec;
    fs::remove_all(root, ec);
  }
};

World& TheWorld() {
  static World world;
  return world;
}

// Baseline: curl fetching the 500 files, eight at a time, into a fresh folder.
void BM_CurlParallel8(benchmark::State& state) {
  World& world = TheWorld();
  const fs::path out = world.root / "curl";
  const fs::path config = world.root / "curl.config";
  {
    std::ofstream cfg(config);
    for (const std::string& name : world.names)
      cfg << "url = \"" << world.server->Url() << "Main/" << name << "\"\noutput = \"" << (out / name).string()
          << "\"\n";
  }
  const std::string command =
      "curl --parallel --parallel-max 8 --silent --no-progress-meter --show-error --fail -K '" + config.string() + "'";
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove_all(out);
    fs::create_directories(out);
    state.ResumeTiming();
    if (std::system(command.c_str()) != 0) {
      state.SkipWithError("curl failed");
      break;
    }
  }
}

// The update: check and download of every file into an empty writable folder.
void BM_Update500(benchmark::State& state) {
  World& world = TheWorld();
  Engine::Debug::SetOutput([](Engine::LogType, const std::string&) {});
  Vessa::AssetComponentConfig::AssetLoadMode = Vessa::AssetLoadMode::Build;
  Vessa::AssetComponentConfig::BundleServerUrl = world.server->Url();
  Vessa::AssetComponentConfig::SetLocalBundlePath((world.root / "shipped").string());
  const fs::path writable = world.root / "writable";
  Vessa::AssetComponentConfig::SetHotfixPath(writable.string());
  const auto runUntil = [](const auto& task) {
    for (int i = 0; i < 100000 && !task.IsCompleted(); ++i) {
      Engine::WebRequests::WaitForCompletion(0.05);
      Engine::WebRequests::DeliverCompletions();
    }
    return task.IsCompleted();
  };
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove_all(writable);
    state.ResumeTiming();
    auto check = Vessa::AssetComponent::CheckAllBundlePackageUpdate({{"Main", false}});
    if (!runUntil(check) || check.IsFaulted() || check.Result()->NeedDownLoadBundleCount != kFiles) {
      state.SkipWithError("the check failed");
      break;
    }
    auto download = Vessa::AssetComponent::DownLoadUpdate(check.Result());
    if (!runUntil(download) || download.IsFaulted() || !download.Result()) {
      state.SkipWithError("the download failed");
      break;
    }
  }
  Engine::Debug::ResetOutput();
}

// One update per repetition, repeated and interleaved with the baseline; the ratio uses the medians.
BENCHMARK(BM_CurlParallel8)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(7);
BENCHMARK(BM_Update500)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(7);

}  // namespace

int main(int argc, char** argv) {
  if (!KavraBench::InitializeInterleaved(argc, argv)) return 1;
  KavraBench::FigureCollector collector;
  try {
    TheWorld();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "update bench: %s\n", e.what());
    return 1;
  }
  benchmark::RunSpecifiedBenchmarks(&collector);
  benchmark::Shutdown();
  const double curl = collector.MedianNs("BM_CurlParallel8"), update = collector.MedianNs("BM_Update500");
  if (curl > 0 && update > 0)
    KavraBench::PrintFigure("500-file update vs curl --parallel-max 8, test content server", update / 1e6, curl / 1e6,
                            "ms", KavraBench::Target::RatioAtMost(1.2));
  return 0;
}
