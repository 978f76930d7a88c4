#pragma once
// The value pass of one member value: find the member, convert the stored value by its kind and assign it
// to the instance. Every failure of one value is logged with the binding's prefix and skips that value only.
//
//   kind                    value
//   Number, String, Bool    the text parsed culture-free for the member's type (Tools::GetPrimitiveFromString)
//   SceneObject             the scene object (of a component: its owner)
//   EngineComponent         none; an engine object or component as it is; of a scene object, what the member
//                           takes from it (Tools::GetInstanceFromSceneObject)
//   HotUpdateResource       the asset of `path` (else `value`) from the default package; a text file for a
//                           string member gives its text
//   *List                   array or List<T> built by Tools::MakeHotArray (fields only)
//   Color … LayerMask       the stored struct
//   Enum                    the boxed constant of enumActualVal (of enumVal when the file named it only)
//
// @warning Main thread only.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "runtime/object_ref.h"

namespace Engine {
class Object;
class SceneObject;
}  // namespace Engine
namespace Runtime {
class Class;
}

namespace Kavra::Core {

class ClassBind;
class ClassBindCache;
class ClassData;
struct ClassField;

namespace ClassBindValues {

// Where HotUpdateResource values come from; the default loads from the default package (AssetMgr::Load).
using AssetLoader = std::function<Engine::Object*(std::string_view path)>;
void SetAssetLoader(AssetLoader loader);

struct Target {
  const ClassBind& bind;       // whose error prefix leads every message
  const ClassData& entry;      // the entry's class name as written follows it
  const Runtime::Class& type;  // the instance's class
  Runtime::ObjectRef instance;
  const Engine::SceneObject& owner;  // the binding's scene object, for paths
  ClassBindCache& cache;             // the members and classes of the run
};

// True when the value was converted (whether or not the assignment then succeeded). `position` is the
// value's place among the entry's values (a hint for the member cache).
bool Write(const Target& target, ClassField& field, size_t position);

}  // namespace ClassBindValues
}  // namespace Kavra::Core
