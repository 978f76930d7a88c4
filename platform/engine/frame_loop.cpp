/*
 * Drives the engine frame by frame: Step advances the times, then runs starts, fixed steps,
 * invokes, updates, routines and due destructions in a fixed order. A component enters through
 * ComponentLive, waits in the start queue and joins the pass list once started. Destroyed objects
 * are buried first and freed when no frame or callback is running. A Quit during a frame takes
 * effect at the end of Step.
 */
#include "engine/frame_loop.h"

#include <algorithm>
#include <cmath>

#include "engine/application.h"
#include "engine/bundle.h"
#include "engine/component_access.h"
#include "engine/engine_state.h"
#include "engine/guarded_call.h"
#include "engine/log.h"
#include "engine/posted_messages.h"
#include "engine/scene_object.h"
#include "engine/scratch.h"
#include "engine/web_request.h"

namespace Engine {
namespace {

// Accumulated double time against a float step: this close counts as a whole step, and due times this
// close count as reached.
constexpr double kStepTolerance = 1e-7;
constexpr double kTimeTolerance = 1e-6;

}  // namespace

FrameLoop::FrameLoop() : clock_(std::make_shared<SteadyClock>()), clockStart_(clock_->Now()) {}

FrameLoop& FrameLoop::Get() { return EngineState::Get().loop; }

void FrameLoop::SetClock(std::shared_ptr<Clock> clock) {
  // A null clock selects a new SteadyClock, so clock_ is never null.
  clock_ = clock ? std::move(clock) : std::make_shared<SteadyClock>();
  clockStart_ = clock_->Now();
}

void FrameLoop::Step(float dt) {
  if (inFrame_ || CallbackScope::Depth() > 0) {
    Debug::LogError("FrameLoop::Step was called from inside a frame or an engine callback; the call is ignored.");
    return;
  }
  if (quit_) return;
  inFrame_ = true;
  if (!std::isfinite(dt) || dt < 0) dt = 0;
  FrameTimes& t = times_;
  ++t.frameCount;
  t.unscaledDeltaTime = dt;
  t.unscaledTime += dt;
  // With dt 0.5, a maximum of 1/3 and a scale of 2, game time gains about 0.667 while unscaled
  // time gains the full 0.5.
  const float scaled = std::min(dt, t.maximumDeltaTime) * t.timeScale;
  t.deltaTime = scaled;
  t.time += scaled;

  // Finished web requests report first, so that work they start runs in this same frame.
  WebRequests::DeliverCompletions();
  PostedMessages::Deliver();
  EngineState::Get().scenes.ProcessOperations();
  Bundle::ProcessRequests();
  RunStarts();
  RunFixedSteps();
  // RunFixedSteps leaves the fixed step in deltaTime whenever a step ran; the later passes need
  // the frame's own delta back.
  t.deltaTime = scaled;
  invokes_.Run(t.time, t.frameCount);
  passes_.Run(FramePass::Update, [](Component& c) { GuardedCall(&c, [&c] { ComponentAccess::Update(c); }); });
  routines_.RunFramePass();
  passes_.Run(FramePass::LateUpdate, [](Component& c) { GuardedCall(&c, [&c] { ComponentAccess::LateUpdate(c); }); });
  routines_.RunEndOfFramePass();
  RunDeferredDestroys();
  // Cleared before the next two calls: FreeGraveyard does nothing inside a frame, and Quit would
  // only postpone itself again.
  inFrame_ = false;
  FreeGraveyard();
  if (Application::QuitRequested()) Quit();
}

void FrameLoop::Run(int frames, float dt) {
  for (int i = 0; i < frames && !quit_; ++i) Step(dt);
}

void FrameLoop::RunStarts() {
  starting_.clear();
  // Components that go live during a Start callback land in the emptied queue and start next
  // frame, so the loop below never sees its list grow.
  std::swap(startQueue_, starting_);
  ObjectTable& objects = EngineState::Get().objects;
  for (ObjectId id : starting_) {
    auto* c = static_cast<Component*>(objects.Find(id));
    if (c == nullptr) continue;
    // Cleared before the check below, so a component skipped as disabled can queue again when it
    // is next enabled.
    ComponentAccess::StartQueued(*c) = false;
    if (!ComponentAccess::Live(*c) || ComponentAccess::Started(*c)) continue;  // disabled before it could start
    // Set before the callback, so a component that disables and re-enables itself in Start is not
    // queued a second time.
    ComponentAccess::SetStarted(*c);
    if (ComponentAccess::Passes(*c) != FramePass::None) passes_.Add(*c);
    GuardedCall(c, [c] { ComponentAccess::Start(*c); });
  }
  starting_.clear();
}

void FrameLoop::RunFixedSteps() {
  FrameTimes& t = times_;
  t.accumulator += t.deltaTime;
  const double step = t.fixedDeltaTime;
  // A delta of 0.05 with a step of 0.02 runs two steps and carries 0.01 over. A step of 0 would
  // never end this loop; Time::SetFixedDeltaTime refuses it.
  while (t.accumulator + kStepTolerance >= step) {
    // The tolerance can let a step run slightly early; the clamp keeps the remainder from going
    // negative.
    t.accumulator = std::max(0.0, t.accumulator - step);
    ++t.fixedStepCount;
    t.fixedTime += step;
    t.inFixedStep = true;
    t.deltaTime = t.fixedDeltaTime;
    passes_.Run(FramePass::FixedStep, [](Component& c) { GuardedCall(&c, [&c] { ComponentAccess::FixedStep(c); }); });
    routines_.RunFixedPass();
    t.inFixedStep = false;
  }
}

void FrameLoop::RunDeferredDestroys() {
  destroyDue_.clear();
  // Entries not yet due are packed to the front in their original order, and the resize cuts off
  // the rest.
  size_t kept = 0;
  for (const DeferredDestroy& d : destroyQueue_) {
    if (d.due <= times_.time + kTimeTolerance)
      destroyDue_.push_back(d);
    else
      destroyQueue_[kept++] = d;
  }
  destroyQueue_.resize(kept);
  // Destruction callbacks may ask for more; those wait for the next frame.
  for (const DeferredDestroy& d : destroyDue_) Object::DestroyNow(Object::Find(d.id));
  destroyDue_.clear();
}

void FrameLoop::ScheduleDestroy(Object& object, float delaySeconds) {
  // Due times are in game time, so a time scale of 0 holds back delayed destruction. A negative
  // delay counts as 0.
  destroyQueue_.push_back({object.Id(), times_.time + std::max(0.0f, delaySeconds)});
}

void FrameLoop::Bury(std::unique_ptr<Object> object) { graveyard_.push_back(std::move(object)); }

void FrameLoop::FreeGraveyard() {
  // Code still on the stack may hold pointers to what is buried; it waits for a later safe point.
  if (inFrame_ || CallbackScope::Depth() > 0) return;
  // Destructors may bury more (a component that owned objects); free until nothing is left.
  while (!graveyard_.empty()) {
    // Swapped out first, so destructors that call Bury add to the empty member vector and not to
    // the one being cleared.
    std::vector<std::unique_ptr<Object>> batch;
    batch.swap(graveyard_);
    batch.clear();
  }
}

void FrameLoop::ComponentLive(Component& c) {
  // A component that already started goes straight back to its passes; Start runs once. The queued
  // flag keeps repeated enabling from adding it twice.
  if (ComponentAccess::Started(c)) {
    if (ComponentAccess::Passes(c) != FramePass::None) passes_.Add(c);
  } else if (!ComponentAccess::StartQueued(c)) {
    ComponentAccess::StartQueued(c) = true;
    startQueue_.push_back(c.Id());
  }
}

void FrameLoop::ComponentIdle(Component& c) { passes_.Remove(c); }

void FrameLoop::PassesChanged(Component& c) {
  // A component not yet started is left alone, since RunStarts reads its passes when it adds it.
  if (!ComponentAccess::Live(c) || !ComponentAccess::Started(c)) return;
  if (ComponentAccess::Passes(c) == FramePass::None)
    passes_.Remove(c);
  else
    passes_.Add(c);
}

void FrameLoop::Quit() {
  if (quit_) return;
  if (inFrame_) {
    // Finish the frame first; Step quits at its end.
    Application::Quit(Application::QuitExitCode());
    return;
  }
  // Set before any callback, so a Quit call from one returns at once.
  quit_ = true;
  if (!Application::QuitRequested()) Application::Quit(0);
  {
    // Receivers are gathered before the first callback, so callbacks that change the hierarchy
    // cannot disturb the walk. Index 0 is left out.
    ScratchVector<Component*> receivers;
    SceneObject::VisitLoaded(false, [&](SceneObject& o) {
      for (size_t i = 1; i < o.ComponentCount(); ++i) receivers->push_back(&o.ComponentAt(i));
      return true;
    });
    for (Component* c : *receivers)
      if (!c->IsBeingDestroyed() && ComponentAccess::Awoken(*c))
        GuardedCall(c, [c] { ComponentAccess::ApplicationQuit(*c); });
  }
  Application::NotifyQuitting();
  EngineState::Get().scenes.DestroyAllObjects();
}

void FrameLoop::Clear() {
  // Times, clock and the quit flag stay as they are; EngineState::Reset replaces the whole loop
  // afterwards.
  routines_.Clear();
  invokes_.Clear();
  passes_.Clear();
  startQueue_.clear();
  starting_.clear();
  destroyQueue_.clear();
  destroyDue_.clear();
  FreeGraveyard();
}

}  // namespace Engine
