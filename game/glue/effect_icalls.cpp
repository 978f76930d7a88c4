// GuideOutMask, NewPlayerOutMask and MyUIPolygon of the framework facade: the operations game code calls on
// the native masks and polygon behind their managed faces.

#include <memory>
#include <vector>

#include "engine/exception.h"
#include "game/effects/guide_masks.h"
#include "game/effects/my_ui_polygon.h"
#include "game/effects/new_player_masks.h"
#include "game/glue/game_icalls.h"
#include "runtime/icall.h"
#include "runtime/managed_delegate.h"
#include "runtime/wrapped_object.h"
#include "ui/ui_transform.h"

namespace Kavra::Game {

namespace {

using Runtime::ObjectRef;

// Resolves a managed face to its native component of type T. A face with no native object and a
// native object of another type both end as a null pointer after the dynamic_cast, so both raise
// the same exception and callers can use the reference without testing it.
template <class T>
T& Native(ObjectRef face) {
  auto* native = dynamic_cast<T*>(Runtime::EngineObjectOf(face));
  if (native == nullptr)
    throw Engine::Exception::NullReference("The component behind this managed face no longer exists.");
  return *native;
}
// Null for null; a transform that is not an interface rect is refused.
Engine::UI::UiTransform* RectOf(ObjectRef transform) {
  if (transform.IsNull()) return nullptr;
  Engine::Object* native = Runtime::EngineObjectOf(transform);
  if (native == nullptr) return nullptr;  // a destroyed element counts as missing
  auto* rect = dynamic_cast<Engine::UI::UiTransform*>(native);
  if (rect == nullptr) throw Engine::Exception::Argument("The transform is not an interface rect.");
  return rect;
}

void SetAction(ObjectRef mask, ObjectRef action) {
  GuideOutMask& native = Native<GuideOutMask>(mask);
  // A null action is handed on as nullptr. Wrapped in the lambda below, it would reach the mask as
  // a callback that is set, and the mask could not tell that there is no action.
  if (action.IsNull()) {
    native.SetAction(nullptr);
    return;
  }
  // Copies of the lambda share this one delegate wrapper, which lives until the last copy is gone.
  auto call = std::make_shared<Runtime::ManagedDelegate<void()>>(action);
  native.SetAction([call] { (*call)(); });
}
// Either rect reaches the mask as nullptr when its transform is null or destroyed. A transform of
// another type throws in RectOf, before the mask is touched.
void SetHole(ObjectRef mask, ObjectRef rt, ObjectRef sizeRT) {
  Native<GuideOutMask>(mask).SetNewHollowOutRect(RectOf(rt), RectOf(sizeRT));
}

void SetCircleArea(ObjectRef mask, ObjectRef rt) { Native<NewPlayerOutMask>(mask).SetCircleArea(RectOf(rt)); }
void ClearCircleArea(ObjectRef mask) { Native<NewPlayerOutMask>(mask).ClearCircleArea(); }
void MaxCircleArea(ObjectRef mask) { Native<NewPlayerOutMask>(mask).MaxCircleArea(); }

// The distances of the next DrawWithNative, gathered one by one.
std::vector<float>& Distances() {
  // One list serves all polygons, so the clear, add and draw calls for one polygon must finish
  // before those for another begin.
  static std::vector<float> distances;
  return distances;
}
void Draw(ObjectRef polygon, int32_t sides) { Native<MyUIPolygon>(polygon).DrawPolygon(sides); }
void ClearDistances(ObjectRef) { Distances().clear(); }
void AddDistance(ObjectRef, float distance) { Distances().push_back(distance); }
// Clearing, adding 1, 0.5 and 1, then calling this with three sides draws with the list {1, 0.5,
// 1}. The number of distances is not compared with the sides here.
void DrawWith(ObjectRef polygon, int32_t sides, float rotation) {
  Native<MyUIPolygon>(polygon).DrawPolygon(sides, Distances(), rotation);
  // Emptied after the draw so that the next polygon does not start with these distances.
  Distances().clear();
}

}  // namespace

void RegisterEffectIcalls(Runtime::IcallRegistry& registry) {
  using Runtime::Icall;
  registry.Add("GuideOutMask", {Icall<&SetAction>("SetActionNative"), Icall<&SetHole>("SetHoleNative")});
  registry.Add("NewPlayerOutMask",
               {Icall<&SetCircleArea>("SetCircleAreaNative"), Icall<&ClearCircleArea>("ClearCircleAreaNative"),
                Icall<&MaxCircleArea>("MaxCircleAreaNative")});
  registry.Add("MyUIPolygon", {Icall<&Draw>("DrawNative"), Icall<&ClearDistances>("ClearDistancesNative"),
                               Icall<&AddDistance>("AddDistanceNative"), Icall<&DrawWith>("DrawWithNative")});
}

}  // namespace Kavra::Game
