#include "adaptors/register_adaptors.h"

#include <memory>

#include "adaptors/my_darg.h"
#include "adaptors/my_darg_adapter.h"
#include "adaptors/my_guide_out_mask.h"
#include "adaptors/my_ipointer.h"
#include "adaptors/my_iselect.h"
#include "adaptors/my_joystick.h"
#include "bridge/adaptor_factories.h"
#include "engine/component_registry.h"

namespace Kavra::Adaptors {

void RegisterAdaptors() {
  auto& registry = Engine::ComponentRegistry::Get();
  registry.Register<MyDarg>("MyDarg");
  registry.Register<MyJoystick>("MyJoystick");
  registry.Register<MyIPointer>("MyIPointer");
  registry.Register<MyISelect>("MyISelect");
  registry.Register<MyGuideOutMask>("MyGuideOutMask");
  registry.Register<ProjectAdapter::MyDargAdapter::Adapter>(ProjectAdapter::MyDargAdapter::kAdaptorName);
  Core::AdaptorFactories::Add(ProjectAdapter::MyDargAdapter::kAdaptorName,
                              [] { return std::make_unique<ProjectAdapter::MyDargAdapter::Adapter>(); });
}

}  // namespace Kavra::Adaptors
