// TimerMgr and CilpFPS as game code sees them. Wrappers pass their packed engine id; managed callbacks are
// held as delegates of their domain, so a callback of an unloaded domain is a NullReferenceException, never a
// call into freed code.

#include "game/util/support_icalls.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "content/crc32.h"
#include "engine/exception.h"
#include "engine/object.h"
#include "engine/scene_object.h"
#include "game/skeleton/skeleton_icalls.h"
#include "game/util/cilp_fps.h"
#include "game/util/digests.h"
#include "game/util/timer_mgr.h"
#include "runtime/icall.h"
#include "runtime/live_object.h"
#include "runtime/managed_delegate.h"

namespace Kavra::Game {

namespace {

using Runtime::ManagedDelegate;
using Runtime::ObjectRef;

using Runtime::LiveObject;

uint64_t IdOf(const Engine::Object& object) { return object.Id().Packed(); }

// A managed delegate as a native callback; a null delegate gives none.
template <typename Sig, typename Fn>
Fn Callback(ObjectRef callback) {
  // An empty function matters to TimerMgr::StartTimer, which then keeps the callback of an earlier
  // start. Wrapping the null delegate instead would replace that callback with one that cannot be
  // called.
  if (callback.IsNull()) return {};
  // std::function copies its target, so the delegate sits behind a shared pointer and the copies
  // of one callback share it. It is released with the last copy.
  auto call = std::make_shared<ManagedDelegate<Sig>>(callback);
  return [call](auto... args) { return (*call)(args...); };
}

// --- TimerMgr -------------------------------------------------------------------------------------------

uint64_t GlobalInstance(std::string name) { return IdOf(TimerMgr::GetIGobalnstance(name)); }
// Makes a new timer on each call, even for a name already in use, while GlobalInstance returns the
// recorded one if it is still alive.
uint64_t NewTimer(std::string name) { return IdOf(TimerMgr::GetTimerMgr(name)); }
// Looks only among the recorded global timers. A timer made by NewTimer is not found by its name
// here and stays as it is.
void RemoveTimer(std::string name) { TimerMgr::RemoveTimer(name); }

// With runLastComplete set, the completion stored by the previous start runs first, and only then
// does `complete` take its place.
void StartTimer(uint64_t id, float target, ObjectRef complete, ObjectRef update, bool ignoreTimeScale, bool repeat,
                bool destroy, bool runLastComplete) {
  LiveObject<TimerMgr>(id).StartTimer(target, Callback<void(), TimerMgr::CompleteTimerDel>(complete),
                                      Callback<void(float), TimerMgr::UpdateTimerDel>(update), ignoreTimeScale, repeat,
                                      destroy, runLastComplete);
}
void PauseTimer(uint64_t id) { LiveObject<TimerMgr>(id).PauseTimer(); }
void ContinueTimer(uint64_t id) { LiveObject<TimerMgr>(id).ContinueTimer(); }
// The time is added to the target and does not replace it: a target of 10 changed by 5 becomes 15,
// and changed by -3 becomes 7.
void ChangeTargetTime(uint64_t id, float time) { LiveObject<TimerMgr>(id).ChangeTargetTime(time); }
float GetLeftTime(uint64_t id) { return LiveObject<TimerMgr>(id).GetLeftTime(); }
void ReStartTimer(uint64_t id) { LiveObject<TimerMgr>(id).ReStartTimer(); }
// Reads the clock the timer runs on, not the time elapsed since its start.
float GetTime(uint64_t id) { return LiveObject<TimerMgr>(id).time(); }
bool GetIsLog(uint64_t id) { return LiveObject<TimerMgr>(id)._isLog; }
void SetIsLog(uint64_t id, bool value) { LiveObject<TimerMgr>(id)._isLog = value; }
// False before the first start, during a pause and after the end, so a caller must also ask
// GetIsEnd to tell a paused timer from an ended one.
bool GetIsTimer(uint64_t id) { return LiveObject<TimerMgr>(id)._isTimer; }
// Stays false for a repeating timer, because Finish restarts it and returns before it sets the
// flag.
bool GetIsEnd(uint64_t id) { return LiveObject<TimerMgr>(id)._isEnd; }

// --- CilpFPS --------------------------------------------------------------------------------------------

void AddRange(uint64_t id, int32_t max, int32_t num, ObjectRef action) {
  // Callback would turn a null delegate into an empty function. For a timer that has a meaning,
  // but here it is refused before the component is touched.
  if (action.IsNull())
    throw Engine::Exception("System.ArgumentNullException", "Value cannot be null.\nParameter name: action");
  LiveObject<CilpFPS>(id).AddFPS(max, num, Callback<void(int32_t), std::function<void(int32_t)>>(action));
}
void AddList(uint64_t id, int32_t num, ObjectRef next) {
  if (next.IsNull())
    throw Engine::Exception("System.ArgumentNullException", "Value cannot be null.\nParameter name: action");
  LiveObject<CilpFPS>(id).AddFPSList(num, Callback<bool(), std::function<bool()>>(next));
}
void StopFPS(uint64_t id, int32_t name) { LiveObject<CilpFPS>(id).StopFPS(name); }
int32_t GetId(uint64_t id) { return LiveObject<CilpFPS>(id).id; }
bool IsRunning(uint64_t id, int32_t name) {
  // Held by reference, so the lookup reads the component's own map and does not copy it.
  const CilpFPS& runs = LiveObject<CilpFPS>(id);
  auto it = runs.dic.find(name);
  // Being recorded under the name is not enough: the routine stored there must also still be
  // running. An unknown name gives false.
  return it != runs.dic.end() && Engine::Component::IsRoutineRunning(it->second);
}

// --- LogViewer -------------------------------------------------------------------------------------------

// The viewer sits above the bridge; its face reaches it by the message it answers.
void ShowViewer(uint64_t id) { LiveObject<Engine::Component>(id).Owner().SendMessage("DoShow"); }

// --- Digests ------------------------------------------------------------------------------------------

uint32_t GetCRC32(std::vector<std::byte> bytes) {
  // The checksum takes unsigned 8-bit data, so the bytes are viewed as such without a copy. The
  // view borrows from `bytes`, which lives until the call returns.
  return Vessa::Crc32Mpeg2::Compute({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
}
std::string Md5(std::vector<std::byte> bytes) { return Md5Hex(bytes); }
std::string Encode(std::vector<std::byte> bytes) { return Base64Encode(bytes); }
std::vector<std::byte> Decode(std::string text) { return Base64Decode(text); }

}  // namespace

void RegisterSupportIcalls(Runtime::IcallRegistry& registry) {
  using Runtime::Icall;
  // The strings are the names the managed side binds to, and several differ from the C++ function,
  // such as RemoveTimerNative for RemoveTimer. A C++ function can be renamed freely, but a changed
  // string must change in the managed class too.
  registry.Add("TimerMgr",
               {Icall<&GlobalInstance>("GlobalInstance"), Icall<&NewTimer>("NewTimer"),
                Icall<&RemoveTimer>("RemoveTimerNative"), Icall<&StartTimer>("StartTimerNative"),
                Icall<&PauseTimer>("PauseTimerNative"), Icall<&ContinueTimer>("ContinueTimerNative"),
                Icall<&ChangeTargetTime>("ChangeTargetTimeNative"), Icall<&GetLeftTime>("GetLeftTimeNative"),
                Icall<&ReStartTimer>("ReStartTimerNative"), Icall<&GetTime>("GetTime"), Icall<&GetIsLog>("GetIsLog"),
                Icall<&SetIsLog>("SetIsLog"), Icall<&GetIsTimer>("GetIsTimer"), Icall<&GetIsEnd>("GetIsEnd")});
  registry.Add("CilpFPS", {Icall<&AddRange>("AddRange"), Icall<&AddList>("AddList"), Icall<&StopFPS>("StopFPSNative"),
                           Icall<&GetId>("GetId"), Icall<&IsRunning>("IsRunningNative")});
  registry.Add("Framework.Utility.Crypto.Crc32Crypto", {Icall<&GetCRC32>("GetCRC32Native")});
  registry.Add("Framework.Utility.Crypto.MD5Crypto", {Icall<&Md5>("Md5Native")});
  registry.Add("Framework.Utility.Crypto.Base64Crypto",
               {Icall<&Encode>("EncodeNative"), Icall<&Decode>("DecodeNative")});
  registry.Add("LogViewer", {Icall<&ShowViewer>("DoShowNative")});
  // The skeleton calls are added through the same registry, so a host that calls this function
  // needs no separate step for them.
  Framework::Skeleton::RegisterSkeletonIcalls(registry);
}

void RegisterSupportComponents() {
  TimerMgr::Register();
  CilpFPS::Register();
  Framework::Skeleton::RegisterSkeletonComponents();
}

}  // namespace Kavra::Game
