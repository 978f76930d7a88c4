/*
 * Serves delayed and repeating calls of a managed component's own methods with timers counted down
 * once per frame, and passes other names to the engine. Invoke adds a Timer to the shared list
 * after EnsureTicking has registered Tick with the life-cycle dispatcher; Tick lowers the
 * remaining times, calls what is due and drops ended timers. Cancelling only sets a flag, so the
 * list is not changed under a walk, and its readers filter with Alive.
 */
#include "bridge/invoke_redirections.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bridge/adaptor_support.h"
#include "bridge/method_redirection.h"
#include "core/life_cycle.h"
#include "engine/component.h"
#include "engine/exception.h"
#include "engine/game_time.h"
#include "engine/log.h"
#include "engine/object_ref.h"
#include "runtime/class.h"
#include "runtime/domain.h"
#include "runtime/gc_handle.h"
#include "runtime/icall.h"
#include "runtime/method.h"
#include "runtime/wrapped_object.h"

namespace Kavra::Core::InvokeRedirections {

namespace {

using Runtime::ObjectRef;

// A pending call keeps neither side alive: the component is held by an engine reference and the
// managed object by a weak handle.
struct Timer {
  Engine::ObjectRef<Engine::Component> host;
  const Runtime::Method* method = nullptr;
  Runtime::GcHandle instance;  // weak: the adaptor keeps it
  double remaining = 0;
  double interval = 0;
  bool repeating = false;
  bool cancelled = false;
  // Tick skips a timer in the frame that scheduled it, so the delay is not shortened by time that
  // passed before the call.
  int64_t scheduledFrame = 0;
};

struct Timers {
  std::vector<std::shared_ptr<Timer>> live;
  Engine::ObjectRef<LifeCycleMgr> tickedBy;  // by id: a later dispatcher may reuse the address
  Guid task;
  int64_t registeredFrame = -1;
  int64_t lastTickFrame = -1;
};

Timers& State() {
  static Timers timers;
  return timers;
}

bool Alive(const Timer& timer) {
  return !timer.cancelled && timer.host.Get() != nullptr && !timer.host.Get()->IsBeingDestroyed() &&
         timer.instance.IsHeld();
}

void Tick() {
  Timers& state = State();
  const double dt = Engine::Time::DeltaTime();
  const int64_t frame = Engine::Time::FrameCount();
  if (state.lastTickFrame == frame) return;  // a task registered again after a reset that kept it
  state.lastTickFrame = frame;
  // Calls may schedule or cancel: walk a copy, then drop the ended ones.
  std::vector<std::shared_ptr<Timer>> now = state.live;
  for (const std::shared_ptr<Timer>& timer : now) {
    // Checked at each step, because a method called earlier in this pass may have cancelled this
    // timer or destroyed its host.
    if (!Alive(*timer) || timer->scheduledFrame == frame) continue;
    timer->remaining -= dt;
    if (timer->remaining > 0) continue;
    // Settled before the call, so a one-shot no longer counts as pending while its method runs,
    // and a repeating method can cancel itself. Overshoot is not carried over: with an interval of
    // 0.5 and frames of 0.2, the time left goes 0.3, 0.1, -0.1, the call runs in the third frame
    // and the count restarts at 0.5.
    if (timer->repeating)
      timer->remaining = std::max(timer->interval, 0.0);
    else
      timer->cancelled = true;
    try {
      timer->method->Invoke(timer->method->IsStatic() ? ObjectRef() : timer->instance.Target(), {});
    } catch (...) {
      Engine::Debug::LogCurrentException(timer->host.Get());
    }
  }
  std::erase_if(state.live, [](const std::shared_ptr<Timer>& timer) { return !Alive(*timer); });
}

void EnsureTicking() {
  Timers& state = State();
  LifeCycleMgr* dispatcher = LifeCycleMgr::Instance();
  if (dispatcher == nullptr)
    throw Engine::Exception::InvalidOperation("Delayed calls of managed components need the life-cycle dispatcher.");
  // A dispatcher reset (hot reload) drops the task: a whole frame without a tick says so.
  const int64_t frame = Engine::Time::FrameCount();
  // In frame 10, a tick or a registration from frame 9 or later counts as running, while a last
  // tick in frame 8 means the task was lost and is added again. The registration frame counts too
  // because a new task may not have ticked yet.
  if (state.tickedBy.Get() == dispatcher && (state.lastTickFrame >= frame - 1 || state.registeredFrame >= frame - 1))
    return;
  state.task = dispatcher->AddUpdateTask(LifeCycleAction([] { Tick(); }));
  state.tickedBy = Engine::ObjectRef<LifeCycleMgr>(dispatcher);
  state.registeredFrame = frame;
}

// The cast gives null both for a missing engine object and for one that is not a component, so
// both end in the same exception.
Engine::Component& HostOf(ObjectRef component) {
  auto* host = dynamic_cast<Engine::Component*>(Runtime::EngineObjectOf(component));
  if (host == nullptr) throw Engine::Exception::NullReference("The component of this call no longer exists.");
  return *host;
}

// The timer-served method, or none when the call goes to the engine.
const Runtime::Method* OwnMethod(const Runtime::Domain& domain, ObjectRef component, std::string_view name) {
  if (!MethodRedirection::Redirects(domain, Redirect::Invoke)) return nullptr;
  return GameMethod(domain.ClassOf(component), name, 0);
}

// A null name matches all of the host's timers. The visitor must not schedule calls: this walks
// the live list itself, and adding to it would invalidate the loop.
template <class F>
void ForEachTimer(const Engine::Component& host, const std::string* name, F&& visit) {
  for (const std::shared_ptr<Timer>& timer : State().live)
    if (Alive(*timer) && timer->host.Get() == &host && (name == nullptr || timer->method->Name() == *name))
      visit(*timer);
}

void Invoke(ObjectRef component, const std::string& name, float delay, float interval, bool repeating) {
  Engine::Component& host = HostOf(component);
  const Runtime::Domain& domain = MethodRedirection::CallingDomain();
  const Runtime::Method* method = OwnMethod(domain, component, name);
  if (method == nullptr) {
    if (repeating)
      host.InvokeRepeating(name, delay, interval);
    else
      host.Invoke(name, delay);
    return;
  }
  // Throws when there is no dispatcher, before a timer is stored that nothing would tick.
  EnsureTicking();
  auto timer = std::make_shared<Timer>();
  timer->host = Engine::ObjectRef<Engine::Component>(host);
  timer->method = method;
  timer->instance = Runtime::GcHandle::Weak(component);
  timer->remaining = delay;
  timer->interval = interval;
  timer->repeating = repeating;
  timer->scheduledFrame = Engine::Time::FrameCount();
  State().live.push_back(std::move(timer));
}

// A none method means all of the component's calls.
void CancelInvoke(ObjectRef component, const std::optional<std::string>& method) {
  const std::string* name = method ? &*method : nullptr;
  Engine::Component& host = HostOf(component);
  if (name == nullptr)
    host.CancelInvoke();
  else
    host.CancelInvoke(*name);
  // Takes effect at once, although the entries stay in the list until the next Tick: Alive hides
  // them from queries and from a pass already under way.
  ForEachTimer(host, name, [](Timer& timer) { timer.cancelled = true; });
}

bool IsInvoking(ObjectRef component, const std::optional<std::string>& method) {
  const std::string* name = method ? &*method : nullptr;
  Engine::Component& host = HostOf(component);
  if (name == nullptr ? host.IsInvoking() : host.IsInvoking(*name)) return true;
  bool pending = false;
  ForEachTimer(host, name, [&](Timer&) { pending = true; });
  return pending;
}

}  // namespace

std::size_t PendingTimers() {
  return static_cast<std::size_t>(std::count_if(State().live.begin(), State().live.end(),
                                                [](const std::shared_ptr<Timer>& timer) { return Alive(*timer); }));
}

void Reset() {
  Timers& state = State();
  state.live.clear();
  // The task is removed only while its dispatcher still exists. Clearing tickedBy makes the next
  // Invoke register Tick again.
  if (LifeCycleMgr* dispatcher = state.tickedBy.Get()) dispatcher->RemoveUpdateItem(state.task);
  state.tickedBy = nullptr;
  state.registeredFrame = state.lastTickFrame = -1;
}

void RegisterIcalls(Runtime::IcallRegistry& registry) {
  using Runtime::Icall;
  registry.Add(MethodRedirection::FaceClass, {
                                                 Icall<&Invoke>("Invoke"),
                                                 Icall<&CancelInvoke>("CancelInvoke"),
                                                 Icall<&IsInvoking>("IsInvoking"),
                                             });
}

}  // namespace Kavra::Core::InvokeRedirections
