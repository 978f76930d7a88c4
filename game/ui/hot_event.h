#pragma once
// Hot events: the stored description of one call from an interface control into the game's managed code:
// "when this control fires, call method `methodName` of managed class `className` on the object that the
// class binding `classBind` created on `sceneObject`", with typed argument values (Parameter) where the
// control passes configured arguments (ComplexHotEvent).
//
// While the game runs only the stored fields, Parameter::GetVal and MethodRequirement matter. Classes,
// Methods, Refresh, RefreshMethod and the upkeep of ComplexHotEvent (CheckParam, SetType, UpdateVal,
// CheckVal) serve tools that edit the stored settings; they work over the types of Tools::Domain().
//
// Types are kept by full name ("System.Int32"); the host's managed types need no wrapper replaced, so a
// parameter's real type is its declared type.
//
// @warning Main thread only.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "bridge/class_bind.h"
#include "bridge/class_field.h"
#include "engine/color.h"
#include "engine/layer_mask.h"
#include "engine/matrix4x4.h"
#include "engine/object_ref.h"
#include "engine/quaternion.h"
#include "engine/rect.h"
#include "engine/scene_object.h"
#include "engine/vector2.h"
#include "engine/vector3.h"
#include "engine/vector4.h"
#include "game/ui/hot_event_support.h"
#include "runtime/object_ref.h"

namespace Kavra::Zell::Runtime::Core {

// One stored argument; which slot GetVal reads depends on Type.
class Parameter {
 public:
  std::string Type;  // full name of the parameter's type; empty: none
  std::string name;
  std::string value;  // numbers and text (ConstMgr::SystemTypes), parsed on use
  bool b = false;
  Engine::ObjectRef<Engine::Object> obj;  // engine types
  Engine::Vector2 v2;
  Engine::Vector3 v3;
  Engine::Vector4 v4;
  Engine::Quaternion q;
  Engine::Matrix4x4 m4;
  Engine::Color c;
  Engine::Rect r;
  Engine::LayerMask lm;
  std::string enumVal;        // the chosen member's name
  int64_t enumActualVal = 0;  // its number: what GetVal uses
  // A stored path to `obj`, resolved when the control wakes (Kavra::Core::ObjectReference).
  Kavra::Core::ObjectReference objPath;

  bool IsSystemType() const;
  bool IsBuiltInType() const;
  // A type of the engine's facade assembly.
  bool IsEngineType() const;
  // The member names when Type is an enumeration; none otherwise.
  std::optional<std::vector<std::string>> EnumVal() const;
  // enumActualVal = the number of enumVal when Type is an enumeration (Engine::Exception
  // System.ArgumentException for an unknown name).
  void SetEnumVal();
  // The argument, boxed, in the game's domain: the first rule that applies of bool → b, enumeration →
  // enumActualVal, system type → value parsed, built-in value type → its field, engine type → what obj gives
  // (the object, its component, or a managed instance on it); otherwise null. Parsing and lookup failures
  // throw (Engine::Exception).
  // @warning Keep the result on the stack.
  ::Runtime::ObjectRef GetVal() const;
};

class HotEventBase {
 public:
  virtual ~HotEventBase() = default;

  Engine::ObjectRef<Kavra::Core::ClassBind> classBind;  // a destroyed binding counts as none
  std::string className;                                // "Ns.Class" as ClassData::GetClassTypeName gives it
  std::string methodName;
  Engine::ObjectRef<Engine::SceneObject> sceneObject;  // carries the binding
  // Stored paths, resolved when the control wakes.
  Kavra::Core::ObjectReference classBindPath;
  Kavra::Core::ObjectReference sceneObjectPath;

  // Whether the event may call the method; the base accepts every method.
  virtual bool MethodRequirement(const HotEventSupport::MethodInfo& method) const;
  virtual void CheckParam() {}

  // GetClassTypeName of each entry of the binding's scriptsToBind; empty without a binding.
  std::vector<std::string> Classes() const;
  // The names of the methods className declares (inherited ones left out) that are no constructor, not
  // generic and meet MethodRequirement, in reflection order; empty when className names no loaded class.
  std::vector<std::string> Methods() const;
  // sceneObject becomes the binding's object (when bound); className and methodName are emptied.
  void Refresh();
  // As Refresh, but only methodName is emptied.
  void RefreshMethod();
  // Resolves the stored paths against the scene of `from`; false when one names nothing.
  virtual bool ResolveReferences(const Engine::SceneObject& from);
};

// Any method; Button and EventTrigger. Keeps one Parameter per parameter of the method.
class ComplexHotEvent : public HotEventBase {
 public:
  std::optional<std::vector<std::string>> parameters;       // the older stored form, carried over by CheckVal
  std::optional<std::vector<Parameter>> complexParameters;  // in parameter order

  // Keeps complexParameters in step with the method's parameters: entries of the same type keep their values
  // (their names follow the method), others are replaced by fresh ones, the list is cut to the method's
  // count. Nothing changes when className or methodName is empty or names nothing.
  void CheckParam() override;
  // Fills missing Types of entries from the method, then CheckParam.
  void SetType();
  void UpdateVal() { CheckParam(); }
  // Copies the older texts into the entries' `value` (as far as both lists go) and drops them.
  void CheckVal();

  bool ResolveReferences(const Engine::SceneObject& from) override;
};

// One 32-bit integer parameter; Dropdown.
class DropdownHotEvent : public HotEventBase {
 public:
  bool MethodRequirement(const HotEventSupport::MethodInfo& method) const override;
};
// One text parameter; InputField.
class InputFieldHotEvent : public HotEventBase {
 public:
  bool MethodRequirement(const HotEventSupport::MethodInfo& method) const override;
};
// One 32-bit float parameter; Slider.
class SliderHotEvent : public HotEventBase {
 public:
  bool MethodRequirement(const HotEventSupport::MethodInfo& method) const override;
};
// One bool parameter; Toggle.
class ToggleHotEvent : public HotEventBase {
 public:
  bool MethodRequirement(const HotEventSupport::MethodInfo& method) const override;
};

}  // namespace Kavra::Zell::Runtime::Core
