#include "bridge/class_bind_mgr.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <string>

#include "bridge/class_bind.h"
#include "bridge/class_bind_cache.h"
#include "bridge/class_bind_engine_objects.h"
#include "bridge/init_kavra.h"
#include "core/log.h"
#include "core/tools.h"
#include "engine/exception.h"
#include "engine/scene_manager.h"
#include "engine/scene_object.h"
#include "runtime/domain.h"

namespace Kavra::Core {

namespace {

enum class Pass { Create, Values, Activate };

// One operation of one entry; a failure is logged with the binding prefix and the run goes on.
void Run(Pass pass, ClassBind& cb, ClassData& entry) {
  try {
    switch (pass) {
      case Pass::Create: cb.AddClass(entry); break;
      case Pass::Values: cb.SetVal(entry); break;
      case Pass::Activate: cb.Active(entry); break;
    }
  } catch (const Engine::Exception& e) {
    // Game code's failures (its "Awake" runs in the activation pass) carry their managed stack trace.
    std::string text = cb.ErrorPrefix() + entry.GetClassTypeName() + "：" + e.what();
    const std::optional<std::string> trace = e.DataValue("StackTrace");
    if (trace && !trace->empty()) text += "\n" + *trace;
    Log::PrintError(text);
  } catch (const std::exception& e) {
    Log::PrintError(cb.ErrorPrefix() + entry.GetClassTypeName() + "：" + e.what());
  } catch (...) {
    Log::PrintError(cb.ErrorPrefix() + entry.GetClassTypeName());
  }
}

bool Due(Pass pass, const ClassData& entry) {
  switch (pass) {
    case Pass::Create: return !entry.Added;
    case Pass::Values: return !entry.BoundData && entry.ClrInstance.Get() != nullptr;
    case Pass::Activate: return !entry.Activated && entry.ClrInstance.Get() != nullptr;
  }
  return false;
}

}  // namespace

Engine::ObjectRef<ClassBindMgr> ClassBindMgr::_instance;

ClassBindMgr::~ClassBindMgr() = default;

void ClassBindMgr::Instantiate() {
  if (Instance() != nullptr) return;
  Engine::SceneObject& object = Engine::SceneObject::Create("ClassBindMgr");
  auto& manager = object.AddComponent<ClassBindMgr>();
  _instance = &manager;
  Engine::SceneManager::Get().KeepAcrossLoads(object);
}

void ClassBindMgr::DoBind() {
  std::erase_if(_cbs, [](uint64_t id) { return Engine::Object::Find(Engine::ObjectId::FromPacked(id)) == nullptr; });
  std::vector<ClassBind*> list = Tools::FindObjectsOfTypeAll<ClassBind>();
  for (ClassBind* cb : list) _cbs.insert(cb->Id().Packed());
  DoBind(list);
}

void ClassBindMgr::DoBind(std::span<ClassBind* const> cbs) {
  ClassBindEngineObjects::Install();
  ClassBindCache::Scope run;
  // Nearly every step calls into the game's domain: made current once, no call switches to it and back.
  std::optional<Runtime::DomainScope> current;
  if (Runtime::Domain* domain = InitKavra::Appdomain(); domain != nullptr && domain->IsLoaded())
    current.emplace(*domain);
  // By id: an entry's managed code may destroy a component of the list (or its object) mid-run.
  std::vector<Engine::ObjectRef<ClassBind>> refs(cbs.begin(), cbs.end());
  for (Pass pass : {Pass::Create, Pass::Values, Pass::Activate}) {
    for (const auto& ref : refs) {
      // The component is looked up again for every entry: managed code run by one may destroy it.
      for (size_t i = 0;; ++i) {
        ClassBind* cb = ref.Get();
        if (cb == nullptr || i >= cb->scriptsToBind.size()) break;
        std::optional<ClassData>& entry = cb->scriptsToBind[i];
        if (entry && Due(pass, *entry)) Run(pass, *cb, *entry);
      }
    }
  }
}

void ClassBindMgr::DoBind(ClassBind& cb) {
  if (WasBound(cb)) return;
  ClassBind* one[] = {&cb};
  DoBind(one);
}

bool ClassBindMgr::WasBound(const ClassBind& cb) { return _cbs.contains(cb.Id().Packed()); }

void ClassBindMgr::Forget(const ClassBind& cb) { _cbs.erase(cb.Id().Packed()); }

void ClassBindMgr::OnWake() {
  // The first manager wakes inside Instantiate's add, before it is stored; any other destroys itself.
  if (ClassBindMgr* other = Instance(); other != nullptr && other != this) {
    Engine::Object::DestroyNow(this);
    return;
  }
  _instance = this;
  auto& scenes = Engine::SceneManager::Get();
  _loadedToken = scenes.AddLoadedListener([](Engine::Scene scene, Engine::LoadSceneMode) {
    _loadedScenes.push_back(scene);
    DoBind();
  });
  _unloadedToken = scenes.AddUnloadedListener([](Engine::Scene scene) { std::erase(_loadedScenes, scene); });
  if (Engine::Scene active = scenes.ActiveScene();
      active.IsValid() && std::find(_loadedScenes.begin(), _loadedScenes.end(), active) == _loadedScenes.end())
    _loadedScenes.push_back(active);
  DoBind();
}

void ClassBindMgr::OnDestroyed() {
  Unsubscribe();
  if (Instance() == this || Instance() == nullptr) {
    _instance.Reset();
    _loadedScenes.clear();
    _cbs.clear();
  }
}

void ClassBindMgr::Unsubscribe() {
  // Whoever subscribed unsubscribes, so no handler outlives its manager.
  if (_loadedToken == 0 && _unloadedToken == 0) return;
  auto& scenes = Engine::SceneManager::Get();
  if (_loadedToken != 0) scenes.RemoveLoadedListener(_loadedToken);
  if (_unloadedToken != 0) scenes.RemoveUnloadedListener(_unloadedToken);
  _loadedToken = _unloadedToken = 0;
}

}  // namespace Kavra::Core
