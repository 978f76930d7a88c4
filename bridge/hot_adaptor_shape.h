#pragma once
// The shape every component adaptor of a managed class shares: it hosts one managed object, forwards the
// engine messages to the object's methods of the same names and hands the object's life-cycle calls to the
// dispatcher (LifeCycleMgr).
//
//   HotAdaptorShape           the state and the algorithms, driven by the host component's callbacks
//   HotAdaptorComponent<B>    a component deriving from the native base B that wires the shape in and
//                             implements IHotAdaptor; the adaptors derive from it
//
// Binding: BindHot(domain, object) stores the object under a strong GC handle and makes it the managed
// wrapper of the host component (its `enabled`, `sceneObject` … are the host's). WakeUp (the engine's wake,
// or the bridge's call after binding) hands the dispatcher a once-task that waits until the host's scene
// object is active in the hierarchy, then invokes "Awake" and registers the creation, enable (when the host
// is enabled), start, physics-step, per-frame and late entries. Without a dispatcher the wake-up is logged
// and retried in the host's per-frame callbacks until one exists. Binding and wake-up are the ones every
// adaptor shares (bridge/managed_binding.h).
//
// Messages: each managed method is looked up once per adaptor (a miss is remembered); a message the class
// lacks costs a flag test. Argument-less messages call through a cached thunk and allocate nothing.
// "OnEnable" is forwarded only once awake. A managed failure leaves the call as Runtime::ManagedException
// (the engine logs what escapes its callbacks). An argument-less message that reaches a void method of the class
// also goes, in a delivery to many components (engine/message_delivery.h), with the other adaptors' of the same
// domain in one managed call: the method and the object are kept under a number in the domain's batch (the
// dispatcher's, managed/glue/managed_batch.h) until the binding changes, which counts as an Engine::PassChanges
// change so that a run under way looks again at what follows.
//
// Destruction: the repeating entries leave the dispatcher, then the managed "OnDestroy" runs, then the object
// is dropped. Creation, enable and start entries still pending never run for a destroyed adaptor.
//
// @warning Main thread only.

#include <any>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/engine_messages.h"
#include "bridge/managed_binding.h"
#include "core/hot_adaptor.h"
#include "engine/component.h"
#include "engine/message_delivery.h"
#include "runtime/thunk.h"

namespace Kavra::Facade {
class ManagedBatch;
}

namespace Kavra::Core {

// Whose scene object gates the repeating entries: the managed object's (found by the dispatcher at each
// test) or the host component's own.
enum class EntryGate : uint8_t { ManagedObject, HostSceneObject };

class HotAdaptorShape : public ManagedBinding {
 public:
  // The engine has no renderer or animator: a camera is a component registered as "Camera", an animator one
  // registered as "Animator", and these stand in for the engine's image copy of a camera's "OnRenderImage"
  // and its built-in root motion for "OnAnimatorMove". None does nothing.
  struct RenderStandIns {
    std::function<void(const std::any& source, const std::any& destination)> copyImage;
    std::function<void(Engine::Component& animator)> applyRootMotion;
  };
  static void SetRenderStandIns(RenderStandIns standIns);

  explicit HotAdaptorShape(EntryGate gate) : gate_(gate) { slots_.fill(kNotLookedUp); }
  // A clone's shape: the public flags are copied, nothing is bound.
  HotAdaptorShape(const HotAdaptorShape& other) : ManagedBinding(other), gate_(other.gate_) {
    slots_.fill(kNotLookedUp);
  }
  HotAdaptorShape& operator=(const HotAdaptorShape&) = delete;
  ~HotAdaptorShape() override;

  // Hosts `instance` (null unbinds). Throws Engine::Exception (System.InvalidOperationException) when the host
  // already has another managed wrapper; the shape then stays as it was.
  void Bind(Engine::Component& host, Runtime::Domain* domain, Runtime::ObjectRef instance);

  // The host's engine callbacks.
  void OnEnabled();
  void OnDisabled();
  void OnDestroyed();
  // A message by name; true when a managed method of that name ran, or the image copy of "OnRenderImage" or
  // the root motion of "OnAnimatorMove" stood in.
  bool Receive(Engine::Component& host, std::string_view method, Engine::MessageArgs args);
  bool Deliver(Engine::Component& host, EngineMessage message, Engine::MessageArgs args);
  // Where `request` goes with other adaptors' in one managed call (an argument-less message that reaches a void
  // method); that Receive would do nothing with it (no such message, none bound, a remembered miss); or none,
  // for delivery on its own (a message with arguments or rules of its own, a method with a result, no batch).
  Engine::MessageBatchEntry BatchEntry(Engine::MessageRequest& request);

  // The managed object's text; the class's full name when its "ToString" is the runtime's own or the request
  // re-enters; none when unbound (the host's engine text then).
  std::optional<std::string> ToString() const;
  // Unbound again for re-binding after a clone: the message caches forget their lookups, the flags clear,
  // the object and the domain go. The text-form cache and the camera test are kept.
  void Reset();

  // How many message lookups this shape made (each message at most once per binding).
  uint32_t MessageLookups() const { return lookups_; }

