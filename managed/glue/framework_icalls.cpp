#include "managed/glue/framework_icalls.h"

#include "managed/glue/life_cycle_icalls.h"
#include "managed/glue/thread_icalls.h"

namespace Kavra::Facade {

void RegisterFrameworkIcalls(Runtime::IcallRegistry& registry) {
  RegisterLogIcalls(registry);
  RegisterThreadIcalls(registry);
  RegisterLifeCycleIcalls(registry);
}

}  // namespace Kavra::Facade
