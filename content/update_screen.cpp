/*
 * Shows update reports on the start scene's interface objects and runs the game's starter once the
 * game scene has loaded. Reports arrive through a separate reporter, which looks the screen up
 * again for each one and passes it on to the mirror. The starter and the mirror are shared by all
 * screens and can be set before a screen exists. The screen stores a reported value before it
 * touches the text or slider, so its getters also work when no interface object is set.
 */
#include "content/update_screen.h"

#include "engine/application.h"
#include "engine/exception.h"
#include "engine/log.h"
#include "engine/scene_file.h"
#include "engine/scene_object.h"
#include "ui/button.h"
#include "ui/slider.h"
#include "ui/text.h"

namespace Kavra::Core {

namespace {

// A function-local static is built on first use, so setting the starter works however early it
// happens.
std::function<void()>& Starter() {
  static std::function<void()> starter;
  return starter;
}

std::shared_ptr<IUpdater>& Mirror() {
  static std::shared_ptr<IUpdater> mirror;
  return mirror;
}

// Forwards to the screen while it lives, then to the mirror; the scene-load finish needs no screen.
class ScreenReporter final : public IUpdater {
 public:
  explicit ScreenReporter(UpdateScreen& screen) : screen_(screen) {}
  void OnMessage(std::string_view msg) override {
    if (auto* s = screen_.Get()) s->OnMessage(msg);
    // The local copy keeps the mirror alive through the call, even if the call itself replaces it
    // through SetMirror.
    if (auto m = Mirror()) m->OnMessage(msg);
  }
  void OnProgress(float progress) override {
    if (auto* s = screen_.Get()) s->OnProgress(progress);
    if (auto m = Mirror()) m->OnProgress(progress);
  }
  void OnVersion(std::string_view ver) override {
    if (auto* s = screen_.Get()) s->OnVersion(ver);
    if (auto m = Mirror()) m->OnVersion(ver);
  }
  void OnLoadSceneProgress(float progress) override {
    if (auto* s = screen_.Get()) s->OnLoadSceneProgress(progress);
    if (auto m = Mirror()) m->OnLoadSceneProgress(progress);
  }
  void OnLoadSceneFinish() override {
    if (auto m = Mirror()) m->OnLoadSceneFinish();
    // Calls the static function rather than the screen's OnLoadSceneFinish. That one enters the
    // hot update too, so forwarding as the other reports do would run the starter twice while the
    // screen lives.
    UpdateScreen::EnterHotUpdate();
  }
  void OnUpdateFinish(bool result) override {
    if (auto* s = screen_.Get()) s->OnUpdateFinish(result);
    if (auto m = Mirror()) m->OnUpdateFinish(result);
  }

 private:
  Engine::ObjectRef<UpdateScreen> screen_;
};

template <class T>
Engine::ObjectRef<T> Reference(const nlohmann::json& settings, const char* key,
                               const Engine::SceneReadContext& context) {
  auto it = settings.find(key);
  // A missing key is allowed and gives an empty reference. A key that is present but names no
  // object, or one without a T, throws below.
  if (it == settings.end()) return {};
  // The lookup takes text, so a numeric id 42 is searched for as "42".
  std::string id = it->is_string() ? it->get<std::string>() : std::to_string(it->get<int64_t>());
  Engine::SceneObject* object = context.FindObject(id);
  T* found = object != nullptr ? object->GetComponent<T>() : nullptr;
  if (found == nullptr)
    throw Engine::Exception("System.FormatException", std::string("\"") + key + "\" names no suitable object");
  return found;
}

}  // namespace

// The screen only reacts to reports and callbacks, so it takes part in no frame pass.
UpdateScreen::UpdateScreen() { SetPasses(Engine::FramePass::None); }

void UpdateScreen::SetHotUpdateStarter(std::function<void()> starter) { Starter() = std::move(starter); }

void UpdateScreen::SetMirror(std::shared_ptr<IUpdater> mirror) { Mirror() = std::move(mirror); }

void UpdateScreen::ReadSettings(UpdateScreen& screen, const nlohmann::json& settings,
                                const Engine::SceneReadContext& context) {
  screen.buttonStart = Reference<Engine::UI::Button>(settings, "buttonStart", context);
  screen.progressBar = Reference<Engine::UI::Slider>(settings, "progressBar", context);
  screen.progressText = Reference<Engine::UI::Text>(settings, "progressText", context);
  screen.version = Reference<Engine::UI::Text>(settings, "version", context);
}

void UpdateScreen::OnStart() {
  std::string appVersion = Engine::Application::Version();
  // An application version of "1.2" shows as "资源版本号: v1.2" until the update road reports its own
  // version text.
  OnVersion(appVersion.empty() ? std::string(InitialVersion) : std::string(VersionPrefix) + appVersion);
}

void UpdateScreen::OnMessage(std::string_view msg) {
  // The view may end with the caller's text, so the field keeps a copy for Message().
  message_ = msg;
  if (auto* text = progressText.Get()) text->SetText(message_);
}

// Takes a fraction from 0 to 1 as the update road reports it. Scene loading arrives here too, so
// the bar serves both phases.
void UpdateScreen::OnProgress(float progress) {
  progress_ = progress;
  if (auto* bar = progressBar.Get()) bar->SetValue(progress);
}

void UpdateScreen::OnVersion(std::string_view ver) {
  version_ = ver;
  if (auto* text = version.Get()) text->SetText(version_);
}

void UpdateScreen::HideStartButton() {
  // Deactivates the whole object that owns the button, not just the button component.
  if (auto* button = buttonStart.Get()) button->Owner().SetActive(false);
}

bool UpdateScreen::ReceiveMessage(std::string_view method, Engine::MessageArgs args) {
  if (method == "OnStart") {
    HideStartButton();
    return true;
  }
  return Component::ReceiveMessage(method, args);
}

std::shared_ptr<IUpdater> UpdateScreen::Reporter() { return std::make_shared<ScreenReporter>(*this); }

void UpdateScreen::EnterHotUpdate() {
  Engine::Debug::Log(Engine::LogArg(EnteredLine));
  if (Starter())
    Starter()();
  else
    Engine::Debug::LogError(
        Engine::LogArg(std::string_view("UpdateScreen: no start-up is installed to run the game.")));
}

}  // namespace Kavra::Core
