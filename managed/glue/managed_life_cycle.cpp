/*
 * Wraps managed objects, parameterless methods and delegates as the keys, actions and conditions
 * that the native dispatcher stores. Classes, methods and thunks are looked up while an entry is
 * made; running it then reads a strong handle and calls through what was bound. A null handle
 * target stops the run with StaleEntry. The domain's address travels both as a key's owner and as
 * a call's tag, and PurgeLifeCycleWork matches entries by it. Separately, one process-wide
 * callback scope keeps the latest registered domain entered while the dispatcher calls back.
 */
#include "managed/glue/managed_life_cycle.h"

#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/life_cycle.h"
#include "engine/object_ref.h"
#include "engine/scene_object.h"
#include "managed/glue/managed_batch.h"
#include "runtime/call_scope.h"
#include "runtime/class.h"
#include "runtime/domain.h"
#include "runtime/gc_handle.h"
#include "runtime/handle_registry.h"
#include "runtime/method.h"
#include "runtime/thunk.h"

namespace Kavra::Facade {

namespace {

using Runtime::GcHandle;
using Runtime::ObjectRef;

// Empty until SetSceneObjectResolver fills it; ManagedObject::SceneObject answers null until then.
SceneObjectResolver& Resolver() {
  static SceneObjectResolver resolver;
  return resolver;
}

[[noreturn]] void ThrowUnloaded() {
  throw Core::StaleEntry("The managed domain of this life-cycle entry has unloaded.", true);
}

// A managed object held strongly, compared by the runtime's handle identity.
class ManagedObject final : public Core::ManagedIdentity {
 public:
  // The initialisers depend on the order of the fields: owner_ is read from handle_, and
  // className_ is asked of owner_. Keep the three declared in that order.
  explicit ManagedObject(ObjectRef object)
      : handle_(GcHandle::Strong(object)), owner_(handle_.Owner()), className_(owner_->ClassOf(object).FullName()) {}

  const GcHandle& Handle() const { return handle_; }

  // Going through uint32_t keeps a negative 32-bit hash from being sign-extended: -1 becomes
  // 4294967295.
  size_t Hash() const override { return static_cast<size_t>(static_cast<uint32_t>(handle_.Hash())); }
  bool Same(const Core::ManagedIdentity& other) const override {
    const auto* managed = dynamic_cast<const ManagedObject*>(&other);
    return managed != nullptr && managed->handle_ == handle_;
  }
  // Caches a hit but not a miss, so an object without a scene object yet, or one asked about
  // before a resolver is installed, is looked up again next time. A cached answer is given without
  // reading the handle.
  Engine::SceneObject* SceneObject() const override {
    if (resolved_) return sceneObject_.Get();
    ObjectRef target = handle_.Target();
    if (target.IsNull()) ThrowUnloaded();
    if (!Resolver()) return nullptr;
    Engine::SceneObject* found = Resolver()(target);
    if (found == nullptr) return nullptr;
    sceneObject_ = found;
    resolved_ = true;
    return found;
  }
  std::string Describe() const override { return className_; }
  const void* Owner() const override { return owner_; }

 private:
  GcHandle handle_;
  const Runtime::Domain* owner_;
  std::string className_;
  mutable Engine::ObjectRef<Engine::SceneObject> sceneObject_;
  mutable bool resolved_ = false;
};

// "Invoke the method" on the entry's object: through its thunk, or reflectively for the rare method that
// returns a value (the value is dropped, as a reflective call would drop it). Void ones also run in their
// domain's batch.
struct MethodCall {
  GcHandle object;  // its own handle, so a call reads one block of memory
  Runtime::Thunk<void()> thunk;
  // Set when the method returns a value, and then thunk stays unbound; null for void methods. Not
  // owned.
  const Runtime::Method* reflective = nullptr;
  bool isStatic = false;
  BatchMembership batch;

