#pragma once
// I18NText: shows the phrase of `key` (I18NManager::GetString) in the interface text of its object,
// optionally as a format filled with `param` ({0}, {1} …, checked: a format the arguments do not fit shows
// the phrase unformatted and logs one error). When it starts it registers with I18NManager, takes that text
// component and refreshes (100 ms of real time later); when destroyed it unregisters. SetKey(id, p) and
// SetParam(p) show the filled format at once. Registered in scene files as "Framework.i18N.I18NText" with
// the setting "key".

#include <optional>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/object_ref.h"
#include "ui/text.h"

namespace Framework::i18N {

class I18NText : public Engine::Clonable<I18NText> {
 public:
  static constexpr const char* kTypeName = "Framework.i18N.I18NText";

  I18NText() { SetPasses(Engine::FramePass::None); }

  std::string key;
  std::optional<std::vector<std::string>> param;  // format arguments as text; none: shown as it is
  Engine::ObjectRef<Engine::UI::Text> text;

  void SetKey(std::string id);
  void SetKey(std::string id, std::vector<std::string> p);
  void SetParam(std::vector<std::string> p);
  // Nothing for an empty key; otherwise shows the phrase 100 ms from now.
  void SetText();

  // Under the full name, and under "I18NText" (the name it reports), which the managed face looks up.
  static void Register();

 protected:
  void OnStart() override;
  void OnDestroyed() override;

 private:
  void Show();
};

}  // namespace Framework::i18N
