/*
 * Connects a hosted managed instance to the engine's callbacks and keeps the component out of the
 * frame loop unless a retry is due. BindHot stores the instance, and Wake passes on to the shared
 * ManagedBinding, whose result decides whether OnUpdate keeps running. Awoken then gives the
 * dispatcher the managed calls of a KBehaviour class.
 */
#include "bridge/class_bind_plain_adapter.h"

#include "bridge/adaptor_support.h"
#include "core/life_cycle.h"
#include "managed/glue/managed_life_cycle.h"
#include "runtime/class.h"
#include "runtime/method.h"

namespace Kavra::Core::DO_NOT_USE {

using Adaptor = ClassBindPlainAdapter::Adaptor;

Adaptor::Adaptor() { SetPasses(Engine::FramePass::None); }

// A clone keeps the binder's flags and hosts nothing.
Adaptor::Adaptor(const Adaptor& other)
    : Clonable(other), IHotAdaptor(), ManagedBinding(other), isKBehaviour(other.isKBehaviour) {
  SetPasses(Engine::FramePass::None);
}

Adaptor::Adaptor(Runtime::Domain* domain, Runtime::ObjectRef instance) : Adaptor() { BindHot(domain, instance); }

Adaptor::~Adaptor() = default;

// A pair with either half null drops the current binding instead of being stored.
void Adaptor::BindHot(Runtime::Domain* domain, Runtime::ObjectRef instance) {
  if (domain == nullptr || instance.IsNull()) {
    Release(false);
    return;
  }
  Hold(domain, instance);
}

void Adaptor::OnUpdate() {
  if (WaitingForDispatcher()) Wake();
}

// A false result turns the Update pass on so that OnUpdate can try again; a true one turns it off.
void Adaptor::Wake() {
  const bool done = ManagedBinding::WakeUp(*this);
  SetPasses(done ? Engine::FramePass::None : Engine::FramePass::Update);
}

void Adaptor::Awoken(Engine::Component&, LifeCycleMgr& dispatcher, Runtime::ObjectRef self) {
  if (!isKBehaviour) return;
  // "Check" runs at once, before anything is queued; "OnEnable" and "Start" only enter the queues
  // here.
  if (const Runtime::Method* check = GetMethodInfo("Check")) check->Invoke(self);
  dispatcher.AddAwakeItem(key_);
  dispatcher.AddOnEnableItem(key_, GuardedAction(pending_, Facade::ManagedMethodAction(key_, "OnEnable")));
  dispatcher.AddStartItem(key_, GuardedAction(pending_, Facade::ManagedMethodAction(key_, "Start")));
}

void Adaptor::OnDestroyed() {
  Retire();
  Release(false);
}

std::string Adaptor::ToString() const {
  if (Instance().IsNull() || class_ == nullptr) return Component::ToString();
  RunToString();  // run for its effects; the text form is the class's name
  return class_->FullName().empty() ? Component::ToString() : class_->FullName();
}

}  // namespace Kavra::Core::DO_NOT_USE
