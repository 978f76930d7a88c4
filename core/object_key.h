#pragma once
// ObjectKey: the identity of the object a dispatcher entry or a routine belongs to.
//
//   ManagedIdentity   a managed object as native code identifies it (implemented by the runtime glue)
//   ObjectKey         none, an engine object, a native address, a managed object or a task GUID
//
// Keys compare by identity: an engine object by its id (a destroyed object's key never matches a later
// object), a native object by its address, a managed object by the runtime's handle identity (the
// collector moves objects, so never by address), a task by the GUID's value. The hash is computed once,
// when the key is made. Copying a key is cheap (a managed identity is shared, not duplicated).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/guid.h"
#include "engine/object_id.h"

namespace Engine {
class Object;
class SceneObject;
}  // namespace Engine

namespace Kavra::Core {

class ManagedIdentity {
 public:
  virtual ~ManagedIdentity() = default;
  // The same value for the object's whole life, however often the collector moves it.
  virtual size_t Hash() const = 0;
  // Whether `other` names the same managed object.
  virtual bool Same(const ManagedIdentity& other) const = 0;
  // The scene object the managed object lives on (a managed component's), or null when it has none or its
  // component is gone. May throw StaleEntry when the object itself is gone (its domain unloaded).
  virtual Engine::SceneObject* SceneObject() const = 0;
  // Text for log lines ("Ns.Type").
  virtual std::string Describe() const = 0;
  // What the object belongs to (its managed domain), for removal before that goes; null when unknown.
  virtual const void* Owner() const { return nullptr; }
};

class ObjectKey {
 public:
  enum class Kind : uint8_t { None, Engine, Native, Managed, Task };

  ObjectKey() = default;
  // Implicit, so engine objects and task GUIDs are passed as they are.
  ObjectKey(const Engine::Object& object);
  ObjectKey(const Guid& task);
  // An object outside the engine and the managed heap, named by its address.
  static ObjectKey Native(const void* object);
  // A managed object; a null identity gives none.
  static ObjectKey Managed(std::shared_ptr<const ManagedIdentity> identity);

  Kind GetKind() const { return kind_; }
  bool IsNone() const { return kind_ == Kind::None; }
  bool IsTask() const { return kind_ == Kind::Task; }
  // The task's GUID; empty for other kinds.
  Guid Task() const { return kind_ == Kind::Task ? task_ : Guid{}; }
  Engine::ObjectId EngineId() const { return kind_ == Kind::Engine ? engine_ : Engine::ObjectId{}; }
  const void* NativeAddress() const { return kind_ == Kind::Native ? native_ : nullptr; }
  const ManagedIdentity* Identity() const { return managed_.get(); }
  const std::shared_ptr<const ManagedIdentity>& SharedIdentity() const { return managed_; }
  size_t Hash() const { return hash_; }

  // The scene object of the key's object: an engine scene object itself, a component's owner, a managed
  // component's scene object. Null for other kinds and for objects that are gone.
  Engine::SceneObject* SceneObject() const;
  // Whether the key names an engine object that has been destroyed (it can never match a live one again).
  bool IsDestroyedEngineObject() const;
  // "none", the object's text, "0x…" for an address, the GUID's text.
  std::string ToString() const;

  friend bool operator==(const ObjectKey& a, const ObjectKey& b);

 private:
  Kind kind_ = Kind::None;
  bool sceneObject_ = false;  // an engine key naming a scene object rather than a component
  size_t hash_ = 0;
  Engine::ObjectId engine_;
  const void* native_ = nullptr;
  Guid task_;
  std::shared_ptr<const ManagedIdentity> managed_;
};

struct ObjectKeyHash {
  size_t operator()(const ObjectKey& key) const noexcept { return key.Hash(); }
};

}  // namespace Kavra::Core

template <>
struct std::hash<Kavra::Core::ObjectKey> {
  size_t operator()(const Kavra::Core::ObjectKey& key) const noexcept { return key.Hash(); }
};
