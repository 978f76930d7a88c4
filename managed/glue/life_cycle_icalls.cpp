// Kavra.Core.LifeCycleMgr, Kavra.Core.CoroutineMgr, Kavra.Core.GameStats and Kavra.Core.FpsMonitor: the
// managed faces of the native dispatcher, routine manager and frame statistics.
//
// Managed objects become keys by their handle identity, methods are bound to thunks once, at registration,
// and delegates are called through the thunks of their Invoke (managed_life_cycle.h). A missing dispatcher
// or manager is a NullReferenceException in the managed caller, as calling through a null Instance would be.

#include <cstddef>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/coroutine_mgr.h"
#include "core/frame_stats.h"
#include "core/life_cycle.h"
#include "managed/glue/framework_icalls.h"
#include "managed/glue/life_cycle_icalls.h"
#include "managed/glue/managed_life_cycle.h"
#include "managed/glue/managed_routine.h"
#include "runtime/icall.h"

namespace Kavra::Facade {

namespace {

using Core::CoroutineMgr;
using Core::LifeCycleMgr;
using Runtime::ObjectRef;

using enum LifeCycleList::Number;

// Fetched on every call and not cached here, so initialization may come at any time before the
// first use.
LifeCycleMgr& Dispatcher() {
  LifeCycleMgr* dispatcher = LifeCycleMgr::Instance();
  if (dispatcher == nullptr) throw Engine::Exception::NullReference("LifeCycleMgr has not been initialized.");
  return *dispatcher;
}

CoroutineMgr& Routines() {
  CoroutineMgr* manager = CoroutineMgr::Instance();
  if (manager == nullptr) throw Engine::Exception::NullReference("CoroutineMgr has not been initialized.");
  return *manager;
}

// For adding entries: besides making the key it passes the key's domain to
// UseManagedCallbackScope. Removals and parents call ManagedKey directly, since they register no
// callback.
Core::ObjectKey KeyOf(ObjectRef instance) {
  Core::ObjectKey key = ManagedKey(instance);
  UseManagedCallbackScope(DomainOf(key));
  return key;
}

// Copies the bytes in memory order, as AddTask does the other way, so an id comes back unchanged.
// The length test must precede memcpy, which would read past the end of a shorter array.
Core::Guid GuidOf(const std::vector<std::byte>& bytes) {
  if (bytes.size() != 16) throw Engine::Exception::Argument("A GUID has 16 bytes.");
  Core::Guid guid;
  std::memcpy(guid.bytes.data(), bytes.data(), 16);
  return guid;
}

// --- Kavra.Core.LifeCycleMgr ---------------------------------------------------------------------------------

void InitializeDispatcher() { LifeCycleMgr::Initialize(); }
// Lets managed code test for the dispatcher without provoking the exception that Dispatcher()
// throws.
bool HasDispatcher() { return LifeCycleMgr::Instance() != nullptr; }

// Adds one method of `instance` to the list with the given LifeCycleList number. The dispatcher is
// fetched first, so when it is missing the call fails before a key or an action is made. `parent`
// counts only for Fixed, Update and Late; the other three lists ignore it.
void AddEntry(int32_t list, ObjectRef instance, ObjectRef method, ObjectRef parent, bool withParent) {
  LifeCycleMgr& dispatcher = Dispatcher();
  const Core::ObjectKey key = KeyOf(instance);
  // The facade binds the method into a delegate, so the entry calls exactly what reflection would.
  Core::LifeCycleAction action = ManagedAction(method);
  // The scene object of `parent`, found through the same resolver as the instance's own.
  const Engine::SceneObject* parentObject = nullptr;
  // The flag is separate from the object because a parent may have been passed and still resolve
  // to no scene object. The overload with a parent is then called with null, which is not the same
  // call as leaving the parent out.
  if (withParent) {
    const Core::ObjectKey parentKey = ManagedKey(parent);
    parentObject = parentKey.SceneObject();
  }
  switch (list) {
    case Awake: dispatcher.AddAwakeItem(key, std::move(action)); return;
    case Enable: dispatcher.AddOnEnableItem(key, std::move(action)); return;
    case Start: dispatcher.AddStartItem(key, std::move(action)); return;
    // Both branches move `action`, but only the chosen one is evaluated, so it is moved once.
    case Fixed:
      withParent ? dispatcher.AddFixedUpdateItem(key, std::move(action), parentObject)
                 : dispatcher.AddFixedUpdateItem(key, std::move(action));
      return;
    case Update:
      withParent ? dispatcher.AddUpdateItem(key, std::move(action), parentObject)
                 : dispatcher.AddUpdateItem(key, std::move(action));
      return;
    case Late:
      withParent ? dispatcher.AddLateUpdateItem(key, std::move(action), parentObject)
                 : dispatcher.AddLateUpdateItem(key, std::move(action));
      return;
  }
  // Reached for a number outside 0 to 5, such as 6; nothing has been added by then.
  throw Engine::Exception::Argument("No life-cycle list " + std::to_string(list) + ".");
}

// Registers an action together with the condition that goes with it. A null condition is refused
// here, before any callback is made or the dispatcher is changed.
void AddOnceTask(ObjectRef instance, ObjectRef action, ObjectRef condition) {
  LifeCycleMgr& dispatcher = Dispatcher();
  if (condition.IsNull())
    throw Engine::Exception("System.ArgumentNullException", "Value cannot be null.\nParameter name: condition");
  Core::LifeCycleCondition test = ManagedCondition(condition);
  // Reads the domain from `test`, so it has to come before the next statement moves `test` away.
  UseManagedCallbackScope(DomainOf(test));
  dispatcher.AddOnceTaskItem(ManagedKey(instance), ManagedAction(action), std::move(test));
}

// Returns the new task's id as 16 raw bytes, the form RemoveTask takes back. `conditional` tells
// the two kinds of task apart: with true a null condition throws, with false the condition is not
// looked at.
std::vector<std::byte> AddTask(ObjectRef action, ObjectRef condition, bool conditional) {
  LifeCycleMgr& dispatcher = Dispatcher();
  Core::LifeCycleAction work = ManagedAction(action);
  // The scope comes from the action because a task has no instance to make a key from. It must be
  // set while `work` still holds the action, before either branch moves it.
  UseManagedCallbackScope(DomainOf(work));
  Core::Guid id;
  if (conditional) {
    // Thrown before AddUpdateTask, so a refused task leaves nothing behind in the dispatcher.
    if (condition.IsNull())
      throw Engine::Exception("System.ArgumentNullException", "Value cannot be null.\nParameter name: condition");
    id = dispatcher.AddUpdateTask(std::move(work), ManagedCondition(condition));
  } else {
    id = dispatcher.AddUpdateTask(std::move(work));
  }
  std::vector<std::byte> bytes(16);
  std::memcpy(bytes.data(), id.bytes.data(), 16);
  return bytes;
}

// Shared by RemoveEntry and RemoveTask, whose object keys and GUIDs both arrive as an ObjectKey.
// Only the repeating lists are accepted: 3, 4 and 5 go to their removal, while 0, 1 and 2 throw
// like an unknown number.
void RemoveFrom(int32_t list, const Core::ObjectKey& key) {
  LifeCycleMgr& dispatcher = Dispatcher();
  switch (list) {
    case Fixed: dispatcher.RemoveFixedUpdateItem(key); return;
    case Update: dispatcher.RemoveUpdateItem(key); return;
    case Late: dispatcher.RemoveLateUpdateItem(key); return;
  }
  throw Engine::Exception::Argument("No repeating life-cycle list " + std::to_string(list) + ".");
}

// The caller must name the list the entry was added to, since no other list is searched.
void RemoveEntry(int32_t list, ObjectRef instance) { RemoveFrom(list, ManagedKey(instance)); }
// The GUID is checked and converted first, so an array of the wrong length throws before the
// dispatcher is looked up.
void RemoveTask(int32_t list, std::vector<std::byte> guid) { RemoveFrom(list, GuidOf(guid)); }
void ResetDispatcher() { Dispatcher().Reset(); }

// --- Kavra.Core.CoroutineMgr ---------------------------------------------------------------------------------

void InitializeRoutines() { CoroutineMgr::Initialize(); }
bool HasRoutines() { return CoroutineMgr::Instance() != nullptr; }

// Starts a managed enumerator as a native routine and returns the handle's number. The routine can
// be stopped in two ways: by the enumerator, which serves as its key, or by this number.
uint64_t StartRoutine(ObjectRef enumerator) {
  CoroutineMgr& manager = Routines();
  auto routine = std::make_shared<ManagedRoutine>(enumerator);
  // The key is made from `enumerator` and not from `routine`, so the order in which the arguments
  // are evaluated does not matter.
  return manager.StartCoroutine(ManagedKey(enumerator), std::move(routine)).id;
}

// Needs the same enumerator object that was given to StartRoutine, because the key follows the
// object's identity.
void StopEnumerator(ObjectRef enumerator) { Routines().StopCoroutine(ManagedKey(enumerator)); }
// Wraps the number again without checking it; what an outdated id does is up to the manager.
void StopHandle(uint64_t id) { Routines().StopCoroutine(Engine::RoutineHandle{id}); }
void StopAll() { Routines().StopAllCoroutines(); }

// --- Kavra.Core.GameStats and Kavra.Core.FpsMonitor ----------------------------------------------------------

void InitializeGameStats() { Core::GameStats::Initialize(); }
// The statistics are static members, so these calls need no instance check and do not throw for a
// missing one.
bool GetDebug() { return Core::GameStats::Debug; }
void SetDebug(bool value) { Core::GameStats::Debug = value; }
float GameStatsFps() { return Core::GameStats::FPS(); }
int64_t GameStatsTotal() { return Core::GameStats::TotalFrames(); }

void InitializeFpsMonitor() { Core::FpsMonitor::Initialize(); }
float MonitorFps() { return Core::FpsMonitor::FPS(); }
int64_t MonitorTotal() { return Core::FpsMonitor::TotalFrames(); }

}  // namespace

// The quoted names are the managed side of the contract and must match the facade's declarations.
// Names such as HasInstance occur in more than one table and are told apart by the class name,
// while the C++ functions share a namespace and so need distinct names.
void RegisterLifeCycleIcalls(Runtime::IcallRegistry& registry) {
  using Runtime::Icall;
  registry.Add("Kavra.Core.LifeCycleMgr", {
                                              Icall<&InitializeDispatcher>("InitializeNative"),
                                              Icall<&HasDispatcher>("HasInstance"),
                                              Icall<&AddEntry>("AddEntry"),
                                              Icall<&AddOnceTask>("AddOnceTask"),
                                              Icall<&AddTask>("AddTask"),
                                              Icall<&RemoveEntry>("RemoveEntry"),
                                              Icall<&RemoveTask>("RemoveTask"),
                                              Icall<&ResetDispatcher>("ResetNative"),
                                          });
  registry.Add("Kavra.Core.CoroutineMgr", {
                                              Icall<&InitializeRoutines>("InitializeNative"),
                                              Icall<&HasRoutines>("HasInstance"),
                                              Icall<&StartRoutine>("Start"),
                                              Icall<&StopEnumerator>("StopEnumerator"),
                                              Icall<&StopHandle>("StopHandle"),
                                              Icall<&StopAll>("StopAll"),
                                          });
  registry.Add("Kavra.Core.GameStats", {
                                           Icall<&InitializeGameStats>("Initialize"),
                                           Icall<&GetDebug>("GetDebug"),
                                           Icall<&SetDebug>("SetDebug"),
                                           Icall<&GameStatsFps>("GetFPS"),
                                           Icall<&GameStatsTotal>("GetTotalFrames"),
                                       });
  registry.Add("Kavra.Core.FpsMonitor", {
                                            Icall<&InitializeFpsMonitor>("Initialize"),
                                            Icall<&MonitorFps>("GetFPS"),
                                            Icall<&MonitorTotal>("GetTotalFrames"),
                                        });
}

}  // namespace Kavra::Facade
