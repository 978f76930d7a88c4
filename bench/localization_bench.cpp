// Phrase tables: reading a 5,000-row table of 8 languages (rows per second) against finding the line ends of
// the same text (the floor of any reader), and 10,000 Localization::GetString lookups against bare hash-map
// lookups of the same keys, with the table loaded from a content package through the asset facade.

#include <benchmark/benchmark.h>

#include <unistd.h>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "content/asset_component.h"
#include "content/asset_component_config.h"
#include "core/time_mgr.h"
#include "engine/application.h"
#include "engine/clock.h"
#include "engine/engine_state.h"
#include "engine/frame_loop.h"
#include "engine/stored_settings.h"
#include "engine/test_web_backend.h"
#include "engine/web_request.h"
#include "figure.h"
#include "game/localization/localization.h"
#include "game/localization/phrase_table_reader.h"
#include "interleaved.h"
#include "package_builder.h"

namespace {

// TableText writes rows 0 to kRows - 1, and the lookup keys and the baseline map use the same
// range, so each key looked up exists in both. The figure label in main spells out 5,000 and 8 as
// text and has to change with these constants.
constexpr int kRows = 5000;
constexpr int kLanguages = 8;
constexpr int kLookups = 10000;

// The table, the lookup keys, the baseline map and the load check all build their keys here, so
// they agree whatever the format is. Key(1) is "ui.panel.1.label".
std::string Key(int row) { return "ui.panel." + std::to_string(row) + ".label"; }

// A table like the game's: quoted cells with commas and doubled quotes now and then, CRLF line ends.
const std::string& TableText() {
  // Built once, on first use. Callers take the reference before their timed loop, so the building
  // is not measured.
  static const std::string text = [] {
    const char* languages[kLanguages] = {"zh-cn", "zh-tw", "en-us", "ja-jp", "ko-kr", "fr-fr", "de-de", "es-es"};
    std::string t = "key";
    for (const char* l : languages) t += std::string(",") + l;
    t += "\r\n";
    for (int row = 0; row < kRows; ++row) {
      t += Key(row);
      // Every seventh row gets quoted cells: row 7 in en-us becomes ,"第7行, ""en-us""" where the
      // comma belongs to the cell and each doubled quote stands for one. Row 1 gets the plain
      // ,text 1 in en-us.
      for (int l = 0; l < kLanguages; ++l)
        t += row % 7 == 0 ? ",\"第" + std::to_string(row) + "行, \"\"" + languages[l] + "\"\"\""
                          : ",text " + std::to_string(row) + " in " + languages[l];
      t += "\r\n";
    }
    return t;
  }();
  return text;
}

void BM_TableLoad(benchmark::State& state) {
  const std::string& text = TableText();
  for (auto _ : state) {
    // A new table per iteration, so no read starts from a filled one; making and destroying it is
    // part of the measured time.
    Kavra::Core::PhraseTable table;
    Kavra::Core::ReadPhraseTable(text, "bench.csv", Kavra::Core::PhraseTableFormat{}, table, [](const std::string&) {});
    benchmark::DoNotOptimize(table.Find("es-es"));
  }
  // Counts rows as items, which makes items_per_second the rows per second that main reads.
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_TableLoad)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// Baseline: a copy of the text and its line ends found with memchr.
void BM_TableLoad_Baseline_LineEnds(benchmark::State& state) {
  const std::string& text = TableText();
  for (auto _ : state) {
    std::string copy = text;
    size_t lines = 0;
    // After each hit ++p steps past the line feed. The text ends in one, so p finally reaches the
    // end, the remaining length is 0 and memchr returns null, which ends the loop.
    for (const char* p = copy.data();
         (p = static_cast<const char*>(std::memchr(p, '\n', copy.data() + copy.size() - p))); ++p)
      ++lines;
    benchmark::DoNotOptimize(lines);
  }
  // The loop passes 5,001 line ends, header included, but counts kRows like BM_TableLoad, so both
  // rates have the same unit.
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_TableLoad_Baseline_LineEnds)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The table shipped in a package of its own, initialised through the bundle manager.
class ShippedTable {
 public:
  ShippedTable()
      : folder_(std::filesystem::temp_directory_path() / ("kavra-l10n-bench-" + std::to_string(::getpid()))) {
    Engine::EngineState::Reset();
    // Time moves only when the loop below advances this clock, which the frame loop and TimeMgr
    // share.
    clock_ = std::make_shared<Engine::ManualClock>(100.0);
    Engine::FrameLoop::Get().SetClock(clock_);
    Kavra::Core::TimeMgr::SetClock(clock_);
    Engine::Application::SetWritableDataFolder((folder_ / "data").string());
    // The language is chosen before the table loads; the check at the end expects the en-us text.
    Engine::StoredSettings::SetString(Kavra::Core::Localization::LanguageSetting, "en-us");
    const auto src = folder_ / "src";
    std::filesystem::create_directories(src / "Assets/HotUpdateResources/TextAsset");
    // Binary mode keeps the CRLF line ends as they are. The temporary stream closes at the end of
    // the statement, so the file is complete before BuildPackage reads it.
    std::ofstream(src / std::string(Kavra::Core::Localization::CsvLoc), std::ios::binary) << TableText();
    std::ofstream(src / "pack.json") << "{\"bundles\": [{\"name\": \"text/l10n.ab\", \"assets\": [\""
                                     << Kavra::Core::Localization::CsvLoc << "\"]}]}";
    Kavra::Pack::PackOptions options;
    options.source = src;
    options.output = folder_ / "shipped";
    // The same name has to appear in DefaultBundlePackageName and in the Initialize call below.
    options.package = "Main";
    options.buildTime = "2024-06-01 10:00:00";
    Kavra::Pack::BuildPackage(options);
    Vessa::AssetComponentConfig::AssetLoadMode = Vessa::AssetLoadMode::Local;
    Vessa::AssetComponentConfig::DefaultBundlePackageName = "Main";
    Vessa::AssetComponentConfig::SetLocalBundlePath((folder_ / "shipped").string());
    Vessa::AssetComponentConfig::SetHotfixPath((folder_ / "writable").string());
    web_->ServeLocalFiles(true);
    Engine::WebRequests::SetBackend(web_);
    auto task = Vessa::AssetComponent::Initialize("Main", std::nullopt);
    // Initialisation needs frames to make progress. 200 steps of 0.02 s give it at most 4 s of
    // clock time; after that the loop gives up and ok_ stays false.
    for (int i = 0; i < 200 && !task.IsCompleted(); ++i) {
      clock_->Advance(0.02);
      Engine::FrameLoop::Get().Step(0.02f);
    }
    // Result is asked for only once the task has completed. Row 1 is not a multiple of 7, so its
    // text is the plain form.
    ok_ = task.IsCompleted() && task.Result() && Kavra::Core::Localization::GetString(Key(1)) == "text 1 in en-us";
  }
  ~ShippedTable() {
    Kavra::Core::Localization::Reset();
    Vessa::AssetComponent::Reset();
    Engine::WebRequests::Reset();
    Kavra::Core::TimeMgr::SetClock(nullptr);
    Engine::EngineState::Reset();
    std::error_code ignored;
    // The folder goes last, after the state that was pointed at it is reset. The error_code
    // overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(folder_, ignored);
  }
  bool Ok() const { return ok_; }

