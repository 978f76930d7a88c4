#include "content/update_screen.h"

#include "engine/application.h"
#include "engine/log.h"
#include "engine/object_ref.h"

namespace Kavra::Core {

namespace {

std::function<void()>& Starter() {
  static std::function<void()> starter;
  return starter;
}

// Forwards to the screen while it lives; the scene-load finish needs no screen.
class ScreenReporter final : public IUpdater {
 public:
  explicit ScreenReporter(UpdateScreen& screen) : screen_(screen) {}
  void OnMessage(std::string_view msg) override {
    if (auto* s = screen_.Get()) s->OnMessage(msg);
  }
  void OnProgress(float progress) override {
    if (auto* s = screen_.Get()) s->OnProgress(progress);
  }
  void OnVersion(std::string_view ver) override {
    if (auto* s = screen_.Get()) s->OnVersion(ver);
  }
  void OnLoadSceneProgress(float progress) override {
    if (auto* s = screen_.Get()) s->OnLoadSceneProgress(progress);
  }
  void OnLoadSceneFinish() override { UpdateScreen::EnterHotUpdate(); }
  void OnUpdateFinish(bool result) override {
    if (auto* s = screen_.Get()) s->OnUpdateFinish(result);
  }

 private:
  Engine::ObjectRef<UpdateScreen> screen_;
};

}  // namespace

UpdateScreen::UpdateScreen() { SetPasses(Engine::FramePass::None); }

void UpdateScreen::SetHotUpdateStarter(std::function<void()> starter) { Starter() = std::move(starter); }

void UpdateScreen::OnStart() {
  std::string version = Engine::Application::Version();
  version_ = version.empty() ? std::string(InitialVersion) : std::string(VersionPrefix) + version;
}

void UpdateScreen::OnMessage(std::string_view msg) {
  message_ = msg;
  Engine::Debug::Log(Engine::LogArg(msg));
}

void UpdateScreen::OnVersion(std::string_view ver) {
  version_ = ver;
  Engine::Debug::Log(Engine::LogArg(ver));
}

std::shared_ptr<IUpdater> UpdateScreen::Reporter() { return std::make_shared<ScreenReporter>(*this); }

void UpdateScreen::EnterHotUpdate() {
  Engine::Debug::Log(Engine::LogArg(EnteredLine));
  if (Starter())
    Starter()();
  else
    Engine::Debug::LogError(Engine::LogArg(std::string_view("UpdateScreen: no start-up is installed to run the game.")));
}

}  // namespace Kavra::Core
