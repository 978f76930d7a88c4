// Kavra.Core.ThreadMgr, Kavra.Core.ThreadTaskAwaiter and Kavra.Core.TimeMgr: the managed faces of the native
// scheduler, awaiter slots and delays.
//
// Managed actions and continuations are held as delegates (strong GC handles) owned by their delegate's
// domain, which is what PurgeThreadWork drops before that domain unloads. An awaiter crosses as its slot and
// generation; an action's failure is kept natively as the managed exception it threw, and GetResult rethrows
// that same object.

#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>

#include "core/thread_mgr.h"
#include "core/time_mgr.h"
#include "core/worker_scope.h"
#include "engine/exception.h"
#include "managed/glue/thread_icalls.h"
#include "runtime/domain.h"
#include "runtime/host.h"
#include "runtime/icall.h"
#include "runtime/managed_delegate.h"
#include "runtime/native_error.h"
#include "runtime/thread_attach.h"

namespace Kavra::Facade {

namespace {

using Core::OwnedAction;
using Core::ThreadMgr;
using Core::TimeMgr;
using Runtime::ManagedDelegate;
using Runtime::ObjectRef;

// Pool and timer threads attach to the runtime before they run managed work, and stay attached until they end.
void AttachWorkers() {
  static std::once_flag once;
  std::call_once(once, [] {
    Core::WorkerScope::SetFactory([]() -> std::shared_ptr<void> {
      if (!Runtime::Host::IsStarted()) return nullptr;
      return std::make_shared<Runtime::ThreadAttachScope>();
    });
  });
}

Core::WorkOwner OwnerOf(const Runtime::GcHandle& handle) { return handle.Owner(); }

// A managed Action as native work owned by its domain; a null action gives empty work.
OwnedAction ManagedAction(ObjectRef action) {
  if (action.IsNull()) return {};
  auto call = std::make_shared<ManagedDelegate<void()>>(action);
  const Core::WorkOwner owner = OwnerOf(call->Handle());
  return OwnedAction([call] { (*call)(); }, owner);
}

int64_t Pack(const Core::ThreadTaskAwaiter& awaiter) {
  return static_cast<int64_t>((uint64_t{awaiter.Generation()} << 32) | static_cast<uint32_t>(awaiter.Index()));
}

Core::AwaiterSlots::Use UseOf(int32_t index, int32_t generation) { return {index, static_cast<uint32_t>(generation)}; }

// --- Kavra.Core.ThreadMgr ------------------------------------------------------------------------------------
void Initialize() { ThreadMgr::Initialize(); }
void Activate() { ThreadMgr::Activate(); }
void Deactivate() { ThreadMgr::Deactivate(); }
void Stop() { ThreadMgr::Stop(); }
int32_t GetIndex() { return ThreadMgr::GetIndex(); }
void SetCompleted(int32_t index) { ThreadMgr::SetCompleted(index); }

int64_t Queue(ObjectRef action, float time, bool mainThread) {
  OwnedAction work = ManagedAction(action);
  if (mainThread) return Pack(ThreadMgr::QueueOnMainThread(std::move(work), time));
  AttachWorkers();
  return Pack(ThreadMgr::QueueOnOtherThread(std::move(work), time));
}

// --- Kavra.Core.ThreadTaskAwaiter ----------------------------------------------------------------------------
bool UseIsCompleted(int32_t index, int32_t generation) {
  return ThreadMgr::Scheduler().Slots().IsCompleted(UseOf(index, generation));
}

void UseOnCompleted(int32_t index, int32_t generation, ObjectRef continuation) {
  ThreadMgr::Scheduler().Slots().OnCompleted(UseOf(index, generation), ManagedAction(continuation));
}

void UseGetResult(int32_t index, int32_t generation) {
  ThreadMgr::Scheduler().Slots().GetResult(UseOf(index, generation));
}

// --- Kavra.Core.TimeMgr --------------------------------------------------------------------------------------
void StartDelay(int32_t delayInMs, ObjectRef done) {
  if (done.IsNull())
    throw Engine::Exception("System.ArgumentNullException", "Value cannot be null.\nParameter name: done");
  AttachWorkers();
  auto call = std::make_shared<ManagedDelegate<void(ObjectRef)>>(done);
  const Core::WorkOwner owner = OwnerOf(call->Handle());
  TimeMgr::Delay(
      delayInMs,
      [call](std::exception_ptr failure) {
        if (!failure) {
          (*call)(ObjectRef());
          return;
        }
        // The failure becomes a managed exception of the delegate's domain, made on this thread.
        Runtime::Domain* domain = call->Handle().Owner();
        if (!domain) return;
        Runtime::DomainScope scope(*domain);
        MonoException* error = nullptr;
        try {
          std::rethrow_exception(failure);
        } catch (...) {
          error = Runtime::ManagedExceptionFromCurrent();
        }
        (*call)(ObjectRef(reinterpret_cast<MonoObject*>(error)));
      },
      owner);
}

}  // namespace

void RegisterThreadIcalls(Runtime::IcallRegistry& registry) {
  using Runtime::Icall;
  registry.Add("Kavra.Core.ThreadMgr", {
                                           Icall<&Initialize>("Initialize"),
                                           Icall<&Activate>("Activate"),
                                           Icall<&Deactivate>("Deactivate"),
                                           Icall<&Stop>("Stop"),
                                           Icall<&GetIndex>("GetIndex"),
                                           Icall<&SetCompleted>("SetCompleted"),
                                           Icall<&Queue>("Queue"),
                                       });
  registry.Add("Kavra.Core.ThreadTaskAwaiter", {
                                                   Icall<&UseIsCompleted>("UseIsCompleted"),
                                                   Icall<&UseOnCompleted>("UseOnCompleted"),
                                                   Icall<&UseGetResult>("UseGetResult"),
                                               });
  registry.Add("Kavra.Core.TimeMgr", {Icall<&StartDelay>("StartDelay")});
}

std::size_t PurgeThreadWork(const Runtime::Domain& domain) {
  const Core::WorkOwner owner = &domain;
  return ThreadMgr::Purge(owner) + TimeMgr::Purge(owner);
}

}  // namespace Kavra::Facade
