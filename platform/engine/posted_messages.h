#pragma once
// Messages to scene objects by name, posted from any thread (a platform's own code, such as Java on a
// device) and delivered on the main thread at the start of the next frame, in posting order: the object is
// looked up by name (SceneObject::Find) and sent the method with its text argument, if any. An object that
// is not found, or has no receiver, is logged as SendMessage logs it.

#include <optional>
#include <string>

namespace Engine {

class PostedMessages {
 public:
  static void Post(std::string objectName, std::string method, std::optional<std::string> arg);
  // Called by the frame loop; delivers what was posted before the call.
  static void Deliver();
  static void Clear();
};

}  // namespace Engine
