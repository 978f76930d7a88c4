/*
 * Takes a component through waking, enabling, disabling and destruction, and forwards its
 * routines, invokes and messages. Refresh() derives the wake, enable and disable steps from
 * enabled_, the owner's active state and life_, while DestroyNowImpl() runs the closing steps
 * itself. The frame loop hears of each change of live_ before the matching callback runs. Routines
 * and invokes are kept by that loop, and messages go to the owning scene object.
 */
#include "engine/component.h"

#include "engine/engine_state.h"
#include "engine/game_time.h"
#include "engine/guarded_call.h"
#include "engine/log.h"
#include "engine/pass_changes.h"
#include "engine/scene_object.h"
#include "engine/transform.h"

namespace Engine {

Component::~Component() = default;

// The settings are copied but owner_, awoken_ and live_ are not, so a copy does not pass for one
// already woken.
Component::Component(const Component& other) : Object(other), enabled_(other.enabled_), passes_(other.passes_) {}

Transform& Component::GetTransform() const { return owner_->GetTransform(); }

// Without an owner the name is empty, and ToString() then gives just a space and the bracketed
// type name.
std::string_view Component::Name() const { return owner_ != nullptr ? owner_->Name() : std::string_view(); }

std::string Component::ToString() const { return std::string(Name()) + " (" + std::string(TypeName()) + ")"; }

std::string_view Component::TypeName() const { return EngineState::Get().registry.NameOf(*this); }

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  Refresh();
}

void Component::SetPasses(FramePass passes) {
  if (passes_ == passes) return;
  passes_ = passes;
  // Without an owner the loop is not told; the new value simply stays in passes_.
  if (owner_ != nullptr) EngineState::Get().loop.PassesChanged(*this);
}

void Component::Refresh() {
  if (life_ != Life::Alive || owner_ == nullptr) return;
  // Waking does not ask for enabled_: a disabled component on an active object still gets
  // OnWake(), once, and always ahead of its first OnEnabled().
  if (!awoken_ && owner_->ActiveInHierarchy()) {
    awoken_ = true;
    GuardedCall(this, [this] { OnWake(); });
    // OnWake() may have destroyed this component, which must then not be enabled.
    if (life_ != Life::Alive) return;
  }
  // Callbacks may change the state again; each step reads it afresh, and the flag flips before the call so
  // that a nested Refresh sees where things stand.
  const bool wanted = awoken_ && enabled_ && owner_->ActiveInHierarchy();
  // Callbacks follow a change only: a second Refresh() with the same inputs finds wanted equal to
  // live_ and calls nothing.
  if (wanted && !live_) {
    live_ = true;
    EngineState::Get().loop.ComponentLive(*this);
    GuardedCall(this, [this] { OnEnabled(); });
  } else if (!wanted && live_) {
    live_ = false;
    EngineState::Get().loop.ComponentIdle(*this);
    GuardedCall(this, [this] { OnDisabled(); });
  }
  // Disabling alone leaves routines running; an inactive owner stops them. The state is read again
  // because the callbacks above may have changed it.
  if (routineCount_ > 0 && life_ == Life::Alive && !owner_->ActiveInHierarchy()) StopAllRoutines();
}

void Component::DestroyNowImpl() {
  // Refused before any state changes, so the transform stays as it was.
  if (dynamic_cast<Transform*>(this) != nullptr) {
    Debug::LogError(
        "A transform cannot be destroyed on its own; destroy its scene object '" + std::string(Name()) + "' instead.",
        this);
    return;
  }
  // Leaving Alive first keeps the callbacks below from waking the component again, starting
  // routines or adding invokes, since Refresh(), StartRoutine() and Invoke() all test life_.
  life_ = Life::Destroying;
  PassChanges::Note();
  if (live_) {
    live_ = false;
    EngineState::Get().loop.ComponentIdle(*this);
    GuardedCall(this, [this] { OnDisabled(); });
  }
  // A component that never woke gets no OnDestroyed(); a live one gets OnDisabled() first.
  if (awoken_) GuardedCall(this, [this] { OnDestroyed(); });
  StopAllRoutines();
  CancelInvoke();
  MarkDestroyed();
  // Detaching comes last because the callbacks above may still need the owner; GetTransform(), for
  // one, uses owner_ unchecked.
  owner_->Detach(*this);
}

// --- Routines ---------------------------------------------------------------------------------------------

