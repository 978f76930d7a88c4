// Binding a scene of 5,000 class-binding entries with 10 member values each, against the same 50,000 field
// writes straight through Runtime::Field (values already converted), in one run:
//   FieldWrites   the baseline: 5,000 instances of HotUpdateScripts.Binding.Tuned, 10 Field::Set each
//   BindScene     ClassBindMgr::DoBind over 5,000 components, one entry each: create the instance and its
//                 adaptor, parse and write the 10 stored values, activate; then the frame that wakes them
//                 and removes the binding components, and the frame that destroys the objects (entries per
//                 second reported)
// Prints the binding's cost per entry against the baseline's 10 writes. The fixture is the boot fixture.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "bench/boot_domain.h"
#include "bench/figure.h"
#include "bench/interleaved.h"
#include "bridge/bridge_adaptors.h"
#include "bridge/class_bind.h"
#include "bridge/class_bind_mgr.h"
#include "bridge/class_bind_plain_adapter.h"
#include "bridge/class_bind_settings.h"
#include "bridge/hot_domains.h"
#include "bridge/load_interpreter.h"
#include "core/life_cycle.h"
#include "engine/application.h"
#include "engine/engine_state.h"
#include "engine/frame_loop.h"
#include "engine/scene_object.h"
#include "runtime/class.h"
#include "runtime/domain.h"
#include "runtime/gc_handle.h"
#include "runtime/member.h"

namespace {

constexpr int kEntries = 5000;
constexpr int kFields = 10;

using Kavra::Core::ClassBind;
using Kavra::Core::ClassData;
using Kavra::Core::ClassField;
using Kavra::Core::FieldType;

Runtime::Domain* g_domain = nullptr;
std::vector<double> g_writesNs, g_bindNs;  // one per iteration

ClassField Field(const char* name, FieldType type, std::string value = {}) {
  ClassField f;
  f.fieldName = name;
  f.fieldType = type;
  f.value = std::move(value);
  return f;
}

ClassData TunedEntry() {
  ClassData data;
  data.classNamespace = "HotUpdateScripts.Binding";
  data.className = "Tuned";
  data.fields = {Field("a", FieldType::Number, "42"),    Field("b", FieldType::Number, "1.5"),
                 Field("c", FieldType::Number, "-2.25"), Field("d", FieldType::String, "name"),
                 Field("e", FieldType::Bool, "true"),    Field("f", FieldType::Number, "5000000000"),
                 Field("g", FieldType::Vector2),         Field("h", FieldType::Vector3),
                 Field("i", FieldType::Color),           Field("j", FieldType::Rect)};
  data.fields[6].v2 = {1, 2};
  data.fields[7].v3 = {1, 2, 3};
  data.fields[8].color = {1, 0.5f, 0.25f, 1};
  data.fields[9].r = {0, 0, 10, 20};
  return data;
}

void FlushFrame() { Engine::FrameLoop::Get().Step(1.0f / 60); }

void BM_FieldWrites(benchmark::State& state) {
  Runtime::Class& type = *g_domain->FindClass("HotUpdateScripts.Binding.Tuned");
  std::vector<Runtime::GcHandle> instances;
  for (int i = 0; i < kEntries; ++i) instances.push_back(Runtime::GcHandle::Strong(type.Instantiate()));
  const Runtime::Field* fields[kFields];
  const char* names[kFields] = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"};
  for (int i = 0; i < kFields; ++i) fields[i] = type.FindField(names[i]);
  const Engine::Vector2 v2{1, 2};
  const Engine::Vector3 v3{1, 2, 3};
  const Engine::Color color{1, 0.5f, 0.25f, 1};
  const Engine::Rect rect{0, 0, 10, 20};
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    for (const Runtime::GcHandle& handle : instances) {
      Runtime::ObjectRef self = handle.Target();
      fields[0]->Set(self, int32_t{42});
      fields[1]->Set(self, 1.5f);
      fields[2]->Set(self, -2.25);
      fields[3]->Set(self, "name");
      fields[4]->Set(self, true);
      fields[5]->Set(self, int64_t{5000000000});
      fields[6]->Set(self, v2);
      fields[7]->Set(self, v3);
      fields[8]->Set(self, color);
      fields[9]->Set(self, rect);
    }
    g_writesNs.push_back(std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count());
  }
  state.counters["entries/s"] = benchmark::Counter(kEntries, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_BindScene(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<Engine::SceneObject*> objects;
    std::vector<ClassBind*> binds;
    for (int i = 0; i < kEntries; ++i) {
      Engine::SceneObject& object = Engine::SceneObject::Create("Tuned" + std::to_string(i));
      ClassBind& cb = object.AddComponent<ClassBind>();
      cb.scriptsToBind.emplace_back(TunedEntry());
      objects.push_back(&object);
      binds.push_back(&cb);
    }
    state.ResumeTiming();
    auto start = std::chrono::steady_clock::now();
    Kavra::Core::ClassBindMgr::DoBind(std::span<ClassBind* const>(binds));
    const bool bound = binds.front()->scriptsToBind[0]->BoundData;
    FlushFrame();  // the wake-up: the dispatcher runs the queued "Awake"s, the binding components go
    const auto* last = objects.back()->GetComponent<Kavra::Core::DO_NOT_USE::ClassBindPlainAdapter::Adaptor>();
    const bool woken = last != nullptr && last->awaked;
    for (Engine::SceneObject* object : objects) Engine::Object::Destroy(object);
    FlushFrame();  // the teardown
    g_bindNs.push_back(std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count());
    if (!bound || !woken) state.SkipWithError("the entries were not bound and woken");
  }
  state.counters["entries/s"] = benchmark::Counter(kEntries, benchmark::Counter::kIsIterationInvariantRate);
}

// Repetitions of the two run interleaved, so load from elsewhere weighs on both alike.
BENCHMARK(BM_FieldWrites)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(7);
BENCHMARK(BM_BindScene)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(7);

}  // namespace

int main(int argc, char** argv) {
  g_domain = &KavraBench::StartBootDomain("class-bind-bench");

  if (!KavraBench::InitializeInterleaved(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  const double writesNs = KavraBench::Median(g_writesNs), bindNs = KavraBench::Median(g_bindNs);
  if (writesNs > 0 && bindNs > 0) {
    std::printf("binding per entry: %.0f ns; its 10 straight field writes: %.0f ns; ratio %.1fx (medians)\n",
                bindNs / kEntries, writesNs / kEntries, bindNs / writesNs);
    KavraBench::PrintFigure("class binding per entry vs its raw field writes", bindNs / kEntries, writesNs / kEntries,
                            "ns", KavraBench::Target::RatioAtMost(2));
  }
  Kavra::Core::HotDomains::Reset();
  return 0;
}