  static void Run(void* context) {
    const auto& call = *static_cast<const MethodCall*>(context);
    // Read even for a static method, which does not receive it: a null target is how the call
    // learns that the domain is gone and that neither thunk nor reflective may be used.
    ObjectRef self = call.object.Target();
    if (self.IsNull()) ThrowUnloaded();
    if (call.reflective != nullptr)
      call.reflective->Invoke(call.isStatic ? ObjectRef() : self);
    else
      call.thunk(call.isStatic ? ObjectRef() : self);
  }
};

// A delegate called through the thunk of its Invoke; a System.Action also runs in its domain's batch.
template <typename R>
struct DelegateCall {
  GcHandle handle;
  Runtime::Thunk<R()> thunk;
  BatchMembership batch;

  static R Run(void* context) {
    const auto& call = *static_cast<const DelegateCall*>(context);
    ObjectRef self = call.handle.Target();
    if (self.IsNull()) ThrowUnloaded();
    return call.thunk(self);
  }
};

// Binds a delegate for repeated calls: the handle is taken first because its owner gives the
// domain, and the domain gives the class in which Invoke is found. Null gives an empty call.
template <typename R>
Core::LifeCycleCall<R> MakeDelegateCall(ObjectRef target) {
  if (target.IsNull()) return {};
  auto call = std::make_shared<DelegateCall<R>>();
  call->handle = GcHandle::Strong(target);
  const Runtime::Domain* domain = call->handle.Owner();
  if (domain == nullptr) throw Engine::Exception::InvalidOperation("The delegate's domain is not loaded.");
  Runtime::Class& klass = domain->ClassOf(target);
  // A non-delegate and a delegate whose Invoke takes parameters both end up null here, so they
  // share the exception below.
  Runtime::Method* invoke = klass.IsDelegate() ? klass.FindMethod("Invoke", 0) : nullptr;
  if (invoke == nullptr) throw Engine::Exception::Argument(klass.FullName() + " is not a delegate without parameters.");
  call->thunk = Runtime::Thunk<R()>(*invoke);  // checks the result type
  // The batch takes System.Action work and its Run hands back no results, so a condition is called
  // on its own.
  if constexpr (std::is_void_v<R>) {
    // Without a batch, or when Add returns -1, Join returns the call as it was and it runs through
    // its thunk.
    if ((call->batch.batch = ManagedBatch::Of(*domain))) call->batch.number = call->batch.batch->Add(target, klass);
  }
  return call->batch.Join(Core::LifeCycleCall<R>::Owned(&DelegateCall<R>::Run, call, domain));
}

// Enters the domain of the latest managed registration for the length of each dispatcher callback.
class ManagedCallbackScope final : public Core::LifeCycleMgr::CallbackScope {
 public:
  // A null registry leaves the current one in place. A change made while a scope is entered takes
  // effect at the next outermost Enter.
  void Track(std::shared_ptr<Runtime::HandleRegistry> registry) {
    if (registry && registry != registry_) registry_ = std::move(registry);
  }
  void Enter() override {
    // The depth is counted before the registry is looked at, so Leave stays balanced even when no
    // domain was entered. For Enter, Enter, Leave, Leave it goes 1, 2, 1, 0: the domain is entered
    // at the first step and left at the last.
    if (depth_++ > 0 || !registry_) return;
    Runtime::Domain* domain = registry_->Owner();
    if (domain == nullptr || !domain->IsLoaded() || domain->IsUnloading()) {
      registry_.reset();  // unloaded: nothing managed to call any more
      return;
    }
    scope_.emplace(*domain);
  }
  void Leave() noexcept override {
    if (--depth_ == 0) scope_.reset();
  }

