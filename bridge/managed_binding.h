#pragma once
// ManagedBinding: what every adaptor of a managed object shares, the component adaptors (HotAdaptorShape) and
// the plain-class host (ClassBindPlainAdapter) alike: the binding and the wake-up.
//
// Binding: Hold(domain, object) keeps the object with its class, domain and dispatcher key, under the key's
// strong GC handle; every re-binding, Release and destruction turns the previous binding's pending dispatcher
// work stale. WakeUp(host) hands the dispatcher a once-task that waits until the adaptor's scene object
// (WakeObject) is active in the hierarchy while playing, then invokes the class's "Awake" and lets the
// adaptor register its entries (Awoken). Without a dispatcher the wake-up is logged once and must be retried
// (WaitingForDispatcher); a destroyed host never wakes.
//
// The text form: RunToString runs the class's own "ToString" (looked up once per class) unless it is running.
//
// @warning Main thread only.

#include <memory>
#include <optional>
#include <string_view>

#include "core/object_key.h"
#include "runtime/gc_handle.h"

namespace Engine {
class Component;
class SceneObject;
}  // namespace Engine
namespace Runtime {
class Class;
class Domain;
class Method;
}  // namespace Runtime

namespace Kavra::Core {

class LifeCycleMgr;

// The hosted object, read through the strong handle its dispatcher key already holds (one GC root per
// object, not two). Shares the key's identity, so it stays valid however the key is replaced.
class HostedObject {
 public:
  // `key` must be a managed key (Facade::ManagedKey).
  void Hold(const ObjectKey& key);
  void Reset();
  // @warning Keep the result on the stack.
  Runtime::ObjectRef Target() const;
  // While held and its domain is loaded.
  bool IsHeld() const;

 private:
  std::shared_ptr<const ManagedIdentity> identity_;
  const Runtime::GcHandle* handle_ = nullptr;  // owned by identity_
};

class ManagedBinding {
 public:
  ManagedBinding() = default;
  // A clone's binding: the stored flags are copied, nothing is bound.
  ManagedBinding(const ManagedBinding& other) : awaked(other.awaked), isAwaking(other.isAwaking) {}
  ManagedBinding& operator=(const ManagedBinding&) = delete;
  virtual ~ManagedBinding();

  // Stored with the component and copied into clones.
  bool awaked = false;     // the wake-up action ran
  bool isAwaking = false;  // a wake-up is pending with the dispatcher

  // @warning Keep the result on the stack.
  Runtime::ObjectRef Instance() const { return instance_.Target(); }
  // Null once the object's domain has unloaded.
  const Runtime::Domain* Domain() const { return instance_.IsHeld() ? domain_ : nullptr; }
  bool Destroyed() const { return destroyed_; }
  // The object's class; null while unbound and once its domain has unloaded.
  const Runtime::Class* InstanceClass() const { return instance_.IsHeld() ? class_ : nullptr; }
  // Whether a wake-up waits for a dispatcher to exist.
  bool WaitingForDispatcher() const { return waitingForDispatcher_; }

  // The wake-up handler. False when it must be retried because no dispatcher exists yet.
  bool WakeUp(Engine::Component& host);
  // The parameterless method `name` of the managed object's class (inherited ones included, facade and
  // runtime implementations not); null when none or unbound.
  const Runtime::Method* GetMethodInfo(std::string_view name) const;

 protected:
  // Hosts `instance` (not null) of `domain`. True when its class differs from the one held before.
  bool Hold(Runtime::Domain* domain, Runtime::ObjectRef instance);
  // Lets the object go with its domain and key; `forgetClass`: the next Hold counts as a change of class.
  void Release(bool forgetClass);
  // The host is going: pending work never runs, a wake-up never comes.
  void Retire();
  // Unbound again for re-binding after a clone: the flags clear and the object goes (the class is kept).
  void ResetBinding();
  // The result of the managed "ToString"; none when unbound, the class has none of its own or it is running.
  std::optional<Runtime::ObjectRef> RunToString() const;

  // The scene object the wake-up waits for; the host's own unless an adaptor says otherwise.
  virtual Engine::SceneObject& WakeObject(Engine::Component& host);
  // After "Awake" ran on `self`: the adaptor's entries with the dispatcher.
  virtual void Awoken(Engine::Component& host, LifeCycleMgr& dispatcher, Runtime::ObjectRef self) = 0;

  HostedObject instance_;
  const Runtime::Class* class_ = nullptr;
  Runtime::Domain* domain_ = nullptr;
  ObjectKey key_;
  std::shared_ptr<bool> pending_;  // this binding is live; read by its pending dispatcher work
  bool destroyed_ = false;

 private:
  bool Condition(Engine::Component& host);
  void Action(Engine::Component& host);

  bool waitingForDispatcher_ = false;
  mutable const Runtime::Method* toString_ = nullptr;
  mutable bool toStringGot_ = false;
  mutable bool invokingToString_ = false;
};

}  // namespace Kavra::Core
