#pragma once
// The adaptors of managed classes deriving from the example bases (adaptors/example_bases.h).
//
//   ProjectAdapter.ExampleAPIAdapter       the shape of bridge/hot_adaptor_shape.h (entries gated by the
//                                          adaptor's own scene object) plus the hook ExampleMethod: the
//                                          managed override when there is one, else the native method
//   ProjectAdapter.GenericExampleAdapter1  the older form (adaptors/older_form_adaptor.h) over
//                                          GenericExample<T> with T the runtime's object class
//   ProjectAdapter.GenericExampleAdapter2  the same with T its own component class
//
// Their factories are added by Kavra::Adaptors::RegisterAdaptors.

#include <string_view>

#include "adaptors/example_bases.h"
#include "adaptors/hook_set.h"
#include "adaptors/older_form_adaptor.h"
#include "bridge/hot_adaptor_shape.h"

namespace ProjectAdapter {

class ExampleAPIAdapter {
 public:
  static constexpr const char* kAdaptorName = "ProjectAdapter.ExampleAPIAdapter";

  class Adapter final
      : public Engine::Clonable<Adapter, Kavra::Core::HotAdaptorComponent<Kavra::Adaptors::ExampleAPI>> {
   public:
    Adapter();
    Adapter(const Adapter& other);
    Adapter(Runtime::Domain* domain, Runtime::ObjectRef instance);
    ~Adapter() override;

    void ExampleMethod() override;
    bool Overrides() const;
    std::string_view TypeName() const override { return kAdaptorName; }

   private:
    Kavra::Adaptors::HookSet hooks_;
  };
};

class GenericExampleAdapter1 {
 public:
  static constexpr const char* kAdaptorName = "ProjectAdapter.GenericExampleAdapter1";

  class Adapter final
      : public Engine::Clonable<
            Adapter, Kavra::Adaptors::OlderFormAdaptor<Kavra::Adaptors::GenericExample<Runtime::ObjectRef>>> {
   public:
    Adapter() = default;
    Adapter(const Adapter& other) = default;
    Adapter(Runtime::Domain* domain, Runtime::ObjectRef instance) { BindHot(domain, instance); }
    std::string_view TypeName() const override { return kAdaptorName; }
  };
};

class GenericExampleAdapter2 {
 public:
  static constexpr const char* kAdaptorName = "ProjectAdapter.GenericExampleAdapter2";

  class Adapter final
      : public Engine::Clonable<Adapter, Kavra::Adaptors::OlderFormAdaptor<Kavra::Adaptors::GenericExample<Adapter>>> {
   public:
    Adapter() = default;
    Adapter(const Adapter& other) = default;
    Adapter(Runtime::Domain* domain, Runtime::ObjectRef instance) { BindHot(domain, instance); }
    std::string_view TypeName() const override { return kAdaptorName; }
  };
};

}  // namespace ProjectAdapter

namespace Kavra::Adaptors {
template <>
struct ExampleTypeName<Runtime::ObjectRef> {
  static constexpr const char* value = "System.Object";
};
template <>
struct ExampleTypeName<ProjectAdapter::GenericExampleAdapter2::Adapter> {
  static constexpr const char* value = "ProjectAdapter.GenericExampleAdapter2+Adapter";
};
}  // namespace Kavra::Adaptors
