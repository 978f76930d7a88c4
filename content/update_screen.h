#pragma once
// UpdateScreen: the start scene's update screen. It shows what the update component reports on interface
// objects of its scene (a message text, a progress slider, a version text, a start button) and, once the
// game scene is active, starts the game's code through the installed starter (the boot component's
// start-up; the bridge installs it).
//
// The screen belongs to the start scene, which the game scene replaces: the update road therefore reports to
// the screen's Reporter, which forwards while the screen lives and still starts the game after it is gone.
// A host may add a mirror that sees every report the Reporter forwards (the player's terminal view).
//
// Settings (scene), file ids of objects: "buttonStart" (a Button), "progressBar" (a Slider),
// "progressText" and "version" (Texts). A screen without them keeps the reports in its fields only.
//
// @warning Main thread only.

#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "content/i_updater.h"
#include "engine/component.h"
#include "engine/object_ref.h"
#include "ui/button.h"
#include "ui/slider.h"
#include "ui/text.h"

namespace Engine {
class SceneReadContext;
}

namespace Kavra::Core {

class UpdateScreen final : public Engine::Component, public IUpdater {
 public:
  static constexpr std::string_view VersionPrefix = "资源版本号: v";
  static constexpr std::string_view InitialVersion = "初始版本";
  static constexpr std::string_view EnteredLine = "成功进入热更场景";

  UpdateScreen();

  // What runs once the game scene is active; without one, an error is logged.
  static void SetHotUpdateStarter(std::function<void()> starter);
  // Sees every report of every screen's Reporter after the screen does; none to remove.
  static void SetMirror(std::shared_ptr<IUpdater> mirror);

  // The interface objects.
  Engine::ObjectRef<Engine::UI::Button> buttonStart;
  Engine::ObjectRef<Engine::UI::Slider> progressBar;
  Engine::ObjectRef<Engine::UI::Text> progressText;
  Engine::ObjectRef<Engine::UI::Text> version;

  void OnMessage(std::string_view msg) override;
  void OnProgress(float progress) override;
  void OnVersion(std::string_view ver) override;
  void OnLoadSceneProgress(float progress) override { OnProgress(progress); }
  void OnLoadSceneFinish() override { EnterHotUpdate(); }
  void OnUpdateFinish(bool) override {}
  // For a control to call (also by the message name "OnStart"): hides the start button's object. The
  // engine's start callback of the same name shows the version.
  void HideStartButton();

  // What the screen shows.
  const std::string& Message() const { return message_; }
  const std::string& Version() const { return version_; }
  float Progress() const { return progress_; }

  // A reporter that outlives the screen (see above).
  std::shared_ptr<IUpdater> Reporter();

  // Logs EnteredLine and runs the starter.
  static void EnterHotUpdate();

  bool ReceiveMessage(std::string_view method, Engine::MessageArgs args) override;
  static void ReadSettings(UpdateScreen& screen, const nlohmann::json& settings,
                           const Engine::SceneReadContext& context);

 protected:
  // Shows the application's version ("初始版本" when it has none).
  void OnStart() override;

 private:
  std::string message_;
  std::string version_;
  float progress_ = 0;
};

}  // namespace Kavra::Core
