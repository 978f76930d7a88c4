#include "bridge/class_bind_plain_adapter.h"

#include <utility>

#include "bridge/adaptor_support.h"
#include "core/life_cycle.h"
#include "engine/application.h"
#include "engine/log.h"
#include "engine/object_ref.h"
#include "engine/scene_object.h"
#include "managed/glue/managed_life_cycle.h"
#include "runtime/class.h"
#include "runtime/domain.h"
#include "runtime/method.h"

namespace Kavra::Core::DO_NOT_USE {

using Adaptor = ClassBindPlainAdapter::Adaptor;

Adaptor::Adaptor() { SetPasses(Engine::FramePass::None); }

// A clone keeps the binder's flags and hosts nothing.
Adaptor::Adaptor(const Adaptor& other)
    : Clonable(other),
      IHotAdaptor(),
      isKBehaviour(other.isKBehaviour),
      awaked(other.awaked),
      isAwaking(other.isAwaking) {
  SetPasses(Engine::FramePass::None);
}

Adaptor::Adaptor(Runtime::Domain* domain, Runtime::ObjectRef instance) : Adaptor() { BindHot(domain, instance); }

Adaptor::~Adaptor() {
  if (pending_) *pending_ = false;
}

void Adaptor::ResetHot() {
  BindHot(nullptr, Runtime::ObjectRef());
  awaked = false;
  isAwaking = false;
  destroyed_ = false;
}

void Adaptor::BindHot(Runtime::Domain* domain, Runtime::ObjectRef instance) {
  if (pending_) *pending_ = false;
  pending_.reset();
  if (domain == nullptr || instance.IsNull()) {
    Drop();
    return;
  }
  const Runtime::Class& klass = domain->ClassOf(instance);
  if (class_ != &klass) {
    toString_ = nullptr;
    toStringGot_ = false;
  }
  instance_ = Runtime::GcHandle::Strong(instance);
  domain_ = domain;
  class_ = &klass;
  key_ = Facade::ManagedKey(instance);
  pending_ = std::make_shared<bool>(true);
}

void Adaptor::WakeUp() { Wake(); }

void Adaptor::Pass(bool waiting) {
  if (waiting != waitingForDispatcher_) SetPasses(waiting ? Engine::FramePass::Update : Engine::FramePass::None);
  waitingForDispatcher_ = waiting;
}

void Adaptor::OnUpdate() {
  if (waitingForDispatcher_) Wake();
}

void Adaptor::Wake() {
  if (awaked || isAwaking || !instance_.IsHeld()) return Pass(false);
  LifeCycleMgr* dispatcher = LifeCycleMgr::Instance();
  if (dispatcher == nullptr) {
    if (!waitingForDispatcher_)
      Engine::Debug::LogWarning(
          Component::ToString() + " waits for the life-cycle dispatcher to wake its managed object.", this);
    return Pass(true);
  }
  Pass(false);
  isAwaking = true;
  struct Task {
    Engine::ObjectRef<Adaptor> self;
    std::shared_ptr<bool> live;
    Adaptor* Live() const {
      Adaptor* adaptor = self.Get();
      if (!*live || adaptor == nullptr) throw StaleEntry("The adaptor of this wake-up is gone.", true);
      return adaptor;
    }
  };
  auto task = std::make_shared<Task>(Task{Engine::ObjectRef<Adaptor>(*this), pending_});
  LifeCycleCondition condition([task] { return task->Live()->Condition(); });
  LifeCycleAction action([task] {
    if (Adaptor* adaptor = task->self.Get(); adaptor != nullptr && *task->live) adaptor->Action();
  });
  dispatcher->AddOnceTaskItem(key_, std::move(action), std::move(condition));
}

bool Adaptor::Condition() {
  bool ok = Engine::Application::IsPlaying() && !destroyed_;
  return ok && Owner().ActiveInHierarchy();
}

void Adaptor::Action() {
  if (destroyed_ || !Engine::Application::IsPlaying() || !instance_.IsHeld()) return;
  LifeCycleMgr* dispatcher = LifeCycleMgr::Instance();
  if (dispatcher == nullptr) throw Engine::Exception::InvalidOperation("The life-cycle dispatcher is gone.");
  Runtime::ObjectRef self = instance_.Target();
  if (const Runtime::Method* awake = GetMethodInfo("Awake")) awake->Invoke(self);
  if (isKBehaviour) {
    if (const Runtime::Method* check = GetMethodInfo("Check")) check->Invoke(self);
    dispatcher->AddAwakeItem(key_);
    dispatcher->AddOnEnableItem(key_, GuardedAction(pending_, Facade::ManagedMethodAction(key_, "OnEnable")));
    dispatcher->AddStartItem(key_, GuardedAction(pending_, Facade::ManagedMethodAction(key_, "Start")));
  }
  awaked = true;
  isAwaking = false;
}

void Adaptor::OnDestroyed() {
  destroyed_ = true;
  Drop();
}

void Adaptor::Drop() {
  if (pending_) *pending_ = false;
  pending_.reset();
  instance_.Reset();
  domain_ = nullptr;
  key_ = {};
}

const Runtime::Method* Adaptor::GetMethodInfo(std::string_view name) const {
  if (class_ == nullptr || !instance_.IsHeld()) return nullptr;
  return GameMethod(*class_, name, 0);
}

std::string Adaptor::ToString() const {
  Runtime::ObjectRef self = instance_.Target();
  if (self.IsNull() || class_ == nullptr) return Component::ToString();
  if (!toStringGot_) {
    toString_ = GetMethodInfo("ToString");
    toStringGot_ = true;
  }
  if (toString_ != nullptr && !invokingToString_) {
    invokingToString_ = true;
    struct Clear {
      bool& flag;
      ~Clear() { flag = false; }
    } clear{invokingToString_};
    toString_->Invoke(self);  // run for its effects; the text form is the class's name
  }
  return class_->FullName().empty() ? Component::ToString() : class_->FullName();
}

}  // namespace Kavra::Core::DO_NOT_USE
