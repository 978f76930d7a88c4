/*
 * Publishes the native extension-point bases and their adaptors by name in one call. Bases go into
 * the component registry alone, while adaptors pass through AddAdaptor, which also adds a maker to
 * the factory table under the same key. Adaptor names come from each class's own kAdaptorName, so
 * the registry, the factory table and TypeName agree.
 */
#include "adaptors/register_adaptors.h"

#include <memory>

#include "adaptors/example_adapters.h"
#include "adaptors/example_bases.h"
#include "adaptors/my_darg.h"
#include "adaptors/my_darg_adapter.h"
#include "adaptors/my_guide_out_mask.h"
#include "adaptors/my_guide_out_mask_adapter.h"
#include "adaptors/my_ipointer.h"
#include "adaptors/my_ipointer_adapter.h"
#include "adaptors/my_iselect.h"
#include "adaptors/my_iselect_adapter.h"
#include "adaptors/my_joystick.h"
#include "adaptors/my_joystick_adapter.h"
#include "adaptors/test_adapter_adapter.h"
#include "bridge/adaptor_factories.h"
#include "engine/component_registry.h"

namespace Kavra::Adaptors {

namespace {
// A placeable adaptor component and its factory, under the adaptor's name.
template <class A>
void AddAdaptor(Engine::ComponentRegistry& registry, const char* name) {
  registry.Register<A>(name);
  // The lambda captures nothing, as the type comes from the template argument. It uses the default
  // constructor, so the component it returns hosts no managed instance until BindHot is called on
  // it.
  Core::AdaptorFactories::Add(name, [] { return std::make_unique<A>(); });
}
}  // namespace

void RegisterAdaptors() {
  auto& registry = Engine::ComponentRegistry::Get();
  // Bases get no factory here: they are plain native components that host no managed object, so
  // being placeable is enough.
  registry.Register<MyDarg>("MyDarg");
  registry.Register<MyJoystick>("MyJoystick");
  registry.Register<MyIPointer>("MyIPointer");
  registry.Register<MyISelect>("MyISelect");
  registry.Register<MyGuideOutMask>("MyGuideOutMask");
  registry.Register<ExampleAPI>("ExampleAPI");
  registry.Register<TestAdapter>("TestAdapter");
  AddAdaptor<ProjectAdapter::MyDargAdapter::Adapter>(registry, ProjectAdapter::MyDargAdapter::kAdaptorName);
  AddAdaptor<ProjectAdapter::MyJoystickAdapter::Adapter>(registry, ProjectAdapter::MyJoystickAdapter::kAdaptorName);
  AddAdaptor<ProjectAdapter::MyIPointerAdapter::Adapter>(registry, ProjectAdapter::MyIPointerAdapter::kAdaptorName);
  // The name appears twice because the namespace and the outer class share it; the same holds for
  // TestAdapterAdapter below.
  AddAdaptor<MyISelectAdapter::MyISelectAdapter::Adapter>(registry, MyISelectAdapter::MyISelectAdapter::kAdaptorName);
  AddAdaptor<TestAdapterAdapter::TestAdapterAdapter::Adapter>(registry,
                                                              TestAdapterAdapter::TestAdapterAdapter::kAdaptorName);
  AddAdaptor<ProjectAdapter::MyGuideOutMaskAdapter::Adapter>(registry,
                                                             ProjectAdapter::MyGuideOutMaskAdapter::kAdaptorName);
  AddAdaptor<ProjectAdapter::ExampleAPIAdapter::Adapter>(registry, ProjectAdapter::ExampleAPIAdapter::kAdaptorName);
  AddAdaptor<ProjectAdapter::GenericExampleAdapter1::Adapter>(registry,
                                                              ProjectAdapter::GenericExampleAdapter1::kAdaptorName);
  AddAdaptor<ProjectAdapter::GenericExampleAdapter2::Adapter>(registry,
                                                              ProjectAdapter::GenericExampleAdapter2::kAdaptorName);
}

}  // namespace Kavra::Adaptors
