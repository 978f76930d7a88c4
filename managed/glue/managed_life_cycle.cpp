#include "managed/glue/managed_life_cycle.h"

#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/life_cycle.h"
#include "engine/object_ref.h"
#include "engine/pass_changes.h"
#include "engine/scene_object.h"
#include "runtime/call_scope.h"
#include "runtime/class.h"
#include "runtime/domain.h"
#include "runtime/gc_handle.h"
#include "runtime/handle_registry.h"
#include "runtime/managed_exception.h"
#include "runtime/method.h"
#include "runtime/thunk.h"

namespace Kavra::Facade {

namespace {

using Runtime::GcHandle;
using Runtime::ObjectRef;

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
  explicit ManagedObject(ObjectRef object)
      : handle_(GcHandle::Strong(object)), owner_(handle_.Owner()), className_(object.ClassName()) {}

  const GcHandle& Handle() const { return handle_; }

  size_t Hash() const override { return static_cast<size_t>(static_cast<uint32_t>(handle_.Hash())); }
  bool Same(const Core::ManagedIdentity& other) const override {
    const auto* managed = dynamic_cast<const ManagedObject*>(&other);
    return managed != nullptr && managed->handle_ == handle_;
  }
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

// A domain's managed half of the dispatcher's batches (Kavra.Core.LifeCycleBatch of the framework facade):
// the entries' work kept under numbers, and the loop that runs a pass's run of entries in one call.
class ManagedBatch final : public Core::LifeCycleBatch {
 public:
  // The domain's batch, made on first use; null when its facade has none.
  static std::shared_ptr<ManagedBatch> Of(const Runtime::Domain& domain) {
    auto& batches = Batches();
    for (auto it = batches.begin(); it != batches.end();) it = it->second->Live() ? std::next(it) : batches.erase(it);
    const Runtime::HandleRegistry* key = domain.Handles().get();
    if (auto found = batches.find(key); found != batches.end()) return found->second;
    std::shared_ptr<ManagedBatch> batch;
    if (Runtime::Class* klass = domain.FindClass("Kavra.Core.LifeCycleBatch")) {
      Runtime::Method* add = klass->FindMethod("Add", 1);
      Runtime::Method* addMethod = klass->FindMethod("AddMethod", 2);
      Runtime::Method* free = klass->FindMethod("Free", 1);
      Runtime::Method* run = klass->FindMethod("Run", 3);
      Runtime::Method* takeFailure = klass->FindMethod("TakeFailure", 0);
      if (add && addMethod && free && run && takeFailure) {
        batch = std::make_shared<ManagedBatch>();
        batch->registry_ = domain.Handles();
        batch->add_ = Runtime::Thunk<int32_t(ObjectRef)>(*add);
        batch->addMethod_ = Runtime::Thunk<int32_t(ObjectRef, ObjectRef)>(*addMethod);
        batch->free_ = Runtime::Thunk<void(int32_t)>(*free);
        batch->run_ = Runtime::Thunk<int32_t(int64_t, int32_t, int64_t)>(*run);
        batch->takeFailure_ = Runtime::Thunk<ObjectRef()>(*takeFailure);
      }
    }
    batches.emplace(key, batch);
    return batch;
  }

  // The number of a System.Action, or of a delegate calling `method` on `target`; -1 when not kept.
  int32_t Add(ObjectRef work, const Runtime::Class& delegateClass) {
    FreeReleased();
    return Keep(add_(ObjectRef(), work), delegateClass.FullName() + ".Invoke", delegateClass.FullName() + ",");
  }
  int32_t AddMethod(ObjectRef target, const Runtime::Method& method) {
    ObjectRef info = method.ReflectionObject();
    if (info.IsNull()) return -1;
    FreeReleased();
    const std::string& owner = method.Owner().FullName();
    return Keep(addMethod_(ObjectRef(), target, info), owner + "." + method.Name(),
                method.IsStatic() ? "" : owner + ",");
  }
  // The entry of `number` is gone; its work is let go before the next managed call of the batch.
  void Release(int32_t number) noexcept {
    if (number < 0) return;
    try {
      released_.push_back(number);
    } catch (...) {
      // Kept until the domain unloads: harmless.
    }
  }

  size_t Run(std::span<const int32_t> numbers, std::exception_ptr& failure) override {
    if (numbers.empty() || !Live()) return 0;
    FreeReleased();
    const int32_t ran =
        run_(ObjectRef(), reinterpret_cast<intptr_t>(numbers.data()), static_cast<int32_t>(numbers.size()),
             reinterpret_cast<intptr_t>(&Engine::PassChanges::count));
    if (ran >= 0) return static_cast<size_t>(ran);
    const size_t count = static_cast<size_t>(-static_cast<int64_t>(ran));
    ObjectRef error = takeFailure_(ObjectRef());
    Runtime::ManagedException exception = Runtime::ManagedException::FromObject(error);
    ShowAsCalledAlone(exception, numbers[count - 1]);
    failure = std::make_exception_ptr(std::move(exception));
    return count;
  }

