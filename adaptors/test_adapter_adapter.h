#pragma once
// TestAdapterAdapter.TestAdapterAdapter: the adaptor of managed classes deriving from the facade's
// TestAdapter. Its component class Adapter forwards nothing (adaptors/hook_only_adaptor.h); the native
// TestAdapter's own wake-up line is still written.

#include <string_view>

#include "adaptors/example_bases.h"
#include "adaptors/hook_only_adaptor.h"

namespace TestAdapterAdapter {

class TestAdapterAdapter {
 public:
  static constexpr const char* kAdaptorName = "TestAdapterAdapter.TestAdapterAdapter";

  class Adapter final
      : public Engine::Clonable<Adapter, Kavra::Adaptors::HookOnlyAdaptor<Kavra::Adaptors::TestAdapter>> {
   public:
    Adapter() = default;
    Adapter(const Adapter& other) = default;
    Adapter(Runtime::Domain* domain, Runtime::ObjectRef instance) { BindHot(domain, instance); }
    std::string_view TypeName() const override { return kAdaptorName; }
  };
};

}  // namespace TestAdapterAdapter
