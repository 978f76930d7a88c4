#include "bridge/hot_component_adapter.h"

namespace Kavra::Core {

HotComponentAdapter::Adaptor::Adaptor() : Clonable(EntryGate::HostSceneObject) {}

HotComponentAdapter::Adaptor::Adaptor(Runtime::Domain* domain, Runtime::ObjectRef instance) : Adaptor() {
  // The engine object exists once constructed; binding as its wrapper needs only its id.
  BindHot(domain, instance);
}

}  // namespace Kavra::Core
