#pragma once
// The base of everything the engine names by id: scene objects and their components. Also the context
// type of log entries.
//
// Lifetime: an object is alive from creation until it is destroyed. Destroy() takes effect at the end of
// the frame (or after a delay in game seconds); DestroyNow() at once. A destroyed object counts as none:
// IsAlive() is false, its id stops resolving and the engine calls nothing on it any more. Its memory is
// kept until the end of the current frame, so a raw pointer taken during a frame stays safe to test with
// IsAlive() until then; across frames hold an ObjectRef (engine/object_ref.h).
//
// Engine objects are used on the main thread only.

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/object_id.h"

namespace Engine {

class Object {
 public:
  virtual ~Object();
  Object& operator=(const Object&) = delete;

  ObjectId Id() const { return id_; }
  virtual std::string_view Name() const = 0;
  // "name (Type)" for components, the name for scene objects.
  virtual std::string ToString() const;

  // False once destroyed. Also false for null.
  static bool IsAlive(const Object* object) { return object != nullptr && object->life_ != Life::Destroyed; }
  // True from the start of a destruction (while its disable/destroy callbacks run) onwards.
  bool IsBeingDestroyed() const { return life_ != Life::Alive; }

  // The live object with this id, or null.
  static Object* Find(ObjectId id);

  // Destroys at the end of the current frame, or once `delaySeconds` of game time have passed. A scene
  // object takes its children and components with it. Null and destroyed objects are ignored.
  static void Destroy(Object* object, float delaySeconds = 0);
  // Destroys at once: disable and destroy callbacks run before this returns.
  static void DestroyNow(Object* object);

 protected:
  Object();
  // A copy is a new object with its own id (used by component clones).
  Object(const Object&);

  enum class Life : uint8_t { Alive, Destroying, Destroyed };
  Life life_ = Life::Alive;

  // Marks the object destroyed and releases its id; memory goes when the owner lets go.
  void MarkDestroyed();

 private:
  virtual void DestroyNowImpl() = 0;

  ObjectId id_;
};

}  // namespace Engine
