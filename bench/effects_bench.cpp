// Interface effects against their floors, in one run:
//   StreamCopy        the floor of any triangle effect: a 2,000-glyph text mesh's triangle stream taken out and
//                     put back (12,000 vertices)
//   Outline           the outline effect's mesh step on the same mesh
//   OutlineShadow     the same with the shadow copy and its gradient
//   RaycastPlain      a raycast through 1,000 maskable graphics on one canvas, none of them filtered (the floor)
//   RaycastFiltered   the same with a raycast filter on each graphic (a segmented circle's crossing test)
// Items are vertices and raycasts, so the rates read vertices per second and raycasts per second; the
// ratios to the floors come last (fastest and median of 15 repetitions each, run interleaved).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "bench/figure.h"
#include "bench/interleaved.h"
#include "engine/application.h"
#include "engine/clock.h"
#include "engine/engine_state.h"
#include "engine/frame_loop.h"
#include "engine/scene_object.h"
#include "game/effects/circle_image.h"
#include "game/effects/outline_self.h"
#include "ui/canvas.h"
#include "ui/image.h"
#include "ui/material.h"
#include "ui/mesh_builder.h"
#include "ui/raycaster.h"
#include "ui/ui_registration.h"
#include "ui/ui_transform.h"

namespace {

// Each glyph is a quad of two triangles, so 2,000 glyphs make 2,000 × 6 = 12,000 stream vertices.
constexpr int kGlyphs = 2000;
constexpr int kGraphics = 1000;

// What the benchmark functions share. The mesh is held by value, while the pointers refer to
// components and objects created in the engine's scene.
struct Setup {
  Engine::UI::MeshBuilder text;  // the glyph quads as a text graphic fills them
  Kavra::Game::Outline_Self* outline = nullptr;
  Kavra::Game::Outline_Self* shadowed = nullptr;
  Engine::SceneObject* plainCanvas = nullptr;
  Engine::SceneObject* filteredCanvas = nullptr;
};
// Benchmark functions receive only their state, so they reach the fixture through this pointer. It
// refers to a local of main() and must be set before the benchmarks run.
Setup* g_setup = nullptr;

void MakeText(Engine::UI::MeshBuilder& mesh) {
  for (int i = 0; i < kGlyphs; ++i) {
    const float x = static_cast<float>(i % 100) * 12, y = static_cast<float>(i / 100) * 24;
    const float u = static_cast<float>(i % 16) / 16, v = static_cast<float>(i / 16 % 16) / 16;
    const Engine::Color c = Engine::Color::White();
    const Engine::UI::UiVertex quad[4] = {Engine::UI::UiVertex::At({x, y, 0}, c, {u, v}),
                                          Engine::UI::UiVertex::At({x, y + 20, 0}, c, {u, v + 0.0625f}),
                                          Engine::UI::UiVertex::At({x + 10, y + 20, 0}, c, {u + 0.0625f, v + 0.0625f}),
                                          Engine::UI::UiVertex::At({x + 10, y, 0}, c, {u + 0.0625f, v})};
    mesh.AddQuad(quad);
  }
}

// Runs one mesh step per iteration: the given effect, or with a null effect the bare stream round
// trip that serves as the floor.
void RunStep(benchmark::State& state, Kavra::Game::Outline_Self* effect) {
  Engine::UI::MeshBuilder mesh;
  std::vector<Engine::UI::UiVertex> stream;
  for (auto _ : state) {
    // The step changes the mesh in place, so each iteration starts from a fresh copy; otherwise an
    // effect would work on its own previous output. The copy is timed in the floor and the effects
    // alike.
    mesh = g_setup->text;
    if (effect != nullptr) {
      effect->ModifyMesh(mesh);
    } else {
      mesh.GetTriangleStream(stream);
      mesh.SetTriangleStream(stream);
    }
    benchmark::DoNotOptimize(mesh.Vertices().data());
  }
  // Counts the vertices going in, not those an effect adds, so the three rates share one measure.
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(g_setup->text.IndexCount()));
}

