#include "adaptors/my_darg_adapter.h"

#include "runtime/class.h"
#include "runtime/domain.h"
#include "runtime/hook.h"
#include "runtime/method.h"

namespace ProjectAdapter {

using Adapter = MyDargAdapter::Adapter;

namespace {
constexpr const char* kHookNames[] = {"KOnDrag", "KOnBeginDrag", "KOnEndDrag"};
}

Adapter::Adapter() : Clonable(Kavra::Core::EntryGate::ManagedObject) {}
Adapter::Adapter(const Adapter& other) : Clonable(other) {}
Adapter::Adapter(Runtime::Domain* domain, Runtime::ObjectRef instance) : Adapter() { BindHot(domain, instance); }
Adapter::~Adapter() = default;

void Adapter::KOnDrag(Engine::UI::PointerEventData& eventData) {
  Forward(Hook::KOnDrag, eventData);
}
void Adapter::KOnBeginDrag(Engine::UI::PointerEventData& eventData) {
  Forward(Hook::KOnBeginDrag, eventData);
}
void Adapter::KOnEndDrag(Engine::UI::PointerEventData& eventData) {
  Forward(Hook::KOnEndDrag, eventData);
}

const Runtime::HookDescriptor* Adapter::Descriptor(Hook hook) const {
  const Runtime::Domain* domain = HotDomain();
  if (domain == nullptr) return nullptr;
  if (hooksDomain_ != domain) {
    for (auto& descriptor : hooks_) descriptor.reset();
    hooksDomain_ = domain;
  }
  auto& descriptor = hooks_[static_cast<std::size_t>(hook)];
  if (!descriptor) {
    const Runtime::Class* base = domain->FindClass("MyDarg");
    if (base == nullptr) return nullptr;
    descriptor = std::make_unique<Runtime::HookDescriptor>(*base, kHookNames[static_cast<std::size_t>(hook)], 1);
  }
  return descriptor.get();
}

bool Adapter::Overrides(Hook hook) const {
  Runtime::ObjectRef self = HotInstance();
  const Runtime::HookDescriptor* descriptor = self ? Descriptor(hook) : nullptr;
  return descriptor != nullptr && descriptor->IsOverriddenBy(self);
}

void Adapter::Forward(Hook hook, Engine::UI::PointerEventData& eventData) {
  Runtime::ObjectRef self = HotInstance();
  const Runtime::HookDescriptor* descriptor = self ? Descriptor(hook) : nullptr;
  const Runtime::Method* override = descriptor ? descriptor->OverrideFor(self) : nullptr;
  if (override == nullptr) {
    // Qualified calls: the native base's own hooks, never these overrides again.
    switch (hook) {
      case Hook::KOnDrag: MyDarg::KOnDrag(eventData); break;
      case Hook::KOnBeginDrag: MyDarg::KOnBeginDrag(eventData); break;
      case Hook::KOnEndDrag: MyDarg::KOnEndDrag(eventData); break;
    }
    return;
  }
  Runtime::ObjectRef twin = eventData_.Pointer(*HotDomain(), eventData);
  override->Invoke(self, {twin});
  eventData_.ReadBack(eventData);
}

}  // namespace ProjectAdapter
