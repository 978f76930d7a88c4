/*
 * Turns each delay into a Timer with an absolute due time and files it by calling thread: delays
 * from the main thread go into a mutex-guarded list that Pump drains, the others to a TimerThread
 * with its own list and clock. Completions on both paths run through RunGuarded with no lock held.
 */
#include "core/time_mgr.h"

#include <mutex>
#include <vector>

#include "core/guarded_work.h"
#include "core/main_thread.h"
#include "core/timer_list.h"
#include "core/timer_thread.h"
#include "engine/component.h"
#include "engine/engine_state.h"
#include "engine/exception.h"
#include "engine/object.h"
#include "engine/scene_manager.h"
#include "engine/scene_object.h"

namespace Kavra::Core {

namespace {

// Runs the main thread's pump once per frame.
class TimeMgrPump final : public Engine::Component {
 public:
  TimeMgrPump() { SetPasses(Engine::FramePass::Update); }
  std::string_view TypeName() const override { return "TimeMgr"; }

 protected:
  void OnUpdate() override { TimeMgr::Pump(); }
};

struct TimeService {
  std::mutex mutex;  // clock, mainTimers
  std::shared_ptr<const Engine::Clock> clock = std::make_shared<Engine::SteadyClock>();
  TimerList mainTimers;
  // Initialized from clock, so it must stay declared after it.
  TimerThread timerThread{clock};
  Engine::ObjectId pump;  // main thread only

  // Copies the pointer under the lock and reads the clock outside it: a concurrent SetClock cannot
  // destroy the clock during the read, and clock code never runs with the mutex held.
  double Now() {
    std::shared_ptr<const Engine::Clock> c;
    {
      std::lock_guard lock(mutex);
      c = clock;
    }
    return c->Now();
  }
};

// Never destroyed: the timer thread may still be completing delays while the process exits.
TimeService& Service() {
  static TimeService* const service = new TimeService;
  return *service;
}

// Looks the pump up by id, so if its component has been destroyed, the next main-thread delay
// creates another.
void EnsurePump(TimeService& service) {
  Engine::EngineState& engine = Engine::EngineState::Get();
  if (engine.TearingDown() || engine.loop.HasQuit() || Engine::Object::Find(service.pump)) return;
  Engine::SceneObject& object = Engine::SceneObject::Create("TimeMgr");
  service.pump = object.AddComponent<TimeMgrPump>().Id();
  engine.scenes.KeepAcrossLoads(object);
}

void Finish(const std::function<void(std::exception_ptr)>& done, std::exception_ptr failure) {
  if (done) RunGuarded([&] { done(std::move(failure)); });
}

}  // namespace

DelayTask TimeMgr::Delay(int delayInMs) {
  auto state = std::make_shared<DelayTask::State>();
  // The callback and the returned task share the state. No owner is passed, so Purge, which
  // ignores null, never drops these delays.
  Delay(delayInMs, [state](std::exception_ptr failure) { state->Complete(std::move(failure)); });
  return DelayTask(std::move(state));
}

void TimeMgr::Delay(int delayInMs, std::function<void(std::exception_ptr)> done, WorkOwner owner) {
  if (delayInMs < 0) {
    Finish(done, std::make_exception_ptr(Engine::Exception("System.ArgumentOutOfRangeException",
                                                           "TimeMgr.Delay: the delay must be 0 ms or more.")));
    return;
  }
  TimeService& service = Service();
  // Dividing by 1000.0 keeps fractions: 250 ms gives 0.25 s, where integer division would give 0.
  const double seconds = delayInMs / 1000.0;
  if (!MainThread::IsCurrent()) {
    service.timerThread.Add({service.timerThread.Now() + seconds, std::move(done), owner});
    return;
  }
  const double due = service.Now() + seconds;
  {
    std::lock_guard lock(service.mutex);
    service.mainTimers.Add({due, std::move(done), owner});
  }
  EnsurePump(service);
}

void TimeMgr::Pump() {
  if (!MainThread::IsCurrent()) return;
  TimeService& service = Service();
  std::vector<Timer> due;
  // Read before locking, because Now takes the same non-recursive mutex.
  const double now = service.Now();
  {
    std::lock_guard lock(service.mutex);
    service.mainTimers.TakeDue(now, due);
  }
  // Runs unlocked because a callback may call Delay. A Delay(0) started here goes into mainTimers,
  // not into due, and waits for the next Pump.
  for (Timer& timer : due) Finish(timer.done, nullptr);
  service.timerThread.Wake();
}

void TimeMgr::SetClock(std::shared_ptr<const Engine::Clock> clock) {
  if (!clock) clock = std::make_shared<Engine::SteadyClock>();
  TimeService& service = Service();
  {
    std::lock_guard lock(service.mutex);
    service.clock = clock;
  }
  // Due times are not rebased: a timer due at 10.0 waits 7 more seconds if the new clock reads
  // 3.0.
  service.timerThread.SetClock(std::move(clock));
}

std::size_t TimeMgr::Purge(WorkOwner owner) {
  if (!owner) return 0;
  TimeService& service = Service();
  // Outlives the locked block, so the callbacks and their captures are destroyed after the mutex
  // is released.
  std::vector<Timer> dropped;
  {
    std::lock_guard lock(service.mutex);
    service.mainTimers.Take(owner, dropped);
  }
  return dropped.size() + service.timerThread.Purge(owner);
}

std::size_t TimeMgr::PendingOnMainThread() {
  TimeService& service = Service();
  std::lock_guard lock(service.mutex);
  return service.mainTimers.Size();
}

std::size_t TimeMgr::PendingOnTimerThread() { return Service().timerThread.Pending(); }

}  // namespace Kavra::Core
