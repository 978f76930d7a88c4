#pragma once
// UpdateScreen: the start scene's update screen. It shows (here: writes to the engine's log and keeps) what
// the update component reports, and once the game scene is active it starts the game's code through the
// installed starter (the boot component's start-up; the bridge installs it).
//
// The screen belongs to the start scene, which the game scene replaces: the update road therefore reports to
// the screen's Reporter, which forwards while the screen lives and still starts the game after it is gone.
//
// @warning Main thread only.

#include <functional>
#include <memory>
#include <string>

#include "content/i_updater.h"
#include "engine/component.h"

namespace Kavra::Core {

class UpdateScreen final : public Engine::Component, public IUpdater {
 public:
  static constexpr std::string_view VersionPrefix = "资源版本号: v";
  static constexpr std::string_view InitialVersion = "初始版本";
  static constexpr std::string_view EnteredLine = "成功进入热更场景";

  UpdateScreen();

  // What runs once the game scene is active; without one, an error is logged.
  static void SetHotUpdateStarter(std::function<void()> starter);

  void OnMessage(std::string_view msg) override;
  void OnProgress(float progress) override { progress_ = progress; }
  void OnVersion(std::string_view ver) override;
  void OnLoadSceneProgress(float progress) override { progress_ = progress; }
  void OnLoadSceneFinish() override { EnterHotUpdate(); }
  void OnUpdateFinish(bool) override {}

  // What the screen shows.
  const std::string& Message() const { return message_; }
  const std::string& Version() const { return version_; }
  float Progress() const { return progress_; }

  // A reporter that outlives the screen (see above).
  std::shared_ptr<IUpdater> Reporter();

  // Logs EnteredLine and runs the starter.
  static void EnterHotUpdate();

 protected:
  // Shows the application's version ("初始版本" when it has none).
  void OnStart() override;

 private:
  std::string message_;
  std::string version_;
  float progress_ = 0;
};

}  // namespace Kavra::Core
