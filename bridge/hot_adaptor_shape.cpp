/*
 * Carries engine messages to the methods of one hosted managed object. Bind sets the object and
 * Awoken queues its life-cycle calls; after that a message runs through Receive, Deliver, Lookup
 * and Invoke, or BatchEntry files it for a shared call. These paths share slots_ and found_, which
 * remember the methods of the bound class, and batch_, which holds numbers for the bound object.
 * Numbers must therefore be released before the object, the found methods or the batch are let go.
 */
#include "bridge/hot_adaptor_shape.h"

#include <utility>

#include "bridge/adaptor_support.h"
#include "core/life_cycle.h"
#include "engine/exception.h"
#include "engine/pass_changes.h"
#include "engine/scene_object.h"
#include "managed/glue/managed_batch.h"
#include "managed/glue/managed_life_cycle.h"
#include "runtime/class.h"
#include "runtime/domain.h"
#include "runtime/host_cache.h"
#include "runtime/method.h"
#include "runtime/wrapped_object.h"

namespace Kavra::Core {

namespace {

// Whose numbers a MessageRequest's `resolved` holds: the engine messages'.
constexpr char kEngineMessageNumbers = 0;

// One set for all shapes, built on first use so that it does not depend on the order of static
// initialisation.
HotAdaptorShape::RenderStandIns& StandIns() {
  static HotAdaptorShape::RenderStandIns standIns;
  return standIns;
}

Runtime::ObjectRef WrapperOf(const Runtime::Domain& domain, Engine::SceneObject& object) {
  // An object that already has a wrapper keeps it, so managed code sees the same reference each
  // time; only otherwise is a new one requested by id.
  if (Runtime::ObjectRef found = domain.Wrappers().Find(object.Id())) return found;
  Runtime::Class* sceneObject = domain.FindClass("Engine.SceneObject");
  Runtime::Method* wrap = sceneObject ? sceneObject->FindMethod("Wrap", 1) : nullptr;
  if (wrap == nullptr) throw Engine::Exception::InvalidOperation("The engine facade cannot wrap scene objects.");
  return wrap->Invoke(nullptr, {object.Id().Packed()});
}

// One argument of a message as a reflective call's argument.
Runtime::Arg ToArg(const Runtime::Domain& domain, EngineMessageArg kind, const std::any& value,
                   std::string_view message) {
  // Declared to return an argument although it only throws, so that each case can end in a return.
  auto refuse = [&]() -> Runtime::Arg {
    throw Engine::Exception::Argument("The engine message " + std::string(message) +
                                      " got an argument of the wrong type.");
  };
  switch (kind) {
    case EngineMessageArg::Bool:
      if (const bool* v = std::any_cast<bool>(&value)) return *v;
      return refuse();
    case EngineMessageArg::Int:
      if (const int32_t* v = std::any_cast<int32_t>(&value)) return *v;
      return refuse();
    case EngineMessageArg::Float:
      if (const float* v = std::any_cast<float>(&value)) return *v;
      // any_cast matches the exact type only, so a double needs its own test before it is
      // narrowed.
      if (const double* v = std::any_cast<double>(&value)) return static_cast<float>(*v);
      return refuse();
    case EngineMessageArg::FloatArray:
    case EngineMessageArg::Object:
      // An empty value and a nullptr both arrive as managed null; neither counts as a wrong type.
      if (!value.has_value() || std::any_cast<std::nullptr_t>(&value)) return nullptr;
      if (const auto* v = std::any_cast<Runtime::ObjectRef>(&value)) return *v;
      if (kind == EngineMessageArg::FloatArray) return refuse();
      if (auto* const* v = std::any_cast<Engine::SceneObject*>(&value))
        return *v && Engine::Object::IsAlive(*v) ? Runtime::Arg(WrapperOf(domain, **v)) : Runtime::Arg(nullptr);
      if (auto* const* v = std::any_cast<Engine::Component*>(&value)) {
        // A destroyed component is passed as null. A live one is passed as the managed object it
        // hosts, else as its registered wrapper, and is refused when it has neither.
        if (*v == nullptr || !Engine::Object::IsAlive(*v)) return nullptr;
        if (const auto* hosted = dynamic_cast<const IHotAdaptor*>(*v)) return hosted->HotInstance();
        if (Runtime::ObjectRef found = domain.Wrappers().Find((*v)->Id())) return found;
      }
      return refuse();
    case EngineMessageArg::None: break;
  }
  return refuse();
}

}  // namespace

void HotAdaptorShape::SetRenderStandIns(RenderStandIns standIns) { StandIns() = std::move(standIns); }

HotAdaptorShape::~HotAdaptorShape() { ForgetBatch(); }

void HotAdaptorShape::Bind(Engine::Component& host, Runtime::Domain* domain, Runtime::ObjectRef instance) {
  // The numbers belong to the object bound so far. If the binding below throws, that object stays
  // and BatchEntry simply fetches new numbers when next asked.
  ForgetBatch();
  if (domain == nullptr || instance.IsNull()) {
    Release(true);
    return;
  }
  const Runtime::Class& klass = domain->ClassOf(instance);
  // A managed component sees its host as its engine component.
  const Runtime::HostCache& cache = domain->Cache();
  // Done before Hold because it can throw, and the former object must then still be held. It is
  // skipped when the instance already belongs to this host.
  if (cache.valid && cache.engineObject != nullptr && cache.engineObject->IsAssignableFrom(klass) &&
      Runtime::EngineObjectOf(instance) != &host)
    Runtime::BindWrapper(instance, host);
  // When Hold returns false the method lookups are kept, and only the batch numbers are fetched
  // again.
  if (Hold(domain, instance)) ForgetLookups();
}

void HotAdaptorShape::Awoken(Engine::Component& host, LifeCycleMgr& dispatcher, Runtime::ObjectRef) {
  // The one-time entries are tied to pending_ because OnDestroyed does not remove them by key; it
  // does so only for the three repeating ones.
  auto guarded = [&](std::string_view name) {
    return GuardedAction(pending_, Facade::ManagedMethodAction(key_, name));
  };
  dispatcher.AddAwakeItem(key_);
  // A host that is disabled now gets no entry; its "OnEnable" comes through OnEnabled when it is
  // enabled later.
  if (host.Enabled()) dispatcher.AddOnEnableItem(key_, guarded("OnEnable"));
  dispatcher.AddStartItem(key_, guarded("Start"));
  if (gate_ == EntryGate::HostSceneObject) {
    const Engine::SceneObject* parent = &HostObject(host);
    dispatcher.AddFixedUpdateItem(key_, Facade::ManagedMethodAction(key_, "FixedUpdate"), parent);
    dispatcher.AddUpdateItem(key_, Facade::ManagedMethodAction(key_, "Update"), parent);
    dispatcher.AddLateUpdateItem(key_, Facade::ManagedMethodAction(key_, "LateUpdate"), parent);
  } else {
    dispatcher.AddFixedUpdateItem(key_, Facade::ManagedMethodAction(key_, "FixedUpdate"));
    dispatcher.AddUpdateItem(key_, Facade::ManagedMethodAction(key_, "Update"));
    dispatcher.AddLateUpdateItem(key_, Facade::ManagedMethodAction(key_, "LateUpdate"));
  }
}

void HotAdaptorShape::OnEnabled() {
  if (!instance_.IsHeld() || !awaked) return;
  const Found* found = Lookup(EngineMessage::OnEnable);
  if (found != nullptr && awaked) Invoke(*found, EngineMessage::OnEnable, {});
}

void HotAdaptorShape::OnDisabled() {
  if (!instance_.IsHeld()) return;
  if (const Found* found = Lookup(EngineMessage::OnDisable)) Invoke(*found, EngineMessage::OnDisable, {});
}

void HotAdaptorShape::OnDestroyed() {
  Retire();
  if (LifeCycleMgr* dispatcher = LifeCycleMgr::Instance(); dispatcher != nullptr && !key_.IsNone()) {
    dispatcher->RemoveUpdateItem(key_);
    dispatcher->RemoveFixedUpdateItem(key_);
    dispatcher->RemoveLateUpdateItem(key_);
  }
  // Declared ahead of the early return and the call, so it runs on each way out. The object must
  // stay held until then, because Invoke reads it to run "OnDestroy".
  struct Drop {
    HotAdaptorShape* shape;
    ~Drop() { shape->MarkDestroyed(); }
  } drop{this};  // the object goes even when its "OnDestroy" throws
  if (!instance_.IsHeld()) return;
  if (const Found* found = Lookup(EngineMessage::OnDestroy)) Invoke(*found, EngineMessage::OnDestroy, {});
}

void HotAdaptorShape::MarkDestroyed() {
  ForgetBatch();
  Retire();
  instance_.Reset();
}

bool HotAdaptorShape::Receive(Engine::Component& host, std::string_view method, Engine::MessageArgs args) {
  std::optional<EngineMessage> message = FindEngineMessage(method);
  return message && Deliver(host, *message, args);
}

bool HotAdaptorShape::Deliver(Engine::Component& host, EngineMessage message, Engine::MessageArgs args) {
  bool handled = false;
  if (message == EngineMessage::OnRenderImage) {
    // The component is searched for once, at the first "OnRenderImage", and the answer is kept
    // from then on, even through Reset. A clone starts without it.
    if (!hasChecked_) {
      isCamera_ = host.Owner().GetComponent("Camera") != nullptr;
      hasChecked_ = true;
    }
    if (isCamera_ && StandIns().copyImage) {
      static const std::any none;
      // The copy does not replace the managed method, which still runs below if the class has one.
      // Arguments that were not sent are passed as empty values.
      StandIns().copyImage(!args.empty() ? args[0] : none, args.size() > 1 ? args[1] : none);
      handled = true;
    }
  }
  if (message == EngineMessage::OnEnable) {
    if (!awaked) return handled;
  }
  if (!instance_.IsHeld()) return handled;
  const Found* found = Lookup(message);
  if (found == nullptr) {
    if (message == EngineMessage::OnAnimatorMove) {
      // Unlike the image copy, the root motion stands in only when the class has no method for the
      // message.
      if (Engine::Component* animator = HostObject(host).GetComponent("Animator");
          animator != nullptr && StandIns().applyRootMotion) {
        StandIns().applyRootMotion(*animator);
        return true;
      }
    }
    return handled;
  }
  Invoke(*found, message, args);
  return true;
}

const HotAdaptorShape::Found* HotAdaptorShape::Lookup(EngineMessage message) {
  // A slot holds an index into found_ or one of two marks: the first method found gets 0, the next
  // 1, while 0xFE means missing and 0xFF not yet looked up. The returned pointer lasts only until
  // another lookup grows found_.
  uint8_t& slot = slots_[static_cast<std::size_t>(message)];
  if (slot == kMissing) return nullptr;
  if (slot != kNotLookedUp) return &found_[slot];
  // Without a class the slot is left untouched, so the message is looked up properly after a later
  // binding.
  if (class_ == nullptr) return nullptr;
  const EngineMessageInfo& info = InfoOf(message);
  ++lookups_;
  const Runtime::Method* method = GameMethod(*class_, info.name, info.paramCount);
  if (method == nullptr) {
    slot = kMissing;
    return nullptr;
  }
  Found found{method, {}};
  // Static methods and those with a result get no thunk; Invoke calls them reflectively and
  // BatchEntry leaves them out.
  if (info.paramCount == 0 && !method->IsStatic() && method->ReturnTypeName() == "System.Void")
    found.thunk = Runtime::Thunk<void()>(*method);
  found_.push_back(found);
  // The index has to stay below 0xFE, or it would read as a mark.
  slot = static_cast<uint8_t>(found_.size() - 1);
  return &found_.back();
}

// The same steps as Deliver, up to the call.
Engine::MessageBatchEntry HotAdaptorShape::BatchEntry(Engine::MessageRequest& request) {
  // Each answer but the one-by-one ones stands until the binding changes, which moves PassChanges.
  static constexpr Engine::MessageBatchEntry kIgnores{.ignores = true, .remember = true};
  // The first adaptor asked translates the name and stores the number in the request, so the
  // following ones only compare a pointer. The address identifies the numbering; the value behind
  // it is not used.
  if (request.resolvedBy != &kEngineMessageNumbers) {
    std::optional<EngineMessage> message = FindEngineMessage(request.method);
    request.resolvedBy = &kEngineMessageNumbers;
    request.resolved = message ? static_cast<int32_t>(*message) : -1;
  }
  if (request.resolved < 0) return kIgnores;
  const auto message = static_cast<EngineMessage>(request.resolved);
  if (message == EngineMessage::OnRenderImage) return {};                       // the camera's copy
  // Not marked to be remembered, unlike kIgnores, because waking up is a change of state and not
  // of binding.
  if (message == EngineMessage::OnEnable && !awaked) return {.ignores = true};  // until awake
  if (!instance_.IsHeld()) return kIgnores;
  const Found* found = Lookup(message);
  // A missing "OnAnimatorMove" still has to reach Deliver, which may apply the root motion.
  if (found == nullptr) return message == EngineMessage::OnAnimatorMove ? Engine::MessageBatchEntry{} : kIgnores;
  // A message with arguments (or one that wants them and fails) goes alone, as does a method with a result.
  if (message == EngineMessage::OnEnable || !request.args.empty() || InfoOf(message).paramCount != 0 ||
      !found->thunk.IsBound())
    return {};
  // Lookup has just succeeded, so the slot holds a real index; this fetches the same entry in
  // writable form.
  Found& kept = found_[slots_[static_cast<std::size_t>(message)]];
  if (kept.number == kNoNumber) {
    // Set before trying, so that a missing batch, a null object or a negative number leaves the
    // mark in place and the attempt is not repeated for every message. ForgetBatch clears it.
    kept.number = kUnbatched;
    Runtime::ObjectRef self = instance_.Target();
    if (!batch_ && !self.IsNull()) batch_ = Facade::ManagedBatch::Of(kept.method->Owner().Owner());
    if (batch_ && !self.IsNull()) {
      const int32_t number = batch_->AddMethod(self, *kept.method);
      if (number >= 0) kept.number = number;
    }
  }
  if (kept.number < 0) return {};
  return {.batch = batch_.get(), .number = kept.number, .remember = true};
}

void HotAdaptorShape::ForgetBatch() {
  for (Found& found : found_) {
    // A number of zero or more can only have come from batch_, so the pointer is set here. It must
    // not be reset before this loop is done.
    if (found.number >= 0) batch_->Release(found.number);
    found.number = kNoNumber;
  }
  batch_.reset();
  Engine::PassChanges::Note();  // a run under way, and remembered answers, look again
}

void HotAdaptorShape::ForgetLookups() {
  // Has to come first, since the numbers to release are stored in found_.
  ForgetBatch();
  slots_.fill(kNotLookedUp);
  found_.clear();
}

// `found` is a copy: a message sent from inside the managed method may look another one up.
void HotAdaptorShape::Invoke(Found found, EngineMessage message, Engine::MessageArgs args) {
  Runtime::ObjectRef self = instance_.Target();
  if (self.IsNull()) return;  // the domain has unloaded
  // This comes before the count test, so arguments sent to a method with a thunk are dropped,
  // whereas a static method of the same name would make the call throw.
  if (found.thunk.IsBound()) {
    found.thunk(self);
    return;
  }
  const EngineMessageInfo& info = InfoOf(message);
  if (args.size() != info.paramCount)
    throw Engine::Exception::Argument("The engine message " + std::string(info.name) + " takes " +
                                      std::to_string(info.paramCount) + " arguments, not " +
                                      std::to_string(args.size()) + ".");
  if (info.paramCount == 0) {
    found.method->Invoke(found.method->IsStatic() ? Runtime::ObjectRef() : self);
    return;
  }
  const Runtime::Domain& domain = found.method->Owner().Owner();
  // Room for two arguments; a message declared with three would write past the end in the loop
  // below.
  std::array<Runtime::Arg, 2> values{nullptr, nullptr};
  for (std::size_t i = 0; i < info.paramCount; ++i) values[i] = ToArg(domain, info.args[i], args[i], info.name);
  found.method->Invoke(found.method->IsStatic() ? Runtime::ObjectRef() : self,
                       std::span<const Runtime::Arg>(values.data(), info.paramCount));
}

std::optional<std::string> HotAdaptorShape::ToString() const {
  if (Instance().IsNull() || class_ == nullptr) return std::nullopt;
  // A result that is not a string is treated like no result and falls through to the class name.
  if (std::optional<Runtime::ObjectRef> text = RunToString(); text && text->IsString()) return text->Utf8();
  // An empty name gives none, so that the host component uses its own text.
  if (class_->FullName().empty()) return std::nullopt;
  return class_->FullName();
}

void HotAdaptorShape::Reset() {
  // The numbers are released while the object is still bound; only then does the binding go.
  ForgetLookups();
  ResetBinding();
}

}  // namespace Kavra::Core
