/*
 * Routes ExampleMethod to the hosted object's managed override, looked up on each call, or to the
 * native base when there is none or nothing is bound.
 */
#include "adaptors/example_adapters.h"

#include "runtime/method.h"

namespace ProjectAdapter {

using Adapter = ExampleAPIAdapter::Adapter;

namespace {
constexpr Kavra::Adaptors::HookSpec kHooks[] = {{"ExampleMethod", 0}};
}

Adapter::Adapter() : Clonable(Kavra::Core::EntryGate::HostSceneObject), hooks_("ExampleAPI", kHooks) {}
// HookSet cannot be copied, so the copy makes its own descriptors on first use.
Adapter::Adapter(const Adapter& other) : Clonable(other), hooks_("ExampleAPI", kHooks) {}
Adapter::Adapter(Runtime::Domain* domain, Runtime::ObjectRef instance) : Adapter() { BindHot(domain, instance); }
Adapter::~Adapter() = default;

void Adapter::ExampleMethod() {
  const Runtime::Method* override = hooks_.OverrideFor(*this, 0);
  if (override == nullptr) {
    ExampleAPI::ExampleMethod();
    return;
  }
  override->Invoke(HotInstance());
}

bool Adapter::Overrides() const { return hooks_.OverrideFor(*this, 0) != nullptr; }

}  // namespace ProjectAdapter