void BM_StreamCopy(benchmark::State& state) { RunStep(state, nullptr); }
void BM_Outline(benchmark::State& state) { RunStep(state, g_setup->outline); }
void BM_OutlineShadow(benchmark::State& state) { RunStep(state, g_setup->shadowed); }

// RaycastAll() takes only a point and no canvas, so the canvas not being measured is switched off
// before the loop.
void RunRaycasts(benchmark::State& state, Engine::SceneObject* active, Engine::SceneObject* idle) {
  active->SetActive(true);
  idle->SetActive(false);
  int i = 0;
  for (auto _ : state) {
    // Walks the point over a 1920 × 1080 area in a fixed sequence, the same for both canvases: i =
    // 100 gives 3700 % 1920 = 1780 and 5300 % 1080 = 980.
    const Engine::Vector2 point(static_cast<float>(37 * i % 1920), static_cast<float>(53 * i % 1080));
    ++i;
    benchmark::DoNotOptimize(Engine::UI::Raycaster::RaycastAll(point));
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_RaycastPlain(benchmark::State& state) { RunRaycasts(state, g_setup->plainCanvas, g_setup->filteredCanvas); }
void BM_RaycastFiltered(benchmark::State& state) { RunRaycasts(state, g_setup->filteredCanvas, g_setup->plainCanvas); }

double Fastest(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }
// The statistic's name "min" is what Collector looks for. Only aggregates are reported, so single
// repetitions don't reach the reporter.
#define KAVRA_EFFECTS_BENCH(name)         \
  BENCHMARK(name)                         \
      ->Unit(benchmark::kMicrosecond)     \
      ->Repetitions(15)                   \
      ->ComputeStatistics("min", Fastest) \
      ->ReportAggregatesOnly(true)
KAVRA_EFFECTS_BENCH(BM_StreamCopy);
KAVRA_EFFECTS_BENCH(BM_Outline);
KAVRA_EFFECTS_BENCH(BM_OutlineShadow);
KAVRA_EFFECTS_BENCH(BM_RaycastPlain);
KAVRA_EFFECTS_BENCH(BM_RaycastFiltered);

// Keeps the fastest and the median time of each benchmark, next to what the base class collects
// for PrintFigure-style reports.
class Collector : public KavraBench::FigureCollector {
 public:
  struct Times {
    double fastest = 0, median = 0;
  };
  std::map<std::string, Times> times;
  void ReportRuns(const std::vector<Run>& runs) override {
    // The base class must still see the runs, or its own collecting and reporting would stop.
    FigureCollector::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Aggregate) continue;
      // Keyed by the bare function name, without the repetition suffix of the full name, so
      // ratio() can look up "BM_Outline" as written. The minimum and the median arrive as separate
      // runs and fill the same entry.
      Times& t = times[run.run_name.function_name];
      if (run.aggregate_name == "min") t.fastest = run.GetAdjustedRealTime();
      if (run.aggregate_name == "median") t.median = run.GetAdjustedRealTime();
    }
  }
};

// Places 1,000 graphics in 40 columns and 25 rows, from (-940, -520) to (932, 488). They are 120
// wide and high but only 48 and 42 apart, so they overlap: an inner point lies on about seven of
// them (14400 / 2016), and a raycast has several candidates to test.
Engine::SceneObject& MakeGraphics(const char* name, bool filtered) {
  Engine::SceneObject& canvas = Engine::UI::CreateUiObject(name);
  canvas.AddComponent<Engine::UI::Canvas>();
  for (int i = 0; i < kGraphics; ++i) {
    Engine::SceneObject& o = Engine::UI::CreateUiObject("graphic", &canvas.GetTransform());
    Engine::UI::UiTransformOf(o)->SetSizeDelta({120, 120});
    Engine::UI::UiTransformOf(o)->SetAnchoredPosition(
        {static_cast<float>(i % 40) * 48 - 940, static_cast<float>(i / 40) * 42 - 520});
    if (filtered) {
      auto& circle = o.AddComponent<Kavra::Game::CircleImage>();
      // The segment count is set before Rebuild(), so that the rebuild works with 24 segments.
      circle.segements = 24;
      circle.Rebuild();
    } else {
      o.AddComponent<Engine::UI::Image>();
    }
  }
  return canvas;
}

}  // namespace

