// kavra-player: boots an application folder headless and runs its frames.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <thread>

#include "content/asset_component.h"
#include "content/update_screen.h"
#include "core/time_mgr.h"
#include "engine/application.h"
#include "engine/frame_loop.h"
#include "engine/log.h"
#include "engine/scene_manager.h"
#include "engine/web_request.h"
#include "player/app_manifest.h"
#include "player/boot.h"
#include "player/exit_status.h"
#include "player/input_script.h"
#include "player/pause_signals.h"
#include "player/player_options.h"
#include "player/stepped_clock.h"
#include "player/terminal_log.h"
#include "player/terminal_view.h"
#include "ui/ui_registration.h"

namespace {

namespace fs = std::filesystem;

constexpr double kFrameIoWait = 1.0;     // seconds
constexpr double kFileWriteWait = 30.0;  // seconds: a large file's flush on a slow disk

fs::path DefaultDataFolder(const Player::AppManifest& manifest) {
  if (const char* home = std::getenv("HOME"); home && *home)
    return fs::path(home) / ".local/share/kavra" / manifest.name;
  return fs::current_path() / "kavra-data";
}

void ConfigureApplication(const Player::AppManifest& manifest, const Player::PlayerOptions& options) {
  using Engine::Application;
  Application::SetEditor(false);
  Application::SetPlaying(true);
  Application::SetApplicationFolder(manifest.folder.string());
  Application::SetContentFolder(manifest.contentFolder.string());
  fs::path data = options.dataFolder.empty() ? DefaultDataFolder(manifest) : fs::path(options.dataFolder);
  fs::create_directories(data);
  Application::SetWritableDataFolder(fs::absolute(data).lexically_normal().string());
  Application::SetVersion(manifest.version);
  Application::SetTargetFrameRate(manifest.targetFrameRate);
  Engine::SceneManager::Get().SetSceneFolder(manifest.folder);
  Engine::SceneManager::Get().SetBuildScenes(manifest.buildScenes);
}

// Steps frames until the game quits or the given frames or seconds have passed. With --frames every frame
// lasts one target-rate interval of game time and of real time, and runs as soon as the web requests in
// flight have finished (each waited for at most kFrameIoWait) and the update's file stores in flight are
// done, so a run sees its transfers and writes complete after the same frames however fast the machine
// is; otherwise frames are paced in real time.
void Run(const Player::PlayerOptions& options, Player::TerminalView& view, const Player::InputScript* input) {
  auto& loop = Engine::FrameLoop::Get();
  std::shared_ptr<Player::SteppedClock> stepped;
  if (options.frames) {
    stepped = std::make_shared<Player::SteppedClock>();
    loop.SetClock(stepped);
    Kavra::Core::TimeMgr::SetClock(stepped);
  }
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  auto last = start;
  for (int frame = 0;; ++frame) {
    if (Engine::Application::QuitRequested()) break;
    if (options.frames && frame >= *options.frames) break;
    Player::ApplyPauseSignals();
    view.Poll();
    const int rate = Engine::Application::TargetFrameRate() > 0 ? Engine::Application::TargetFrameRate() : 60;
    const float interval = 1.0f / static_cast<float>(rate);
    if (options.frames) {
      if (input != nullptr) input->Apply(frame);
      if (Engine::WebRequests::Pending() > 0) Engine::WebRequests::WaitForCompletion(kFrameIoWait);
      if (Vessa::AssetComponent::FileWritesInFlight() > 0) Vessa::AssetComponent::WaitForFileWrites(kFileWriteWait);
      stepped->Advance(interval);
      loop.Step(interval);
      continue;
    }
    auto now = Clock::now();
    if (options.seconds && std::chrono::duration<double>(now - start).count() >= *options.seconds) break;
    loop.Step(std::chrono::duration<float>(now - last).count());
    last = now;
    std::this_thread::sleep_until(now +
                                  std::chrono::duration_cast<Clock::duration>(std::chrono::duration<float>(interval)));
  }
}

}  // namespace

int main(int argc, char** argv) {
  Player::PlayerOptions options;
  try {
    options = Player::ParseOptions(argc, argv);
  } catch (const std::invalid_argument& e) {
    if (*e.what()) std::fprintf(stderr, "kavra-player: %s\n", e.what());
    std::fputs(Player::Usage().c_str(), stderr);
    return Player::kExitUsage;
  }

  Player::AppManifest manifest;
  Player::BootSettings boot;
  std::optional<Player::InputScript> input;
  try {
    manifest = Player::ReadAppManifest(options.appFolder);
    boot = Player::ReadBootSettings(manifest, options);
    ConfigureApplication(manifest, options);
    for (size_t i = 0; i + 1 < options.extra.size(); i += 2)
      if (options.extra[i] == "--input") input = Player::InputScript::Read(options.extra[i + 1]);
    if (input && !options.frames) throw std::invalid_argument("--input needs --frames");
  } catch (const std::invalid_argument& e) {
    std::fprintf(stderr, "kavra-player: %s\n", e.what());
    std::fputs(Player::Usage().c_str(), stderr);
    return Player::kExitUsage;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "kavra-player: %s\n", e.what());
    return Player::kExitSetupFailed;
  }

  Player::InstallTerminalLog();
  Player::InstallPauseSignals();
  // Dialogs: a key when a person is at the terminal; else --answer, else the first button.
  const Player::DialogAnswer answer =
      options.answer ? Player::ParseDialogAnswer(*options.answer).value_or(Player::DialogAnswer::First)
                     : Player::DialogAnswer::First;
  auto view = std::make_shared<Player::TerminalView>(Player::TerminalOutput(), answer,
                                                     Player::StdinIsTty() ? &Player::ReadKeyFromStdin : nullptr);
  Player::ExitReport report;
  try {
    Engine::UI::RegisterUiComponents();
    Player::StartBoot(boot);
    Kavra::Core::UpdateScreen::SetMirror(view);
    if (!Engine::SceneManager::Get().LoadScene(0).IsValid()) {
      std::fprintf(stderr, "kavra-player: the start scene %s could not be loaded\n", manifest.buildScenes[0].c_str());
      return Player::kExitSetupFailed;
    }
    Run(options, *view, input ? &*input : nullptr);
    // Stores still running finish before the objects they report to go.
    Vessa::AssetComponent::WaitForFileWrites(kFileWriteWait);
    report = Player::ExitReportOf(Kavra::Core::StartReport::Outcome(), Engine::Application::QuitRequested(),
                                  Engine::Application::QuitExitCode());
    Engine::FrameLoop::Get().Quit();
    Kavra::Core::UpdateScreen::SetMirror(nullptr);
    Player::StopBoot();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "kavra-player: %s\n", e.what());
    return Player::kExitSetupFailed;
  }
  if (!report.line.empty()) std::fprintf(stderr, "%s\n", report.line.c_str());
  return report.status;
}
