#include "engine/object.h"

#include "engine/engine_state.h"

namespace Engine {

Object::Object() : id_(EngineState::Get().objects.Add(this)) {}

Object::Object(const Object&) : Object() {}

Object::~Object() {
  // Objects freed without being destroyed (engine reset, never attached) leave the table here; a stale id
  // is ignored by the table.
  if (life_ != Life::Destroyed) EngineState::Get().objects.Remove(id_);
}

std::string Object::ToString() const { return std::string(Name()); }

Object* Object::Find(ObjectId id) { return EngineState::Get().objects.Find(id); }

void Object::Destroy(Object* object, float delaySeconds) {
  if (object == nullptr || object->life_ != Life::Alive) return;
  EngineState& state = EngineState::Get();
  if (state.TearingDown()) return;
  state.loop.ScheduleDestroy(*object, delaySeconds);
}

void Object::DestroyNow(Object* object) {
  if (object == nullptr || object->life_ != Life::Alive) return;
  if (EngineState::Get().TearingDown()) return;
  object->DestroyNowImpl();
}

void Object::MarkDestroyed() {
  life_ = Life::Destroyed;
  EngineState::Get().objects.Remove(id_);
}

}  // namespace Engine
