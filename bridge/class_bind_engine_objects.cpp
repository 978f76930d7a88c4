/*
 * Supplies managed faces for engine objects, directly and through a hook given to the tools. The
 * hook asks for the game's domain at each call and answers null while there is none.
 */
#include "bridge/class_bind_engine_objects.h"

#include "bridge/init_kavra.h"
#include "core/tools.h"
#include "managed/glue/engine_object_faces.h"

namespace Kavra::Core::ClassBindEngineObjects {

Runtime::ObjectRef Wrap(const Runtime::Domain& domain, Engine::Object* object) {
  return Facade::EngineObjectFace(domain, object);
}

void Install() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  Tools::SetEngineObjectWrapper([](Engine::Object* object) {
    Runtime::Domain* domain = InitKavra::Appdomain();
    return domain != nullptr ? Wrap(*domain, object) : Runtime::ObjectRef();
  });
}

}  // namespace Kavra::Core::ClassBindEngineObjects