 private:
  std::filesystem::path folder_;
  std::shared_ptr<Engine::ManualClock> clock_;
  std::shared_ptr<Engine::TestWebBackend> web_ = std::make_shared<Engine::TestWebBackend>();
  bool ok_ = false;
};

const std::vector<std::string>& LookupKeys() {
  static const std::vector<std::string> keys = [] {
    std::vector<std::string> k;
    // 7919 shares no factor with 5,000, so the rows come in scattered order (0, 2919, 838, ...)
    // and 10,000 steps visit each row exactly twice.
    for (int i = 0; i < kLookups; ++i) k.push_back(Key((i * 7919) % kRows));
    return k;
  }();
  return keys;
}

void BM_GetString(benchmark::State& state) {
  // Built and torn down on each call of the benchmark function, outside the timed loop.
  ShippedTable shipped;
  if (!shipped.Ok()) {
    state.SkipWithError("the shipped table did not load");
    return;
  }
  const std::vector<std::string>& keys = LookupKeys();
  for (auto _ : state)
    for (const std::string& key : keys) benchmark::DoNotOptimize(Kavra::Core::Localization::GetString(key));
  state.SetItemsProcessed(state.iterations() * kLookups);
}
BENCHMARK(BM_GetString)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// Baseline: the same keys in a bare hash map of the same texts.
void BM_GetString_Baseline_HashMap(benchmark::State& state) {
  std::unordered_map<std::string, std::string> map;
  // Holds every row, so the find in the timed loop always hits and its result can be dereferenced
  // without a check.
  for (int row = 0; row < kRows; ++row) map.emplace(Key(row), "text " + std::to_string(row) + " in en-us");
  const std::vector<std::string>& keys = LookupKeys();
  for (auto _ : state)
    for (const std::string& key : keys) benchmark::DoNotOptimize(map.find(key)->second);
  state.SetItemsProcessed(state.iterations() * kLookups);
}
BENCHMARK(BM_GetString_Baseline_HashMap)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  if (!KavraBench::InitializeInterleaved(argc, argv)) return 1;
  KavraBench::FigureCollector collector;
  benchmark::RunSpecifiedBenchmarks(&collector);
  benchmark::Shutdown();
  const double rows = collector.MedianCounter("BM_TableLoad", "items_per_second");
  const double rowsFloor = collector.MedianCounter("BM_TableLoad_Baseline_LineEnds", "items_per_second");
  // Either value can be missing, for instance when a filter leaves a benchmark out, so the figure
  // is printed only when both are positive.
  if (rows > 0 && rowsFloor > 0)
    KavraBench::PrintFigure("phrase table 5,000 rows x 8 languages read, rows/s vs line ends", rows, rowsFloor,
                            "rows/s", KavraBench::Target::None());
  // One iteration makes kLookups lookups: a median of 500,000 ns gives 50 ns per lookup.
  const double lookup = collector.MedianNs("BM_GetString") / kLookups;
  const double bare = collector.MedianNs("BM_GetString_Baseline_HashMap") / kLookups;
  if (lookup > 0 && bare > 0)
    KavraBench::PrintFigure("Localization::GetString per lookup vs a bare hash map", lookup, bare, "ns",
                            KavraBench::Target::None());
  return 0;
}
