/*
 * Starts the game from one boot component and tears it down again for a reload. Waking stores the
 * component in instance_; LoadHotUpdateCallback then fills a new domain through
 * LoadHotFixAssembly, initializes the managers and calls the two game entries. success_ is set
 * once an assembly has loaded and decides the outcome recorded at the end. HotReload goes from the
 * adaptors to the work that holds managed objects, then to the framework's own scene objects, and
 * loads scene 0 last.
 */
#include "bridge/init_kavra.h"

#include <algorithm>
#include <span>

#include "bridge/boot_setup.h"
#include "bridge/class_bind_mgr.h"
#include "bridge/dll_mgr.h"
#include "bridge/hot_domains.h"
#include "bridge/hot_update_loaded_helper.h"
#include "bridge/load_interpreter.h"
#include "content/asset_mgr.h"
#include "content/start_report.h"
#include "content/updater.h"
#include "core/coroutine_mgr.h"
#include "core/frame_stats.h"
#include "core/hot_adaptor.h"
#include "core/life_cycle.h"
#include "core/log.h"
#include "core/thread_mgr.h"
#include "core/tools.h"
#include "engine/application.h"
#include "engine/exception.h"
#include "engine/scene_manager.h"
#include "engine/scene_object.h"
#include "runtime/class.h"
#include "runtime/domain.h"
#include "runtime/managed_exception.h"
#include "runtime/method.h"