RoutineHandle Component::StartRoutine(std::shared_ptr<Routine> routine) {
  if (!routine) return {};
  // enabled_ is not tested, so a disabled component on an active object can start routines.
  if (life_ != Life::Alive || owner_ == nullptr || !owner_->ActiveInHierarchy()) {
    Debug::LogError("A routine cannot start on '" + ToString() + "': its object is not active or it is destroyed.",
                    this);
    return {};
  }
  return EngineState::Get().loop.Routines().Start(*this, std::move(routine));
}

void Component::StopRoutine(RoutineHandle handle) { EngineState::Get().loop.Routines().Stop(handle); }

void Component::StopRoutine(const Routine& enumerator) {
  // The count spares the call into the loop when this component has no routines; the invoke
  // methods use invokeCount_ the same way.
  if (routineCount_ > 0) EngineState::Get().loop.Routines().Stop(*this, enumerator);
}

void Component::StopRoutinesWhere(const std::function<bool(const Routine&)>& match) {
  if (routineCount_ > 0 && match) EngineState::Get().loop.Routines().StopWhere(*this, match);
}

void Component::StopAllRoutines() {
  if (routineCount_ > 0) EngineState::Get().loop.Routines().StopAll(*this);
}

bool Component::IsRoutineRunning(RoutineHandle handle) { return EngineState::Get().loop.Routines().IsRunning(handle); }

// --- Invokes ----------------------------------------------------------------------------------------------

void Component::Invoke(std::string method, float delaySeconds) {
  if (life_ != Life::Alive) return;
  FrameLoop& loop = EngineState::Get().loop;
  // The due time is absolute: at time 10 a delay of 2.5 gives 12.5, and a negative delay gives 10.
  // The -1 stands where InvokeRepeating() passes its interval, and that method refuses negative
  // values.
  loop.Invokes().Add(*this, std::move(method), loop.Times().time + (delaySeconds > 0 ? delaySeconds : 0), -1,
                     loop.Times().frameCount);
}

void Component::InvokeRepeating(std::string method, float delaySeconds, float intervalSeconds) {
  if (life_ != Life::Alive) return;
  // The negated comparison also refuses NaN, which a plain "less than" test would let through.
  if (!(intervalSeconds >= 0.00001f)) {
    Debug::LogError("InvokeRepeating of '" + method + "' on '" + ToString() +
                        "' is refused: the interval must be at least 0.00001 seconds.",
                    this);
    return;
  }
  FrameLoop& loop = EngineState::Get().loop;
  loop.Invokes().Add(*this, std::move(method), loop.Times().time + (delaySeconds > 0 ? delaySeconds : 0),
                     intervalSeconds, loop.Times().frameCount);
}

void Component::CancelInvoke() {
  if (invokeCount_ > 0) EngineState::Get().loop.Invokes().Cancel(*this);
}

void Component::CancelInvoke(std::string_view method) {
  if (invokeCount_ > 0) EngineState::Get().loop.Invokes().Cancel(*this, method);
}

bool Component::IsInvoking(std::string_view method) const {
  return invokeCount_ > 0 && EngineState::Get().loop.Invokes().Has(*this, method);
}

// --- Messages ---------------------------------------------------------------------------------------------

bool Component::ReceiveMessage(std::string_view, MessageArgs) { return false; }
MessageBatchEntry Component::BatchEntryFor(MessageRequest&) { return {}; }

// This and the sends below use owner_ without a null check, so the component must be attached
// first.
bool Component::SendMessage(std::string_view method, MessageReceiver receiver) {
  return owner_->SendMessage(method, receiver);
}
bool Component::SendMessage(std::string_view method, const std::any& arg, MessageReceiver receiver) {
  return owner_->SendMessage(method, arg, receiver);
}
bool Component::SendMessageUp(std::string_view method, MessageReceiver receiver) {
  return owner_->SendMessageUp(method, receiver);
}
bool Component::SendMessageUp(std::string_view method, const std::any& arg, MessageReceiver receiver) {
  return owner_->SendMessageUp(method, arg, receiver);
}
bool Component::SendMessageDown(std::string_view method, MessageReceiver receiver) {
  return owner_->SendMessageDown(method, receiver);
}
bool Component::SendMessageDown(std::string_view method, const std::any& arg, MessageReceiver receiver) {
  return owner_->SendMessageDown(method, arg, receiver);
}

}  // namespace Engine
