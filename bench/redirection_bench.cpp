// Engine calls of game code that reach its own classes, each against the native component road in one run:
//   GetComponent_Native    game code's GetComponent<T> of a native T (ClassBind), the last of 10 components
//   GetComponent_Managed   the same with a managed T (a game class hosted by its adaptor), also the last of 10
//   SendDown_Native        the engine's own SendMessageDown over 1,000 objects with a native receiver each
//   SendDown_Managed       game code's SendMessageDown over 1,000 objects with a managed receiver each
// Prints the ratios. The fixture is the boot fixture.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/boot_domain.h"
#include "bench/figure.h"
#include "bench/interleaved.h"
#include "bridge/bridge_adaptors.h"
#include "bridge/class_bind.h"
#include "bridge/class_bind_engine_objects.h"
#include "bridge/class_bind_settings.h"
#include "bridge/component_redirections.h"
#include "bridge/hot_domains.h"
#include "bridge/load_interpreter.h"
#include "core/life_cycle.h"
#include "engine/application.h"
#include "engine/engine_state.h"
#include "engine/log.h"
#include "engine/scene_object.h"
#include "runtime/class.h"
#include "runtime/domain.h"
#include "runtime/gc_handle.h"
#include "runtime/member.h"
#include "runtime/method.h"

namespace {

constexpr int kLookups = 1000;  // per managed call, so the call from native code does not weigh
// Has to equal what Hierarchy builds, 1 + 9 + 90 + 900; it only scales the objects/s counters and
// does not size the tree.
constexpr int kObjects = 1000;

// Set at the start of main, before any benchmark runs; the helpers below dereference it without a
// check.
Runtime::Domain* g_domain = nullptr;
// Slots 0 and 1 hold ns per lookup, native then managed; slots 2 and 3 hold ns per whole send, in
// the same order. Each iteration overwrites its slot, so main sees the last one.
double g_ns[4] = {};

// Drops log messages and exceptions, so logging adds no output to the timed calls.
struct Quiet final : Engine::ILogHandler {
  void LogFormat(Engine::LogType, const Engine::Object*, std::string_view, std::span<const Engine::LogArg>) override {}
  void LogException(const Engine::Exception&, const Engine::Object*) override {}
};

// Answers "Ping" natively.
class PingReceiver final : public Engine::Component {
 public:
  // Lets BM_SendDown_Native check after the loop that messages arrived.
  int pings = 0;
  bool ReceiveMessage(std::string_view method, Engine::MessageArgs args) override {
    // Other messages keep the base class's handling.
    if (method != "Ping") return Component::ReceiveMessage(method, args);
    ++pings;
    return true;
  }
};

// The name has to exist in the loaded domain, since the result is dereferenced directly; the same
// holds for the method in Loop.
Runtime::Class& Type(const char* name) { return *g_domain->FindClass(name); }
Runtime::Method& Loop(const char* name, int params) {
  return *Type("HotUpdateScripts.Redirections.Loops").FindMethod(name, params);
}
// Gives the managed object that stands for an engine object. Callers put it in a strong GcHandle,
// which keeps it from being collected while they loop.
Runtime::ObjectRef Face(Engine::Object& object) {
  return Kavra::Core::ClassBindEngineObjects::Wrap(*g_domain, &object);
}

// Transform, 8 managed fillers, then `last`.
Engine::SceneObject& TenComponents(const char* name, bool managedLast) {
  // The component searched for is added last, behind the same fillers in both cases, so the native
  // and managed lookups differ only in the kind of T.
  Engine::SceneObject& object = Engine::SceneObject::Create(name);
  for (int i = 0; i < 8; ++i)
    Kavra::Core::ComponentRedirections::DoAddComponent(Type("HotUpdateScripts.Redirections.Receiver"), object,
                                                       *g_domain);
  if (managedLast)
    Kavra::Core::ComponentRedirections::DoAddComponent(Type("HotUpdateScripts.Redirections.Counter"), object,
                                                       *g_domain);
  else
    object.AddComponent<Kavra::Core::ClassBind>();
  return object;
}

// Shared body of the two lookup benchmarks. A managed loop does kLookups lookups per call and
// returns how many succeeded; ns receives the time of one lookup.
void Lookups(benchmark::State& state, bool managed, double& ns) {
  Engine::SceneObject& object = TenComponents(managed ? "Managed" : "Native", managed);
  Runtime::GcHandle face = Runtime::GcHandle::Strong(Face(object));
  Runtime::Method& loop = Loop(managed ? "GetCounters" : "GetClassBinds", 2);
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    int found = loop.Invoke(nullptr, {face, kLookups}).Unbox<int32_t>();
    // Divides the whole call by its lookups: 200,000 ns for 1,000 lookups is stored as 200.
    ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() / kLookups;
    // A single miss makes the count fall short, so a fast failure cannot pass as a fast lookup.
    if (found != kLookups) state.SkipWithError("the component was not found");
  }
  // The invariant rate multiplies by the iteration count before dividing by time, so the value
  // given is for one iteration.
  state.counters["lookups/s"] = benchmark::Counter(kLookups, benchmark::Counter::kIsIterationInvariantRate);
  // Removes the object at once, so it does not stay around for later runs.
  Engine::Object::DestroyNow(&object);
}