namespace Kavra::Core {

Engine::ObjectRef<InitKavra> InitKavra::instance_;

namespace {

// Set by the first start-up: from then on every new domain routes the task library's unobserved exceptions.
bool g_routeTaskExceptions = false;

// Runs before the game's assembly is loaded, so the class has to come with the fresh domain. If it
// or its method is missing, nothing is installed.
void RouteTaskExceptions(const Runtime::Domain& domain) {
  Runtime::Class* route = domain.FindClass("Kavra.Core.TaskExceptionLog");
  if (Runtime::Method* install = route ? route->FindMethod("Install", 0) : nullptr)
    install->Invoke(Runtime::ObjectRef());
}

// The error as the runtime prints it: type, message, inner chain, then the stack trace.
std::string FullText(const std::exception& error) {
  const auto* e = dynamic_cast<const Engine::Exception*>(&error);
  if (e == nullptr) return error.what();
  std::string text = e->Describe();
  std::string trace = e->StackTrace();
  // A managed exception's own stack trace takes the place of the engine one.
  if (const auto* managed = dynamic_cast<const Runtime::ManagedException*>(e)) trace = managed->ManagedStackTrace();
  if (!trace.empty()) text += "\n" + trace;
  return text;
}

std::span<const std::byte> Bytes(const std::vector<uint8_t>& bytes) { return std::as_bytes(std::span(bytes)); }

void DestroyObjectOf(Engine::Component* component) {
  if (Engine::Object::IsAlive(component)) Engine::Object::DestroyNow(&component->Owner());
}

// An integer is cast as it is, so 4 gives NoJIT and a value outside the enum passes through. Text
// must match one of the listed names exactly, otherwise this throws; other JSON types throw in the
// conversion to a string.
InterpreterJitFlag JitFlagFrom(const nlohmann::json& value) {
  if (value.is_number_integer()) return static_cast<InterpreterJitFlag>(value.get<int32_t>());
  const std::string name = value.get<std::string>();
  for (auto [text, flag] : {std::pair{"None", InterpreterJitFlag::None},
                            {"JITOnDemand", InterpreterJitFlag::JITOnDemand},
                            {"JITImmediately", InterpreterJitFlag::JITImmediately},
                            {"NoJIT", InterpreterJitFlag::NoJIT},
                            {"ForceInline", InterpreterJitFlag::ForceInline}})
    if (name == text) return flag;
  throw Engine::Exception::Argument("Unknown compile mode \"" + name + "\".");
}

}  // namespace

Runtime::Domain* InitKavra::Appdomain() { return HotDomains::Current(); }

// A setting absent from the scene keeps the value the component already has.
void InitKavra::ReadSettings(InitKavra& boot, const nlohmann::json& settings, const Engine::SceneReadContext&) {
  boot.key = settings.value("key", boot.key);
  boot.usePdb = settings.value("usePdb", boot.usePdb);
  boot.debug = settings.value("debug", boot.debug);
  if (settings.contains("useJIT")) boot.useJIT_ = JitFlagFrom(settings.at("useJIT"));
}

void InitKavra::OnWake() {
  InstallBootHooks();
  if (InitKavra* older = Instance(); older != nullptr && older != this) Engine::Object::Destroy(&older->Owner());
  instance_ = this;
  Engine::SceneManager::Get().KeepAcrossLoads(Owner());
  GameStats::Initialize();
  GameStats::Debug = debug;
  Engine::Application::SetTargetFrameRate(60);
  // Looks up Instance at each call instead of capturing this, so the source can outlive the
  // component; with no boot component it gives an empty key.
  KStream::SetBootKeySource([] {
    InitKavra* boot = Instance();
    return boot ? boot->key : std::string();
  });
}

// Works on Instance and not on this, so a call through a replaced component still starts the
// current one.
void InitKavra::LoadHotUpdateCallback() {
  InitKavra* boot = Instance();
  if (boot == nullptr) throw Engine::Exception::InvalidOperation("There is no boot component to start the game with.");
  Logger::Install();
  // Has to be set before LoadHotFixAssembly, which reads it for each domain it makes.
  g_routeTaskExceptions = true;
  // Until the sequence ran to its end: a failure escaping it leaves the start failed.
  StartReport::Record(StartOutcome::AssemblyFailed);
  boot->LoadHotFixAssembly();
  LifeCycleMgr::Initialize();
  CoroutineMgr::Initialize();
  ThreadMgr::Initialize();
  FpsMonitor::Initialize();
  Tools::InvokeHotMethod(HotMainType, SetupGameMethod);
  ClassBindMgr::Instantiate();
  Tools::InvokeHotMethod(HotMainType, RunGameMethod);
  Kavra::Helper::HotUpdateLoadedHelper::Init(Appdomain());
  StartReport::Record(Success() ? StartOutcome::Started : StartOutcome::AssemblyFailed);
}

// Each pass makes a new domain, so a retry never loads into the one that failed. In a fresh
// process the first is named HotUpdateScripts-1; if loading with symbols fails in the editor,
// usePdb is cleared and the second pass uses HotUpdateScripts-2.
void InitKavra::LoadHotFixAssembly() {
  for (;;) {  // at most twice: the retry clears usePdb
    Runtime::Domain& domain = HotDomains::Replace(
        Runtime::Domain::Create(std::string(DllName) + "-" + std::to_string(HotDomains::Created() + 1),
                                static_cast<Runtime::JitFlags>(useJIT_)));
    if (g_routeTaskExceptions) RouteTaskExceptions(domain);
    pdb_.clear();
    const bool editor = !AssetMgr::RuntimeMode();
    std::vector<uint8_t> bytes = DllMgr::GetDllBytes(DllName, editor);
    // The stream below decrypts in both modes, so editor bytes are first encrypted with the same
    // key. This call and the file reads stand outside the try: their exceptions leave the function
    // instead of becoming log lines.
    if (editor) DllMgr::SimulateEncryption(bytes, key);
    std::vector<uint8_t> symbols;  // empty: none
    if (usePdb) symbols = DllMgr::GetPdbBytes(DllName, editor);

    try {
      fs_ = std::make_unique<KStream>(bytes, std::string_view(key));
      bytes = {};
      // Kept in the member so that the span given to LoadAssembly stays valid after this function
      // returns.
      if (!symbols.empty()) pdb_ = std::move(symbols);
      std::vector<uint8_t> image = fs_->ReadToEnd();
      domain.LoadAssembly(Bytes(image), usePdb ? Bytes(pdb_) : std::span<const std::byte>());
      std::fill(image.begin(), image.end(), uint8_t{0});  // the runtime keeps its own copy
    } catch (const std::exception& error) {
      Log::PrintError(std::string(LoadErrorPrefix) + FullText(error));
      // Without symbols there is nothing left to drop, so this failure is final; the caller sees
      // it only through success_.
      if (!usePdb) {
        Log::PrintError(LoadFailedHint);
        Log::PrintError(KeyHint);
        return;
      }
      if (!Engine::Application::IsEditor()) return;
      Log::PrintError(PdbHint);
      usePdb = false;
      continue;
    }
    success_ = true;
    LoadInterpreter::InitializeInterpreter(domain);
    return;
  }
}

void InitKavra::HotReload() {
  // Every adaptor component, inactive ones included, goes first: they hold the game's objects.
  std::vector<Engine::Component*> adaptors;
  // Collected first and destroyed after the walk, because destroying would change the lists being
  // visited. The second loop checks again, since destroying one adaptor may take others with it.
  Engine::SceneObject::VisitLoaded(true, [&](Engine::SceneObject& object) {
    for (size_t i = 0; i < object.ComponentCount(); ++i)
      if (Engine::Component& c = object.ComponentAt(i); !c.IsBeingDestroyed() && dynamic_cast<IHotAdaptor*>(&c))
        adaptors.push_back(&c);
    return true;
  });
  for (Engine::Component* adaptor : adaptors)
    if (Engine::Object::IsAlive(adaptor)) Engine::Object::DestroyNow(adaptor);

  ThreadMgr::Stop();
  if (CoroutineMgr* routines = CoroutineMgr::Instance()) routines->StopAllCoroutines();
  if (LifeCycleMgr* lifeCycle = LifeCycleMgr::Instance()) lifeCycle->Reset();
  // The domain stays current and loaded here; the next start-up retires it through Replace.
  if (Runtime::Domain* domain = Appdomain()) HotDomains::ReleaseNativeWork(*domain);

  DestroyObjectOf(Engine::SceneObject::FindComponent<Updater>());
  DestroyObjectOf(ClassBindMgr::Instance());
  DestroyObjectOf(Engine::SceneObject::FindComponent<GameStats>());
  DestroyObjectOf(Instance());
  AssetMgr::RemoveUnusedAssets();
  instance_.Reset();
  success_ = false;
  // Comes last, so that a boot component waking in the new scene is not wiped by the resets above.
  Engine::SceneManager::Get().LoadScene(0);
}

}  // namespace Kavra::Core

namespace Kavra::Core {

void InitKavra::Reset() {
  instance_.Reset();
  success_ = false;
  StartReport::Reset();
  HotDomains::Reset();
}

}  // namespace Kavra::Core
