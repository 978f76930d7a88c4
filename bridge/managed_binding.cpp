/*
 * Ties a managed object to its native host and wakes it through the dispatcher. Hold sets the
 * object, its key and a fresh liveness flag; WakeUp queues a condition and an action that share
 * that flag, and the action calls Awake, then Awoken. Queued work can outlive the binding, so it
 * looks at the flag and the host reference before it touches the binding pointer. Release, Retire,
 * the destructor and a new Hold each clear the flag.
 */
#include "bridge/managed_binding.h"

#include "bridge/adaptor_support.h"
#include "core/life_cycle.h"
#include "engine/application.h"
#include "engine/component.h"
#include "engine/exception.h"
#include "engine/log.h"
#include "engine/object_ref.h"
#include "engine/scene_object.h"
#include "managed/glue/managed_life_cycle.h"
#include "runtime/class.h"
#include "runtime/domain.h"
#include "runtime/method.h"

namespace Kavra::Core {

void HostedObject::Hold(const ObjectKey& key) {
  // The raw handle pointer belongs to the key's identity, so the identity is shared alongside it;
  // without that, replacing the key could leave the pointer dangling.
  handle_ = Facade::ManagedHandle(key);
  identity_ = handle_ != nullptr ? key.SharedIdentity() : nullptr;
}

void HostedObject::Reset() {
  identity_.reset();
  handle_ = nullptr;
}

Runtime::ObjectRef HostedObject::Target() const {
  return handle_ != nullptr ? handle_->Target() : Runtime::ObjectRef();
}

bool HostedObject::IsHeld() const { return handle_ != nullptr && handle_->IsHeld(); }

ManagedBinding::~ManagedBinding() {
  // Queued tasks hold their own share of the flag, so they can still read false after this object
  // is gone.
  if (pending_) *pending_ = false;
}

bool ManagedBinding::Hold(Runtime::Domain* domain, Runtime::ObjectRef instance) {
  const Runtime::Class& klass = domain->ClassOf(instance);
  if (pending_) *pending_ = false;
  // A new flag rather than the old one set back to true: tasks of the previous binding keep the
  // old flag and would otherwise come alive again for the new object.
  pending_ = std::make_shared<bool>(true);
  key_ = Facade::ManagedKey(instance);
  instance_.Hold(key_);
  domain_ = domain;
  const bool changed = class_ != &klass;
  // The cached ToString belongs to the class, not the object, so re-binding to another object of
  // the same class keeps it.
  if (changed) {
    toString_ = nullptr;
    toStringGot_ = false;
  }
  class_ = &klass;
  return changed;
}

void ManagedBinding::Release(bool forgetClass) {
  if (pending_) *pending_ = false;
  pending_.reset();
  instance_.Reset();
  domain_ = nullptr;
  if (forgetClass) class_ = nullptr;
  key_ = {};
}

void ManagedBinding::Retire() {
  destroyed_ = true;
  if (pending_) *pending_ = false;
}

void ManagedBinding::ResetBinding() {
  awaked = false;
  isAwaking = false;
  destroyed_ = false;
  waitingForDispatcher_ = false;
  // Passing false keeps class_, so the next Hold of an object of the same class reports no change.
  Release(false);
}

bool ManagedBinding::WakeUp(Engine::Component& host) {
  // True here means that no retry is needed, also when nothing is bound. A clone copies both
  // flags, so one taken while isAwaking was set queues nothing until ResetBinding clears them.
  if (awaked || isAwaking || !instance_.IsHeld()) {
    waitingForDispatcher_ = false;
    return true;
  }
  LifeCycleMgr* dispatcher = LifeCycleMgr::Instance();
  if (dispatcher == nullptr) {
    // The flag doubles as the record that the warning was given: repeated retries stay quiet, and
    // finding a dispatcher clears it.
    if (!waitingForDispatcher_)
      Engine::Debug::LogWarning(
          host.Engine::Component::ToString() + " waits for the life-cycle dispatcher to wake its managed object.",
          &host);
    waitingForDispatcher_ = true;
    return false;
  }
  waitingForDispatcher_ = false;
  // Set before the task is queued, so a second WakeUp in the meantime does not queue Awake twice.
  isAwaking = true;
  struct Task {
    Engine::ObjectRef<Engine::Component> host;
    ManagedBinding* binding;
    std::shared_ptr<bool> pending;
    // The binding lives in its host: while the host and this binding are live, `binding` is too.
    ManagedBinding* Live() const {
      if (!*pending || host.Get() == nullptr) throw StaleEntry("The adaptor of this wake-up is gone.", true);
      return binding;
    }
  };
  auto task = std::make_shared<Task>(Task{Engine::ObjectRef<Engine::Component>(host), this, pending_});
  LifeCycleCondition condition([task] { return task->Live()->Condition(*task->host.Get()); });
  // Unlike the condition, the action returns quietly when the binding is stale instead of throwing
  // StaleEntry.
  LifeCycleAction action([task] {
    if (*task->pending && task->host.Get() != nullptr) task->binding->Action(*task->host.Get());
  });
  dispatcher->AddOnceTaskItem(key_, std::move(action), std::move(condition));
  return true;
}

Engine::SceneObject& ManagedBinding::WakeObject(Engine::Component& host) { return host.Owner(); }

bool ManagedBinding::Condition(Engine::Component& host) {
  bool ok = Engine::Application::IsPlaying() && !destroyed_;
  return ok && WakeObject(host).ActiveInHierarchy();
}

void ManagedBinding::Action(Engine::Component& host) {
  if (destroyed_ || !Engine::Application::IsPlaying() || !instance_.IsHeld()) return;
  LifeCycleMgr* dispatcher = LifeCycleMgr::Instance();
  if (dispatcher == nullptr) throw Engine::Exception::InvalidOperation("The life-cycle dispatcher is gone.");
  Runtime::ObjectRef self = Instance();
  if (const Runtime::Method* awake = GetMethodInfo("Awake")) awake->Invoke(self);
  Awoken(host, *dispatcher, self);
  // Reached only when Awake, if the class has one, and Awoken have both returned; an exception
  // from either leaves awaked false.
  awaked = true;
  isAwaking = false;
}

const Runtime::Method* ManagedBinding::GetMethodInfo(std::string_view name) const {
  if (class_ == nullptr || !instance_.IsHeld()) return nullptr;
  return GameMethod(*class_, name, 0);
}

std::optional<Runtime::ObjectRef> ManagedBinding::RunToString() const {
  // The separate flag lets a class without its own ToString be remembered as well, since toString_
  // is null in that case too.
  if (!toStringGot_) {
    toString_ = GetMethodInfo("ToString");
    toStringGot_ = true;
  }
  // A managed ToString that asks its host for text comes back here; returning none ends the
  // recursion.
  if (toString_ == nullptr || invokingToString_) return std::nullopt;
  // Clears the flag on exceptions too; otherwise one failing ToString would block later calls.
  struct Guard {
    bool& flag;
    explicit Guard(bool& f) : flag(f) { flag = true; }
    ~Guard() { flag = false; }
  } guard(invokingToString_);
  return toString_->Invoke(Instance());
}

}  // namespace Kavra::Core
