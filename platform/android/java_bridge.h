#pragma once
// The engine's bridge to Java, as a device's player has it: the process's Java VM, a proxy of a Java object
// whose methods are called by name with text arguments, and the player class through which Java code sends
// messages to scene objects by name (delivered on the main thread, engine/posted_messages.h).
//
// On a device the VM is the one that loaded the engine (JavaVm::Adopt); a desktop process may start one
// from a libjvm it is told of (JavaVm::Start). Without a VM nothing is called: proxies cannot be made.
//
// @warning Proxies are used on the thread that started or adopted the VM (the main thread).

#include <optional>
#include <span>
#include <string>
#include <string_view>

struct _jobject;
struct JavaVM_;

namespace Engine::Android {

// The player class on the Java side: `currentActivity` (a static Object field) and the native
// `sendMessage(String object, String method, String arg)` that posts a message to a scene object.
inline constexpr std::string_view PlayerClass = "kavra/engine/Player";

class JavaVm {
 public:
  // Loads libjvm from `libjvmPath` and starts a VM with `classPath`. A process has at most one VM: a second
  // call returns whether the first one succeeded. Failures are logged and give false.
  static bool Start(const std::string& libjvmPath, const std::string& classPath);
  static void Adopt(JavaVM_* vm);
  static bool IsPresent();
};

// A global reference to a Java object.
class JavaObject {
 public:
  JavaObject() = default;
  explicit JavaObject(_jobject* local);  // takes a global reference to `local`
  JavaObject(const JavaObject& other);
  JavaObject& operator=(const JavaObject& other);
  ~JavaObject();

  bool IsNull() const { return ref_ == nullptr; }

  // Calls the public method `name(String…)` returning void. A Java exception is Engine::Exception
  // ("Engine.AndroidJavaException") with the exception's text; a missing method is one too.
  void Call(std::string_view name, std::span<const std::string> args = {}) const;
  // Calls `name()` returning String; null gives none.
  std::optional<std::string> CallString(std::string_view name) const;

  // The value of a static Object field of a class ("pkg/Name"); a null object when the VM, the class or the
  // field is missing or the field holds null.
  static JavaObject GetStatic(std::string_view className, std::string_view field);

 private:
  _jobject* ref_ = nullptr;
};

}  // namespace Engine::Android
