#pragma once
// LocalizedText: shows the phrase of `key` (Localization::GetString) in the interface text of its object.
// When it starts it registers with Localization, takes that text component and refreshes; a refresh sets
// the text 100 ms of real time later (TimeMgr::Delay), so a language change shows after that pause.
// Registered in scene files as "Kavra.Core.LocalizedText" with the setting "key".

#include <string>

#include "engine/component.h"
#include "engine/object_ref.h"
#include "ui/text.h"

namespace Kavra::Core {

class LocalizedText : public Engine::Clonable<LocalizedText> {
 public:
  static constexpr const char* kTypeName = "Kavra.Core.LocalizedText";

  LocalizedText() { SetPasses(Engine::FramePass::None); }

  std::string key;
  Engine::ObjectRef<Engine::UI::Text> text;

  // Shows GetString(key) 100 ms from now, unless this component or its text is gone by then.
  void SetText();

  // Under the full name, and under "LocalizedText" (the name it reports), which the managed face looks up.
  static void Register();

 protected:
  void OnStart() override;
};

}  // namespace Kavra::Core
