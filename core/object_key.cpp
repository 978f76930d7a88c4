/*
 * Builds hashed identity keys and turns them back into scene objects, log text and comparisons. A
 * constructor or factory fixes the kind, its payload and the hash, and the other methods switch on
 * that kind to pick the payload. An engine key stores an id, not a pointer, so each resolution
 * looks the object up afresh and has to handle its absence.
 */
#include "core/object_key.h"

#include <cstdio>

#include "engine/component.h"
#include "engine/object.h"
#include "engine/scene_object.h"

namespace Kavra::Core {

namespace {
// Distinct kinds never collide by accident when their payloads hash alike.
size_t Mix(size_t value, ObjectKey::Kind kind) {
  // The kind goes into the top byte, and the first shift copies it from bit 56 down to bit 23.
  // Each step is reversible, so equal payloads of two kinds still give different 64-bit values.
  uint64_t x = static_cast<uint64_t>(value) ^ (static_cast<uint64_t>(kind) << 56);
  x ^= x >> 33;
  x *= 0xFF51AFD7ED558CCDull;
  x ^= x >> 33;
  return static_cast<size_t>(x);
}
}  // namespace

ObjectKey::ObjectKey(const Engine::Object& object)
    : kind_(Kind::Engine),
      sceneObject_(dynamic_cast<const Engine::SceneObject*>(&object) != nullptr),
      engine_(object.Id()) {
  // Set in the body because hash_ is declared before engine_; an initializer would read the id too
  // early.
  hash_ = Mix(std::hash<uint64_t>()(engine_.Packed()), kind_);
}

ObjectKey::ObjectKey(const Guid& task) : kind_(Kind::Task), task_(task) { hash_ = Mix(task.Hash(), kind_); }

ObjectKey ObjectKey::Native(const void* object) {
  ObjectKey key;
  if (object == nullptr) return key;
  key.kind_ = Kind::Native;
  key.native_ = object;
  key.hash_ = Mix(std::hash<const void*>()(object), Kind::Native);
  return key;
}

ObjectKey ObjectKey::Managed(std::shared_ptr<const ManagedIdentity> identity) {
  ObjectKey key;
  if (!identity) return key;
  key.kind_ = Kind::Managed;
  // Taken before the move below leaves identity null.
  key.hash_ = Mix(identity->Hash(), Kind::Managed);
  key.managed_ = std::move(identity);
  return key;
}

Engine::SceneObject* ObjectKey::SceneObject() const {
  switch (kind_) {
    case Kind::Engine: {
      Engine::Object* object = Engine::Object::Find(engine_);
      if (object == nullptr) return nullptr;
      // The kind was settled when the key was made; no cast search per frame.
      if (sceneObject_) return static_cast<Engine::SceneObject*>(object);
      // Unchecked cast: an engine key without the flag must name a component.
      return &static_cast<Engine::Component*>(object)->Owner();
    }
    case Kind::Managed: return managed_->SceneObject();
    default: return nullptr;
  }
}

bool ObjectKey::IsDestroyedEngineObject() const {
  return kind_ == Kind::Engine && Engine::Object::Find(engine_) == nullptr;
}

std::string ObjectKey::ToString() const {
  switch (kind_) {
    case Kind::None: return "none";
    case Kind::Engine: {
      Engine::Object* object = Engine::Object::Find(engine_);
      return object != nullptr ? object->ToString() : "destroyed object";
    }
    case Kind::Native: {
      char text[32];
      std::snprintf(text, sizeof text, "%p", native_);
      return text;
    }
    case Kind::Managed: return managed_->Describe();
    case Kind::Task: return task_.ToString();
  }
  return {};
}

bool operator==(const ObjectKey& a, const ObjectKey& b) {
  // Two identities that are Same must therefore return equal hashes, or they never match here.
  if (a.kind_ != b.kind_ || a.hash_ != b.hash_) return false;
  switch (a.kind_) {
    case ObjectKey::Kind::None: return true;
    case ObjectKey::Kind::Engine: return a.engine_ == b.engine_;
    case ObjectKey::Kind::Native: return a.native_ == b.native_;
    case ObjectKey::Kind::Task: return a.task_ == b.task_;
    case ObjectKey::Kind::Managed:
      // Keys copied from one another share their identity; only distinct handles ask the runtime.
      return a.managed_ == b.managed_ || a.managed_->Same(*b.managed_);
  }
  return false;
}

}  // namespace Kavra::Core
