/*
 * Connects a scene text component to I18NManager: it registers on start, shows the phrase of its
 * key, and unregisters when destroyed. Key and language changes go through SetText, which waits
 * 100 ms, while calls that bring arguments go straight to Show.
 */
#include "game/localization/i18n_text.h"

#include "core/time_mgr.h"
#include "engine/component_registry.h"
#include "engine/log.h"
#include "engine/scene_file.h"
#include "engine/scene_object.h"
#include "game/localization/i18n_manager.h"
#include "game/localization/text_format.h"

namespace Framework::i18N {

void I18NText::OnStart() {
  I18NManager::AddText(*this);
  text = Owner().GetComponent<Engine::UI::Text>();
  SetText();
}

void I18NText::OnDestroyed() { I18NManager::RemoveText(*this); }

// Keeps the arguments of an earlier call, so they are filled into the new key's phrase too.
void I18NText::SetKey(std::string id) {
  key = std::move(id);
  SetText();
}

void I18NText::SetKey(std::string id, std::vector<std::string> p) {
  key = std::move(id);
  param = std::move(p);
  Show();
}

void I18NText::SetParam(std::vector<std::string> p) {
  param = std::move(p);
  Show();
}

void I18NText::SetText() {
  if (key.empty()) return;
  // The component may be destroyed during the delay, so the callback holds a reference it can
  // test, not the bare pointer. The key is read when the callback runs, so several quick changes
  // all show the latest one.
  Engine::ObjectRef<I18NText> self(this);
  Kavra::Core::TimeMgr::Delay(100, [self](std::exception_ptr failed) {
    if (I18NText* alive = self.Get(); alive != nullptr && !failed) alive->Show();
  });
}

void I18NText::Show() {
  Engine::UI::Text* shown = text.Get();
  if (shown == nullptr) return;
  std::string phrase = I18NManager::GetString(key);
  // An empty argument list still goes through the format, so "{{" becomes "{"; without a list the
  // phrase is shown raw.
  if (param) {
    std::optional<std::string> filled = Kavra::Core::FormatChecked(phrase, *param);
    if (!filled)
      Engine::Debug::LogError("The phrase of " + key + " does not fit its " + std::to_string(param->size()) +
                              " arguments; it is shown unformatted.");
    else
      phrase = std::move(*filled);
  }
  shown->SetText(std::move(phrase));
}

void I18NText::Register() {
  const std::function<void(I18NText&, const nlohmann::json&, const Engine::SceneReadContext&)> read =
      [](I18NText& t, const nlohmann::json& s, const Engine::SceneReadContext&) {
        if (auto it = s.find("key"); it != s.end() && it->is_string()) t.key = it->get<std::string>();
      };
  Engine::ComponentRegistry::Get().Register<I18NText>(kTypeName, read);
  Engine::ComponentRegistry::Get().Register<I18NText>("I18NText", read);
}

}  // namespace Framework::i18N