  // The scene object the wake-up waits for, the repeating entries are gated by and the root motion is asked
  // of; the host's own unless an adaptor says otherwise. Not copied into clones (it may refer to its host).
  using HostObjectOf = std::function<Engine::SceneObject&(Engine::Component& host)>;
  void SetHostObject(HostObjectOf objectOf) { objectOf_ = std::move(objectOf); }

 private:
  struct Found {
    const Runtime::Method* method = nullptr;
    Runtime::Thunk<void()> thunk;  // bound for a parameterless void method
    int32_t number = kNoNumber;    // with the object, in batch_; kUnbatched when it cannot be kept there
  };
  static constexpr int32_t kNoNumber = -1;
  static constexpr int32_t kUnbatched = -2;
  static constexpr uint8_t kNotLookedUp = 0xFF;
  static constexpr uint8_t kMissing = 0xFE;

  // Null when the class lacks the message.
  const Found* Lookup(EngineMessage message);
  void Invoke(Found found, EngineMessage message, Engine::MessageArgs args);
  Engine::SceneObject& WakeObject(Engine::Component& host) override { return HostObject(host); }
  void Awoken(Engine::Component& host, LifeCycleMgr& dispatcher, Runtime::ObjectRef self) override;
  void MarkDestroyed();
  void ForgetLookups();
  // The numbers in the batch go (the binding changes).
  void ForgetBatch();
  Engine::SceneObject& HostObject(Engine::Component& host) const { return objectOf_ ? objectOf_(host) : host.Owner(); }

  // What a delivery reads first, right after the binding's object and class: per message whether it was
  // looked up and where its method is (a miss costs this one byte).
  std::array<uint8_t, kEngineMessageCount> slots_;
  std::vector<Found> found_;
  std::shared_ptr<Facade::ManagedBatch> batch_;
  bool isCamera_ = false;
  bool hasChecked_ = false;
  EntryGate gate_;
  uint32_t lookups_ = 0;
  HostObjectOf objectOf_;
};

// A component deriving from the native base `Base` that hosts one managed object through a HotAdaptorShape.
// The engine's own start and per-frame passes are not used (the dispatcher runs the managed ones) unless the
// adaptor keeps some for its native base (KeepBasePasses); the per-frame pass runs while a wake-up waits for
// the dispatcher.
template <class Base>
class HotAdaptorComponent : public Base, public IHotAdaptor {
 public:
  Runtime::ObjectRef HotInstance() const override { return shape_.Instance(); }
  const Runtime::Domain* HotDomain() const override { return shape_.Domain(); }
  void BindHot(Runtime::Domain* domain, Runtime::ObjectRef instance) override { shape_.Bind(*this, domain, instance); }
  void WakeUp() override { Wake(); }
  void ResetHot() override { shape_.Reset(); }

  bool ReceiveMessage(std::string_view method, Engine::MessageArgs args) override {
    return shape_.Receive(*this, method, args) || Base::ReceiveMessage(method, args);
  }
  // Only messages the shape handles go in a batch: the base's own ReceiveMessage is not asked then either.
  Engine::MessageBatchEntry BatchEntryFor(Engine::MessageRequest& request) override {
    Engine::MessageBatchEntry entry = shape_.BatchEntry(request);
    if (entry.ignores && Engine::kAnswersMessages<Base>) return {};  // the base may answer it
    return entry;
  }
  std::string ToString() const override {
    std::optional<std::string> text = shape_.ToString();
    return text ? *std::move(text) : Base::ToString();
  }

  const HotAdaptorShape& Shape() const { return shape_; }
  HotAdaptorShape& Shape() { return shape_; }

 protected:
  template <class... Args>
  explicit HotAdaptorComponent(EntryGate gate, Args&&... args) : Base(std::forward<Args>(args)...), shape_(gate) {
    this->SetPasses(Engine::FramePass::None);
  }
  HotAdaptorComponent(const HotAdaptorComponent& other)
      : Base(other), IHotAdaptor(), shape_(other.shape_), basePasses_(other.basePasses_) {
    this->SetPasses(basePasses_);
  }
  // The native base's own passes the engine keeps calling (a graphic's late rebuild).
  void KeepBasePasses(Engine::FramePass passes) {
    basePasses_ = passes;
    this->SetPasses(basePasses_);
  }

  void OnWake() override { Wake(); }
  void OnEnabled() override { shape_.OnEnabled(); }
  void OnDisabled() override { shape_.OnDisabled(); }
  void OnDestroyed() override { shape_.OnDestroyed(); }
  void OnApplicationQuit() override { shape_.Deliver(*this, EngineMessage::OnApplicationQuit, {}); }
  void OnUpdate() override {
    if (shape_.WaitingForDispatcher()) Wake();
  }

 private:
  void Wake() {
    bool done = shape_.WakeUp(*this);
    this->SetPasses(done ? basePasses_ : basePasses_ | Engine::FramePass::Update);
  }

  HotAdaptorShape shape_;
  Engine::FramePass basePasses_ = Engine::FramePass::None;
};

}  // namespace Kavra::Core
