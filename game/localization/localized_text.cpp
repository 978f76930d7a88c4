/*
 * Keeps an interface text showing the phrase of its key. OnStart registers with Localization, so
 * that language changes call SetText, and finds the text component before the first refresh is
 * scheduled.
 */
#include "game/localization/localized_text.h"

#include "core/time_mgr.h"
#include "engine/component_registry.h"
#include "engine/scene_file.h"
#include "engine/scene_object.h"
#include "game/localization/localization.h"

namespace Kavra::Core {

void LocalizedText::OnStart() {
  Localization::AddText(*this);
  text = Owner().GetComponent<Engine::UI::Text>();
  SetText();
}

void LocalizedText::SetText() {
  Engine::ObjectRef<LocalizedText> self(this);
  TimeMgr::Delay(100, [self](std::exception_ptr failed) {
    // Component, text and key are looked at only now, after the delay, so whatever was destroyed
    // meanwhile is passed over and the latest key and language are shown.
    LocalizedText* alive = self.Get();
    if (failed || alive == nullptr) return;
    if (Engine::UI::Text* shown = alive->text.Get()) shown->SetText(Localization::GetString(alive->key));
  });
}

void LocalizedText::Register() {
  const std::function<void(LocalizedText&, const nlohmann::json&, const Engine::SceneReadContext&)> read =
      [](LocalizedText& t, const nlohmann::json& s, const Engine::SceneReadContext&) {
        // A missing or non-string key leaves the field as it was.
        if (auto it = s.find("key"); it != s.end() && it->is_string()) t.key = it->get<std::string>();
      };
  Engine::ComponentRegistry::Get().Register<LocalizedText>(kTypeName, read);
  Engine::ComponentRegistry::Get().Register<LocalizedText>("LocalizedText", read);
}

}  // namespace Kavra::Core
