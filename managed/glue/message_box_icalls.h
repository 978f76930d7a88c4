#pragma once
// Kavra.Core.MessageBox's internal calls. The dialog lives above the framework glue (content/), so the calls
// reach it through hooks that the bridge installs (bridge/message_box_icalls.h); until then they fail with
// System.InvalidOperationException.

#include <cstdint>
#include <optional>
#include <string>

#include "runtime/object_ref.h"

namespace Runtime {
class IcallRegistry;
}

namespace Kavra::Facade {

struct MessageBoxCalls {
  using Text = std::optional<std::string>;
  // `face` is typeof(Kavra.Core.MessageBox) of the calling domain; the result is the dialog's managed face.
  Runtime::ObjectRef (*show)(Runtime::ObjectRef face, Text title, Text content, Text ok, Text no) = nullptr;
  void (*closeAll)() = nullptr;
  void (*dispose)() = nullptr;
  bool (*getIsOk)(int64_t id) = nullptr;
  void (*setIsOk)(int64_t id, bool value) = nullptr;
  bool (*isVisible)(int64_t id) = nullptr;
  // The packed engine id of the dialog's scene object; 0 once it is gone.
  uint64_t (*sceneObjectId)(int64_t id) = nullptr;
};
void SetMessageBoxCalls(MessageBoxCalls calls);

void RegisterMessageBoxIcalls(Runtime::IcallRegistry& registry);

}  // namespace Kavra::Facade