 private:
  static std::unordered_map<const Runtime::HandleRegistry*, std::shared_ptr<ManagedBatch>>& Batches() {
    static std::unordered_map<const Runtime::HandleRegistry*, std::shared_ptr<ManagedBatch>> batches;
    return batches;
  }
  bool Live() const {
    const Runtime::Domain* domain = registry_ ? registry_->Owner() : nullptr;
    return domain != nullptr && domain->IsLoaded() && !domain->IsUnloading();
  }
  void FreeReleased() {
    if (released_.empty() || !Live()) return;
    std::vector<int32_t> numbers;
    numbers.swap(released_);
    for (int32_t number : numbers) {
      free_(ObjectRef(), number);
      if (static_cast<size_t>(number) < frames_.size()) frames_[number].clear();
    }
  }
  // Remembers, for a kept entry, the frame its thunk shows at the bottom of a managed stack trace.
  int32_t Keep(int32_t number, const std::string& method, const std::string& receiver) {
    if (number < 0) return number;
    if (frames_.size() <= static_cast<size_t>(number)) frames_.resize(static_cast<size_t>(number) + 1);
    frames_[number] = "  at (wrapper native-to-managed) " + method + "(" + receiver + "System.Exception&)";
    return number;
  }
  // A failure's trace ends in the batch's frames; it reads as if the entry had been called on its own.
  void ShowAsCalledAlone(Runtime::ManagedException& exception, int32_t number) const {
    std::string trace = exception.ManagedStackTrace();
    size_t loop = trace.find("  at Kavra.Core.LifeCycleBatch");
    if (loop == std::string::npos || static_cast<size_t>(number) >= frames_.size()) return;
    // The emitted call of a method entry sits right above the loop.
    static constexpr std::string_view kEmitted = "  at (wrapper dynamic-method) ";
    if (loop > 1) {
      const size_t above = trace.rfind('\n', loop - 2);  // the end of the line before the one above
      const size_t start = above == std::string::npos ? 0 : above + 1;
      if (trace.compare(start, kEmitted.size(), kEmitted) == 0) loop = start;
    }
    const size_t last = trace.find_last_not_of('\n');
    trace.replace(loop, last == std::string::npos || last < loop ? std::string::npos : last + 1 - loop,
                  frames_[number]);
    exception.SetData(std::string(Runtime::ManagedException::StackTraceKey), std::move(trace));
  }

  std::shared_ptr<Runtime::HandleRegistry> registry_;
  Runtime::Thunk<int32_t(ObjectRef)> add_;
  Runtime::Thunk<int32_t(ObjectRef, ObjectRef)> addMethod_;
  Runtime::Thunk<void(int32_t)> free_;
  Runtime::Thunk<int32_t(int64_t, int32_t, int64_t)> run_;
  Runtime::Thunk<ObjectRef()> takeFailure_;
  std::vector<int32_t> released_;
  std::vector<std::string> frames_;  // by number
};

// What an entry's work keeps of its batch: the batch and its number there, released with the work.
struct BatchMembership {
  std::shared_ptr<ManagedBatch> batch;
  int32_t number = -1;

  BatchMembership() = default;
  BatchMembership(const BatchMembership&) = delete;
  BatchMembership& operator=(const BatchMembership&) = delete;
  ~BatchMembership() {
    if (batch) batch->Release(number);
  }
  template <typename R>
  Core::LifeCycleCall<R> Join(Core::LifeCycleCall<R> call) const {
    if (!batch || number < 0) return call;
    return std::move(call).InBatch(batch.get(), number);
  }
};

// "Invoke the method" on the entry's object: through its thunk, or reflectively for the rare method that
// returns a value (the value is dropped, as a reflective call would drop it). Void ones also run in their
// domain's batch.
struct MethodCall {
  GcHandle object;  // its own handle, so a call reads one block of memory
  Runtime::Thunk<void()> thunk;
  const Runtime::Method* reflective = nullptr;
  bool isStatic = false;
  BatchMembership batch;

  static void Run(void* context) {
    const auto& call = *static_cast<const MethodCall*>(context);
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

template <typename R>
Core::LifeCycleCall<R> MakeDelegateCall(ObjectRef target) {
  if (target.IsNull()) return {};
  auto call = std::make_shared<DelegateCall<R>>();
  call->handle = GcHandle::Strong(target);
  const Runtime::Domain* domain = call->handle.Owner();
  if (domain == nullptr) throw Engine::Exception::InvalidOperation("The delegate's domain is not loaded.");
  Runtime::Class& klass = domain->ClassOf(target);
  Runtime::Method* invoke = klass.IsDelegate() ? klass.FindMethod("Invoke", 0) : nullptr;
  if (invoke == nullptr) throw Engine::Exception::Argument(klass.FullName() + " is not a delegate without parameters.");
  call->thunk = Runtime::Thunk<R()>(*invoke);  // checks the result type
  if constexpr (std::is_void_v<R>) {
    if ((call->batch.batch = ManagedBatch::Of(*domain))) call->batch.number = call->batch.batch->Add(target, klass);
  }
  return call->batch.Join(Core::LifeCycleCall<R>::Owned(&DelegateCall<R>::Run, call, domain));
}

// Enters the domain of the latest managed registration for the length of each dispatcher callback.
class ManagedCallbackScope final : public Core::LifeCycleMgr::CallbackScope {
 public:
  void Track(std::shared_ptr<Runtime::HandleRegistry> registry) {
    if (registry && registry != registry_) registry_ = std::move(registry);
  }
  void Enter() override {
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

Core::ObjectKey ManagedKey(ObjectRef object) {
  if (object.IsNull()) return {};
  return Core::ObjectKey::Managed(std::make_shared<ManagedObject>(object));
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
  call->object = GcHandle::Strong(self);
  call->isStatic = method->IsStatic();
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
  return dispatcher->RemoveOnceTasksWhere([owner](const Core::LifeCycleItem& item) {
    const Core::ManagedIdentity* identity = item.ItemInstance.Identity();
    return (identity != nullptr && identity->Owner() == owner) || item.Action.Tag() == owner ||
           item.ExecuteCondition.Tag() == owner;
  });
}

}  // namespace Kavra::Facade
