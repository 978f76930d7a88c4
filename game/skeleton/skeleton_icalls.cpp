// The skeleton wrappers as game code sees them. The shared operations are declared once on the managed
// base class and reach whichever wrapper the id names; completion callbacks are managed delegates of their
// domain, told the entry's track, animation and looping.

#include "game/skeleton/skeleton_icalls.h"

#include <cstdint>
#include <memory>
#include <string>

#include "engine/exception.h"
#include "engine/object.h"
#include "engine/transform.h"
#include "game/skeleton/anim_event_listener.h"
#include "game/skeleton/skeleton_object.h"
#include "runtime/icall.h"
#include "runtime/live_object.h"
#include "runtime/managed_delegate.h"

namespace Framework::Skeleton {

namespace {

using Runtime::ManagedDelegate;
using Runtime::ObjectRef;

Engine::Object* Find(uint64_t id) { return Engine::Object::Find(Engine::ObjectId::FromPacked(id)); }

// Marked noreturn so that OnWrapper may end with this call instead of a return value.
[[noreturn]] void Gone() {
  throw Engine::Exception::NullReference("The engine object behind this wrapper no longer exists.");
}

using Runtime::LiveObject;

// Runs fn on the world or interface wrapper behind id.
template <typename Fn>
decltype(auto) OnWrapper(uint64_t id, Fn&& fn) {
  // A dynamic_cast of null gives null, so an id that finds nothing and an id of some other object
  // type both end in Gone().
  Engine::Object* object = Find(id);
  // The two wrappers derive from different instantiations of SkeletonWrapper, so fn has to be a
  // generic callable that compiles for both. Its two return types must agree, or decltype(auto)
  // cannot be deduced.
  if (auto* world = dynamic_cast<SkeletonObject*>(object)) return fn(*world);
  if (auto* ui = dynamic_cast<SkeletonUIObject*>(object)) return fn(*ui);
  Gone();
}

// A null callback becomes an empty ActionCallback, which the wrapper tests for before it adds
// anything to the track entry.
ActionCallback Relay(ObjectRef callback) {
  if (callback.IsNull()) return {};
  // Held through a shared_ptr so that copies of the returned std::function all call the same
  // ManagedDelegate.
  auto call = std::make_shared<ManagedDelegate<void(int32_t, std::string, bool)>>(callback);
  return [call](Engine::TrackEntry& entry) { (*call)(entry.trackIndex, entry.animation, entry.loop); };
}

SkeletonArgs Args(std::string idText, std::string name, int32_t layer, int32_t sortingOrder, uint64_t parent,
                  Engine::Vector2 localPosition, Engine::Vector2 localScale, std::string skinName,
                  int32_t orientation) {
  // Filled by position, so the order must follow the fields of SkeletonArgs. Id and Name are both
  // strings, and Layer and SortingOrder both integers, so a swap would still compile.
  SkeletonArgs args{std::move(idText), std::move(name),     layer,      sortingOrder, nullptr, localPosition,
                    localScale,        std::move(skinName), orientation};
  // Parent id 0 means no parent was given; Parent then stays null and ApplyArgs leaves the
  // transform where it is in the hierarchy.
  if (parent != 0) args.Parent = &LiveObject<Engine::Transform>(parent);
  return args;
}

// --- Shared operations ------------------------------------------------------------------------------

enum TextField : int32_t { kName = 0, kId = 1, kCurAction = 2, kCurSkin = 3 };
// The selectors arrive as plain integers, so changing a value here has to be matched by the
// managed caller.
enum IntField : int32_t { kOrientation = 0, kFaceDir = 1 };

// Returns a copy of the field. A number other than kName, kId or kCurAction reads the skin name.
std::string GetText(uint64_t id, int32_t field) {
  return OnWrapper(id, [&](auto& w) -> std::string {
    switch (field) {
      case kName: return w.Name;
      case kId: return w.Id;
      case kCurAction: return w.curActionName;
      default: return w.curSkinName;
    }
  });
}
// Only the stored text changes: writing kCurSkin applies no skin and writing kCurAction plays
// nothing. The next SetSkin or SetAction compares against the new text, though. After "run" was
// played, storing an empty kCurAction lets SetAction start "run" again instead of skipping it.
void SetText(uint64_t id, int32_t field, std::string value) {
  OnWrapper(id, [&](auto& w) {
    switch (field) {
      case kName: w.Name = std::move(value); break;
      case kId: w.Id = std::move(value); break;
      case kCurAction: w.curActionName = std::move(value); break;
      default: w.curSkinName = std::move(value); break;
    }
  });
}
// A field other than kOrientation reads the facing as its enum number, so a wrapper facing right
// gives 2.
int32_t GetInt(uint64_t id, int32_t field) {
  return OnWrapper(id,
                   [&](auto& w) { return field == kOrientation ? w.Orientation : static_cast<int32_t>(w._faceDir); });
}
// Records the facing without turning the transform; SetDirection is the call that does both. A
// later SetDirection with the value stored here is skipped as already done.
void SetInt(uint64_t id, int32_t field, int32_t value) {
  OnWrapper(id, [&](auto& w) {
    if (field == kOrientation)
      w.Orientation = value;
    else
      w._faceDir = static_cast<SkeletonFaceDir>(value);
  });
}
// Gives 0 while no data asset is set.
float GetDefaultMix(uint64_t id) {
  return OnWrapper(id, [](auto& w) { return w.skeletonDataAsset ? w.skeletonDataAsset->defaultMix : 0.0f; });
}
void SetSkin(uint64_t id, std::string skin) {
  OnWrapper(id, [&](auto& w) { w.SetSkin(skin); });
}
// Reaches the animation state's scale, not the component's own TimeScale, which AddAction
// multiplies by.
void SetTimeScale(uint64_t id, float scale) {
  OnWrapper(id, [&](auto& w) { w.SetTimeScale(scale); });
}
void SetDirection(uint64_t id, int32_t dir) {
  OnWrapper(id, [&](auto& w) { w.SetDirection(static_cast<SkeletonFaceDir>(dir)); });
}
// A dir of 0 is SkeletonFaceDir::None and keeps the current facing. A result of 0 can mean that
// the name was already the recorded one or that the data lacks the animation; in both cases the
// callback is not attached.
float SetAction(uint64_t id, std::string name, bool loop, int32_t track, float scale, ObjectRef callback, int32_t dir) {
  return OnWrapper(id, [&](auto& w) {
    return w.SetAction(name, loop, track, scale, Relay(callback), static_cast<SkeletonFaceDir>(dir));
  });
}
float DoAction(uint64_t id, std::string name, bool loop, int32_t track, float scale, ObjectRef callback, int32_t dir) {
  return OnWrapper(id, [&](auto& w) {
    return w.DoAction(name, loop, track, scale, Relay(callback), static_cast<SkeletonFaceDir>(dir));
  });
}
// Takes neither a time scale nor a direction, as the queued entry leaves both alone.
float AddAction(uint64_t id, std::string name, bool loop, int32_t track, ObjectRef callback) {
  return OnWrapper(id, [&](auto& w) { return w.AddAction(name, loop, track, Relay(callback)); });
}
// Without an animation state the two wrappers differ: the world one logs an error and returns, the
// interface one throws.
void ClearTrack(uint64_t id) {
  OnWrapper(id, [](auto& w) { w.ClearTrack(); });
}
// InitSkeleton is not virtual; the generic lambda picks the version of the concrete type, so
// sortingOrder has an effect on the world wrapper only.
void InitSkeleton(uint64_t id, std::string idText, std::string name, int32_t layer, int32_t sortingOrder,
                  uint64_t parent, Engine::Vector2 localPosition, Engine::Vector2 localScale, std::string skinName,
                  int32_t orientation) {
  // Built before the wrapper is looked up, so the parent id is resolved before the wrapper is
  // changed.
  SkeletonArgs args = Args(std::move(idText), std::move(name), layer, sortingOrder, parent, localPosition, localScale,
                           std::move(skinName), orientation);
  OnWrapper(id, [&](auto& w) { w.InitSkeleton(args); });
}

// --- World and interface only -----------------------------------------------------------------------

void EnableMeshRender(uint64_t id, bool flag) { LiveObject<SkeletonObject>(id).EnableMeshRender(flag); }
void ChangeRed(uint64_t id, bool flag) { LiveObject<SkeletonObject>(id).ChangeRed(flag); }
void SetMohu(uint64_t id, bool flag) { LiveObject<SkeletonObject>(id).SetMohu(flag); }
void SetColor(uint64_t id, Engine::Color color) { LiveObject<SkeletonUIObject>(id).SetColor(color); }
// The rates are fractions of the animation's end time, not times.
void UpdateSkeleton(uint64_t id, std::string name, float startRate, float endRate, bool loop, float scale) {
  LiveObject<SkeletonUIObject>(id).updateSkeleton(name, startRate, endRate, loop, scale);
}

void SetEventFunc(uint64_t id, int32_t event, ObjectRef action) {
  // Valid slots are 0 to 5; Count itself is refused. The check comes before the cast so that no
  // value outside the enum's slots reaches Set.
  if (event < 0 || event >= AnimEventListener::Count) throw Engine::Exception::Argument("No such animation event.");
  // Stays empty for a null action, which clears the slot; the listener then still accepts the
  // event but runs nothing.
  AnimEventListener::Action stored;
  if (!action.IsNull()) {
    auto call = std::make_shared<ManagedDelegate<void()>>(action);
    stored = [call] { (*call)(); };
  }
  LiveObject<AnimEventListener>(id).Set(static_cast<AnimEventListener::Event>(event), std::move(stored));
}

}  // namespace

// Binds each function to a managed class and method name. Both strings are looked up as text, so
// renaming either side alone breaks the link.
void RegisterSkeletonIcalls(Runtime::IcallRegistry& registry) {
  using Runtime::Icall;
  registry.Add(
      "Framework.Skeleton.SkeletonWrapper",
      {Icall<&GetText>("GetText"), Icall<&SetText>("SetText"), Icall<&GetInt>("GetInt"), Icall<&SetInt>("SetInt"),
       Icall<&GetDefaultMix>("GetDefaultMix"), Icall<&SetSkin>("SetSkinNative"),
       Icall<&SetTimeScale>("SetTimeScaleNative"), Icall<&SetDirection>("SetDirectionNative"),
       Icall<&SetAction>("SetActionNative"), Icall<&DoAction>("DoActionNative"), Icall<&AddAction>("AddActionNative"),
       Icall<&ClearTrack>("ClearTrackNative"), Icall<&InitSkeleton>("InitSkeletonNative")});
  // These go to the concrete classes, because each asks for one wrapper type by LiveObject instead
  // of trying both through OnWrapper.
  registry.Add("Framework.Skeleton.SkeletonObject",
               {Icall<&EnableMeshRender>("EnableMeshRenderNative"), Icall<&ChangeRed>("ChangeRedNative"),
                Icall<&SetMohu>("SetMohuNative")});
  registry.Add("Framework.Skeleton.SkeletonUIObject",
               {Icall<&SetColor>("SetColorNative"), Icall<&UpdateSkeleton>("UpdateSkeletonNative")});
  registry.Add("Framework.Skeleton.AnimEventListener", {Icall<&SetEventFunc>("SetEventFunc")});
}

void RegisterSkeletonComponents() {
  SkeletonObject::Register();
  SkeletonUIObject::Register();
  AnimEventListener::Register();
}

}  // namespace Framework::Skeleton