void BM_GetComponent_Native(benchmark::State& state) { Lookups(state, false, g_ns[0]); }
void BM_GetComponent_Managed(benchmark::State& state) { Lookups(state, true, g_ns[1]); }

// A root, 9 children, 90 grandchildren, 900 great-grandchildren.
Engine::SceneObject& Hierarchy(bool managed) {
  // Every object, root included, gets exactly one receiver, native or managed, so both trees have
  // the same shape.
  auto receive = [managed](Engine::SceneObject& object) {
    if (managed)
      Kavra::Core::ComponentRedirections::DoAddComponent(Type("HotUpdateScripts.Redirections.Ticker"), object,
                                                         *g_domain);
    else
      object.AddComponent<PingReceiver>();
  };
  Engine::SceneObject& root = Engine::SceneObject::Create("Root");
  receive(root);
  std::vector<Engine::SceneObject*> level{&root};
  // Builds the tree level by level: 1 parent x 9 gives 9, 9 x 10 gives 90, and 90 x 10 gives 900.
  // The new level becomes the parents of the next round.
  for (int fanOut : {9, 10, 10}) {
    std::vector<Engine::SceneObject*> next;
    for (Engine::SceneObject* parent : level)
      for (int i = 0; i < fanOut; ++i) {
        Engine::SceneObject& child = Engine::SceneObject::Create("Node");
        child.GetTransform().SetParent(&parent->GetTransform(), false);
        receive(child);
        next.push_back(&child);
      }
    level = std::move(next);
  }
  return root;
}

void BM_SendDown_Native(benchmark::State& state) {
  Engine::SceneObject& root = Hierarchy(false);
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    root.SendMessageDown("Ping", Engine::MessageReceiver::Optional);
    // The time of one pass over the whole tree, not per object.
    g_ns[2] = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
  }
  // Looks at the root's receiver only; a count of zero there means that the send did not even
  // reach the first object.
  if (root.GetComponent<PingReceiver>()->pings == 0) state.SkipWithError("nothing was delivered");
  state.counters["objects/s"] = benchmark::Counter(kObjects, benchmark::Counter::kIsIterationInvariantRate);
  Engine::Object::DestroyNow(&root);
}

void BM_SendDown_Managed(benchmark::State& state) {
  Engine::SceneObject& root = Hierarchy(true);
  Runtime::GcHandle face = Runtime::GcHandle::Strong(Face(root));
  Runtime::Method& send = Loop("SendDown", 1);
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    // One call from native code starts the whole send, so its entry cost is spread over 1,000
    // receivers.
    send.Invoke(nullptr, {face});
    g_ns[3] = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
  }
  state.counters["objects/s"] = benchmark::Counter(kObjects, benchmark::Counter::kIsIterationInvariantRate);
  Engine::Object::DestroyNow(&root);
}

BENCHMARK(BM_GetComponent_Native)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GetComponent_Managed)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SendDown_Native)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SendDown_Managed)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  // The domain has to exist before a benchmark looks up a fixture class.
  g_domain = &KavraBench::StartBootDomain("redirection-bench");
  Engine::Debug::Logger().SetLogHandler(std::make_shared<Quiet>());

  if (!KavraBench::InitializeInterleaved(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (g_ns[0] > 0 && g_ns[1] > 0)
    KavraBench::PrintFigure("GetComponent<T> of a managed T among 10 vs a native T", g_ns[1], g_ns[0], "ns",
                            KavraBench::Target::None());
  // The slots hold ns per pass, and dividing by 1,000 turns them into microseconds: 250,000 ns
  // prints as 250 us.
  if (g_ns[2] > 0 && g_ns[3] > 0)
    KavraBench::PrintFigure("SendMessageDown over 1,000 objects, managed vs native receivers", g_ns[3] / 1000,
                            g_ns[2] / 1000, "us", KavraBench::Target::None());
  // Comes after all benchmarks, whose handles and methods belong to the domain.
  Kavra::Core::HotDomains::Reset();
  return 0;
}
