#pragma once
// Built-in resources: object templates the engine has without any bundle, by name. A template is built on
// first use and kept outside every scene; clone it (SceneObject::Clone or Instantiate below) to use it.
// A template that was destroyed, or lost to an engine reset, is built again on the next load.
//
// Built in:
//   "MessageBox"  a two-button dialog on its own canvas (sorting order 100) with a backdrop image over the
//                 screen: "Title" (text), "Content/Text" (text), "Buttons/Ok" and "Buttons/No" (buttons
//                 with an image, each with a child "Text" for its label: "Ok", "No").

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {
class SceneObject;
class Transform;
}  // namespace Engine

namespace Engine::UI {

class BuiltinResources {
 public:
  // Builds a template: a detached object (SceneObject::CreateDetached) with whatever it holds.
  using Builder = std::function<SceneObject&()>;

  // Adds or replaces a template; one already built under that name is destroyed.
  static void Register(std::string name, Builder build);
  // The template; null, with an error logged, for a name that is not registered.
  static SceneObject* Load(std::string_view name);
  // A clone of the template under `parent` (null: the root of the active scene), or null as Load.
  static SceneObject* Instantiate(std::string_view name, Transform* parent = nullptr);
  static std::vector<std::string> Names();
};

// The builder of "MessageBox".
SceneObject& BuildMessageBoxTemplate();

}  // namespace Engine::UI
