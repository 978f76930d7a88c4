#pragma once
// Tools: what the native side needs whenever it touches managed objects of the game.
//
// Contents: sources (installed by the boot code) · scene objects and adaptor components · types and
// methods · enums · values from texts and engine objects · formatting.
//
// Types are Runtime::Class of the domain they come from; a managed class presents no separate "reflected"
// form and no wrapper of native types in this host, so those distinctions collapse. Type and method lookups
// by name are cached per domain (misses included) until ForgetDomain, which the boot code calls before a
// domain unloads. Stored texts convert culture-free. A value reaches a field only when it really is
// assignable to the field's type.
//
// Failures of the runtime and of parsing reach the caller as Engine::Exception (ManagedException for managed
// failures), except in ConvertSimpleType, which logs and gives the default.
//
// @warning Main thread only. Results that are Runtime::ObjectRef must stay on the caller's stack.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/component.h"
#include "engine/scene.h"
#include "engine/scene_object.h"
#include "runtime/arg.h"
#include "runtime/gc_handle.h"
#include "runtime/object_ref.h"

namespace Runtime {
class Class;
class Domain;
class Field;
class Method;
class Property;
}  // namespace Runtime

namespace Kavra::Core {

class Tools {
 public:
  Tools() = delete;

  // --- Sources -----------------------------------------------------------------------------------------
  // The running game's domain (the boot component's); null when none.
  static void SetDomainSource(std::function<Runtime::Domain*()> source);
  // Builds a fresh domain with the editor copy of the game's assembly loaded and registered, for use
  // outside play mode.
  static void SetEditorDomainFactory(std::function<std::unique_ptr<Runtime::Domain>()> factory);
  // The scenes tracked while playing (the class-binding manager's); FindObjectsOfTypeAll searches them.
  static void SetLoadedScenesSource(std::function<std::vector<Engine::Scene>()> source);
  // Drops every cached lookup into `domain` (and the editor domain when it is that one). Call before it
  // unloads.
  static void ForgetDomain(const Runtime::Domain& domain);

  // --- Scene objects and adaptor components ------------------------------------------------------------
  // A scene object itself, a component's scene object; none for anything else.
  static Engine::SceneObject* GetSceneObject(Engine::Object* object);
  // A managed wrapper's scene object (the scene object itself, a component's owner), else the scene object of
  // the adaptor component hosting a managed component instance; none when the instance is no component or
  // no adaptor hosts it.
  static Engine::SceneObject* GetSceneObject(Runtime::ObjectRef instance);
  static Engine::SceneObject* FindSceneObjectForHotClass(Runtime::ObjectRef instance);
  // Every active adaptor component of the loaded scenes.
  static std::vector<Engine::Component*> GetAllComponentAdapters();
  // The hosted instances (in component order) of the adaptor components on the scene object whose instance
  // is assignable to the type; an unknown type name matches nothing.
  static std::vector<Runtime::GcHandle> GetHotComponent(const Engine::SceneObject& sceneObject,
                                                        std::string_view typeName);
  static std::vector<Runtime::GcHandle> GetHotComponent(const Engine::SceneObject& sceneObject,
                                                        const Runtime::Class& type);
  static std::vector<Runtime::GcHandle> GetHotComponent(std::span<Engine::Component* const> adaptors,
                                                        const Runtime::Class& type);
  // The same over the scene object and all its descendants, inactive ones included.
  static std::vector<Runtime::GcHandle> GetHotComponentInChildren(const Engine::SceneObject& sceneObject,
                                                                  std::string_view typeName);
  // Destroys (deferred) every adaptor component on the scene object whose instance equals hotObject by the
  // instance's own Equals.
  static void DestroyHotComponent(Engine::SceneObject& sceneObject, Runtime::ObjectRef hotObject);
  // While playing: every T, inactive ones included, under the roots of the tracked scenes, scene by scene,
  // root by root, depth first. Otherwise the same over the active scene. Empty when no scene is tracked.
  template <class T>
  static std::vector<T*> FindObjectsOfTypeAll();

  // --- Types and methods ----------------------------------------------------------------------------------
  // While playing and the game's domain exists: that domain. Otherwise a fresh editor domain on every read
  // (the previous one is unloaded first); null when no factory is installed.
  static Runtime::Domain* Domain();
  static Runtime::Class* GetHotType(std::string_view typeName);
  static Runtime::Class* GetHotILType(std::string_view typeName) { return GetHotType(typeName); }
  // A new instance made by the parameterless constructor; null when the type is unknown.
  static Runtime::ObjectRef GetHotInstance(std::string_view typeName);
  static bool HasHotType(std::string_view typeName);
  static bool IsKBehaviourType(const Runtime::Class& type);
  // Throws Engine::Exception (System.TypeLoadException) for an unknown type name.
  static bool IsKBehaviourType(std::string_view typeName);
  // Static, parameterless; in the game's domain. Nothing happens (null result) when there is no domain,
  // no such type or no such method; what the method throws reaches the caller as ManagedException.
  static Runtime::ObjectRef InvokeHotMethod(std::string_view type, std::string_view method);
  static Runtime::ObjectRef InvokeHotMethod(std::string_view type, std::string_view method, Runtime::ObjectRef instance,
                                            std::span<const Runtime::Arg> params);
  // The parameter type names of type's one public method of that name; none when there is none. Throws
  // Engine::Exception (System.Reflection.AmbiguousMatchException) when several public ones have it.
  static std::optional<std::vector<std::string>> GetHotMethodParams(const Runtime::Class& type,
                                                                    std::string_view methodName);
  // Whether the instance's class is assignable to the class of that full name in the game's domain.
  static bool CanAssignTo(Runtime::ObjectRef instance, std::string_view typeFullName);
  static const Runtime::Class* GetRealType(const Runtime::Class* type) { return type; }