// Builds the text mesh, the two outline effects and the two canvases once, runs the benchmarks on
// them, and prints each effect's ratio to its floor.
int main(int argc, char** argv) {
  if (!KavraBench::InitializeInterleaved(argc, argv)) return 1;
  Engine::EngineState::Reset();
  // A manual clock keeps engine time from following the wall clock while the benchmarks run.
  Engine::FrameLoop::Get().SetClock(std::make_shared<Engine::ManualClock>());
  Engine::Application::SetPlaying(true);
  Engine::UI::ResetUiState();
  Engine::UI::RegisterUiComponents();
  Engine::UI::Shader::Register(Kavra::Game::Outline_Self::sOutlineShaderPath,
                               Kavra::Game::Outline_Self::sOutlineShader);

  Setup setup;
  MakeText(setup.text);
  Engine::SceneObject& textCanvas = Engine::UI::CreateUiObject("Text");
  textCanvas.AddComponent<Engine::UI::Canvas>();
  Engine::SceneObject& label = Engine::UI::CreateUiObject("Label", &textCanvas.GetTransform());
  label.AddComponent<Engine::UI::Image>();
  setup.outline = &label.AddComponent<Kavra::Game::Outline_Self>();
  Engine::SceneObject& shadowLabel = Engine::UI::CreateUiObject("Shadowed", &textCanvas.GetTransform());
  shadowLabel.AddComponent<Engine::UI::Image>();
  setup.shadowed = &shadowLabel.AddComponent<Kavra::Game::Outline_Self>();
  Engine::Gradient gradient;
  // The shadow fades from black to blue while its alpha falls from 1 to 0.5. The gradient is used
  // only with both flags below set; the plain outline keeps its defaults.
  gradient.SetKeys({{Engine::Color::Black(), 0}, {Engine::Color::Blue(), 1}}, {{1, 0}, {0.5f, 1}});
  setup.shadowed->shadowGradient = gradient;
  setup.shadowed->bUseShadow = true;
  setup.shadowed->bUseShadowGradient = true;
  setup.plainCanvas = &MakeGraphics("Plain", false);
  setup.filteredCanvas = &MakeGraphics("Filtered", true);
  g_setup = &setup;

  Collector collector;
  benchmark::RunSpecifiedBenchmarks(&collector);
  // Looking up a name that didn't run, such as a floor excluded by a filter, inserts zero times,
  // and the check on the floor then skips the line instead of dividing by zero. The first
  // reference stays valid through the second lookup because a std::map insertion moves no
  // elements.
  auto ratio = [&](const char* name, const char* floor) {
    const auto& a = collector.times[name];
    const auto& b = collector.times[floor];
    if (b.fastest > 0 && b.median > 0) {
      std::printf("  %s / %s: %.2f fastest repetitions, %.2f medians\n", name, floor, a.fastest / b.fastest,
                  a.median / b.median);
      // Adding 3 skips the "BM_" prefix, giving "Outline vs StreamCopy". The times are in
      // microseconds because the benchmarks are registered with that unit.
      KavraBench::PrintFigure(std::string(name + 3) + " vs " + (floor + 3), a.median, b.median, "us",
                              KavraBench::Target::None());
    }
  };
  std::printf("\nagainst the floors (%d glyphs, %d graphics):\n", kGlyphs, kGraphics);
  ratio("BM_Outline", "BM_StreamCopy");
  ratio("BM_OutlineShadow", "BM_StreamCopy");
  ratio("BM_RaycastFiltered", "BM_RaycastPlain");
  benchmark::Shutdown();
  Engine::EngineState::Reset();
  return 0;
}
