#pragma once
// The native adaptor components, by adaptor name ("HotComponentAdapter", "ProjectAdapter.MyDargAdapter" …).
// Each native adaptor class adds its factory once at start-up; a domain's registration (domain_registration.h)
// says which managed base each adaptor serves there. A name added twice keeps its first factory.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/component.h"

namespace Runtime {
class Class;
class Domain;
}  // namespace Runtime

namespace Kavra::Core {

class AdaptorFactories {
 public:
  using Factory = std::function<std::unique_ptr<Engine::Component>()>;

  // False (and nothing changed) when the name has a factory already.
  static bool Add(std::string adaptorName, Factory factory);
  // Null when none.
  static const Factory* Find(std::string_view adaptorName);
  // A new adaptor component for a managed class of `domain`: the factory of the adaptor registered there for
  // the class's nearest registered base. Null when no adaptor is registered or its factory is missing.
  static std::unique_ptr<Engine::Component> Make(const Runtime::Domain& domain, const Runtime::Class& type);
};

}  // namespace Kavra::Core