 private:
  std::shared_ptr<Runtime::HandleRegistry> registry_;
  std::optional<Runtime::ManagedCallScope> scope_;
  int depth_ = 0;
};

ManagedCallbackScope& CallbackScope() {
  static ManagedCallbackScope scope;  // process-wide, like the dispatcher's static hook
  return scope;
}

}  // namespace

// Two keys made for the same object hold separate handles yet count as the same, since Same
// compares the handles and not the ManagedObject addresses.
Core::ObjectKey ManagedKey(ObjectRef object) {
  if (object.IsNull()) return {};
  return Core::ObjectKey::Managed(std::make_shared<ManagedObject>(object));
}

// A key without an identity is fine: dynamic_cast turns a null pointer into null.
const GcHandle* ManagedHandle(const Core::ObjectKey& key) {
  const auto* identity = dynamic_cast<const ManagedObject*>(key.Identity());
  return identity != nullptr ? &identity->Handle() : nullptr;
}

Core::LifeCycleAction ManagedMethodAction(const Core::ObjectKey& instance, std::string_view methodName) {
  const auto* identity = dynamic_cast<const ManagedObject*>(instance.Identity());
  if (identity == nullptr || methodName.empty()) return {};
  ObjectRef self = identity->Handle().Target();
  const Runtime::Domain* domain = identity->Handle().Owner();
  if (self.IsNull() || domain == nullptr) return {};
  // The override the object's class uses: looked up from its own class upwards.
  Runtime::Method* method = domain->ClassOf(self).FindMethod(methodName, 0);
  if (method == nullptr) return {};
  auto call = std::make_shared<MethodCall>();
  // The action holds the object by itself, so it does not depend on the key outliving it.
  call->object = GcHandle::Strong(self);
  call->isStatic = method->IsStatic();
  // The return type decides the path: a void method gets a thunk and, where there is a batch, a
  // number; another is kept for reflection and stays out of the batch.
  if (method->ReturnTypeName() == "System.Void") {
    call->thunk = Runtime::Thunk<void()>(*method);
    if ((call->batch.batch = ManagedBatch::Of(*domain)))
      call->batch.number = call->batch.batch->AddMethod(call->isStatic ? ObjectRef() : self, *method);
  } else {
    call->reflective = method;
  }
  return call->batch.Join(Core::LifeCycleAction::Owned(&MethodCall::Run, call, domain));
}

Core::LifeCycleAction ManagedAction(ObjectRef action) { return MakeDelegateCall<void>(action); }
Core::LifeCycleCondition ManagedCondition(ObjectRef condition) { return MakeDelegateCall<bool>(condition); }

void SetSceneObjectResolver(SceneObjectResolver resolver) { Resolver() = std::move(resolver); }

void UseManagedCallbackScope(const Runtime::Domain* domain) {
  if (domain == nullptr) return;
  static std::once_flag installed;
  // The hook is installed once per process, while Track below runs on each call, so a later domain
  // replaces the earlier one.
  std::call_once(installed, [] { Core::LifeCycleMgr::SetCallbackScope(&CallbackScope()); });
  CallbackScope().Track(domain->Handles());
}

const Runtime::Domain* DomainOf(const Core::ObjectKey& key) {
  const auto* identity = dynamic_cast<const ManagedObject*>(key.Identity());
  return identity != nullptr ? static_cast<const Runtime::Domain*>(identity->Owner()) : nullptr;
}

std::size_t PurgeLifeCycleWork(const Runtime::Domain& domain) {
  Core::LifeCycleMgr* dispatcher = Core::LifeCycleMgr::Instance();
  if (dispatcher == nullptr) return 0;
  const void* owner = &domain;
  // One match of three is enough, because an entry may mix origins: a native object with a managed
  // action has no managed owner but is still found by the action's tag.
  return dispatcher->RemoveOnceTasksWhere([owner](const Core::LifeCycleItem& item) {
    const Core::ManagedIdentity* identity = item.ItemInstance.Identity();
    return (identity != nullptr && identity->Owner() == owner) || item.Action.Tag() == owner ||
           item.ExecuteCondition.Tag() == owner;
  });
}

}  // namespace Kavra::Facade