  // --- Enums ----------------------------------------------------------------------------------------------
  // Names in definition order; none for none or a non-enum.
  static std::optional<std::vector<std::string>> GetEnumAllNames(const Runtime::Class* type);
  // The boxed constant; checked against the underlying type (System.OverflowException when out of range).
  static Runtime::ObjectRef GetEnumObjectFromNumber(const Runtime::Class& type, int64_t value);
  // 0 for none or a non-enum; throws Engine::Exception (System.ArgumentException) for an unknown name.
  // Unsigned underlying types are zero-extended.
  static int64_t GetEnumValueAsNumber(const Runtime::Class* type, std::string_view enumValName);

  // --- Values ---------------------------------------------------------------------------------------------
  // A boxed value of fieldType parsed culture-free from the stored text: the integer types, float, double and
  // decimal (System.FormatException for a bad text, System.OverflowException out of range); bool is true
  // for "true" in any case; string is the text; none for any other type.
  static Runtime::ObjectRef GetPrimitiveFromString(const Runtime::Class& fieldType, std::string_view val);
  // The same value unboxed, as a reflective store takes it (a decimal or a string stays its object; null for
  // any other type), so a stored text reaches a field without a box of its own.
  static Runtime::Arg GetPrimitiveArgFromString(const Runtime::Class& fieldType, std::string_view val);
  // Which of those types a full type name is (None for any other), decided once for many texts of one type.
  enum class Primitive : uint8_t {
    None,
    SByte,
    Byte,
    Int16,
    UInt16,
    Int32,
    UInt32,
    Int64,
    UInt64,
    Single,
    Double,
    Decimal,
    Boolean,
    String
  };
  static Primitive PrimitiveOf(std::string_view typeFullName);
  // GetPrimitiveArgFromString for a type of that kind in `domain`.
  static Runtime::Arg GetPrimitiveArgFromString(Primitive kind, const Runtime::Domain& domain, std::string_view val);
  // The value for a field of fieldType taken from an engine object: a managed instance hosted on its scene
  // object (first adaptor whose instance is assignable), or an engine object (the scene object, its
  // transform, or its component of the registered type named by fieldType's name). Empty when nothing fits.
  struct SceneValue {
    Engine::Object* native = nullptr;
    Runtime::GcHandle managed;
    bool IsEmpty() const { return native == nullptr && !managed.IsHeld(); }
  };
  // A component that already is of fieldType (a hosted instance assignable to it) is the value itself, so
  // two components of one type on one object are two values.
  static SceneValue GetInstanceFromSceneObject(const Runtime::Class& fieldType, Engine::Object* object);
  // The same for a managed object: itself when it is assignable to fieldType, else what its engine object
  // gives (a wrapper's); empty for anything else.
  static SceneValue GetInstanceFromSceneObject(const Runtime::Class& fieldType, Runtime::ObjectRef object);
  // Builds the value of an array or List<T> field: from texts (primitive), else from engine objects (each
  // item as GetInstanceFromSceneObject gives it; none where nothing fits), else empty. False for a field of
  // another kind. Items that are not assignable to the element type are left none.
  static bool MakeHotArray(const Runtime::Field& field, bool primitive, Runtime::GcHandle& result,
                           const std::vector<std::string>* pLst = nullptr,
                           const std::vector<Engine::Object*>* lst = nullptr);
  // The same for a property of that kind.
  static bool MakeHotArray(const Runtime::Property& property, bool primitive, Runtime::GcHandle& result,
                           const std::vector<std::string>* pLst = nullptr,
                           const std::vector<Engine::Object*>* lst = nullptr);
  // The same for a member whose declared type has the assembly-qualified name `fieldType`, through the
  // runtime's reflection (a field's collection is made natively where that gives the same).
  static bool MakeHotArrayOfType(const Runtime::Domain& domain, const std::string& fieldType, bool primitive,
                                 Runtime::GcHandle& result, const std::vector<std::string>* pLst,
                                 const std::vector<Engine::Object*>* lst);
  // Converts with the runtime's type converters (invariant culture); failures are logged with the
  // framework's texts and give the default of a value type, else none.
  static Runtime::ObjectRef ConvertSimpleType(Runtime::ObjectRef value, const Runtime::Class& destinationType);
  // Stores value into the field of instance only when it is assignable to the field's type; false (nothing
  // stored) otherwise.
  static bool TrySetField(Runtime::ObjectRef instance, const Runtime::Field& field, const Runtime::Arg& value);

  // --- Formatting -----------------------------------------------------------------------------------------
  // Whole seconds since 1970-01-01 00:00 UTC.
  static int64_t TimeStamp();
  // "1.00MB", "1.00KB", "1023.00B": two decimals in the device culture.
  static std::string GetDisplaySize(float downloadSpeed);
  static void EnsureEndWith(std::string& source, std::string_view endWith);

  // The managed face of an engine object, for fields of engine types; class binding installs it. Until
  // installed, engine objects cannot be stored into managed fields.
  static void SetEngineObjectWrapper(std::function<Runtime::ObjectRef(Engine::Object*)> wrapper);

 private:
  static void VisitTrackedRoots(const std::function<void(Engine::SceneObject&)>& visit);
};

template <class T>
std::vector<T*> Tools::FindObjectsOfTypeAll() {
  std::vector<T*> found;
  VisitTrackedRoots([&found](Engine::SceneObject& root) { root.GetComponentsInChildren(found, true); });
  return found;
}

}  // namespace Kavra::Core
