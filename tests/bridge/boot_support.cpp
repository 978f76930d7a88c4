/*
 * Gives each boot test a known starting state and undoes it afterwards, so that tests in one
 * program do not see each other's leftovers. The managed runtime starts once for the whole
 * program, while a BootWorld resets the static engine, boot and asset state around each test and
 * points the application at a temporary folder. Tests first write assemblies and scene files into
 * that folder, then load a scene and advance frames by hand. The captured log tells them when a
 * stage has been reached.
 */
#include "bridge/boot_support.h"

#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <utility>

#include "bridge/boot_setup.h"
#include "bridge/dll_mgr.h"
#include "bridge/hot_domains.h"
#include "bridge/k_stream.h"
#include "content/asset_component.h"
#include "content/asset_component_config.h"
#include "content/updater.h"
#include "core/log.h"
#include "core/time_mgr.h"
#include "engine/application.h"
#include "engine/engine_state.h"
#include "engine/frame_loop.h"
#include "engine/scene_manager.h"
#include "engine/scene_object.h"
#include "startup/host_start.h"

namespace KavraTest {

namespace fs = std::filesystem;

namespace {

class BootRuntimeEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { Kavra::Startup::StartHost(KAVRA_MANAGED_DIR); }
};

// gtest owns and later deletes the environment; the variable exists only so that the registration
// runs during static initialisation, before the tests start.
[[maybe_unused]] auto* const g_environment = ::testing::AddGlobalTestEnvironment(new BootRuntimeEnvironment);

fs::path FixtureFolder(bool failingStep) { return fs::path(KAVRA_BOOT_FIXTURE_DIR) / (failingStep ? "failing" : "ok"); }

}  // namespace

std::vector<uint8_t> ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  // The stream-buffer iterator copies raw bytes without skipping whitespace, and `{}` is its
  // end-of-stream mark.
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(const fs::path& path, const std::vector<uint8_t>& bytes) {
  fs::create_directories(path.parent_path());
  // The temporary stream closes at the end of this statement, so the file is complete before a
  // caller reads it or changes its time stamp.
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void BootWorld::PlaceStartScenes(bool usePdb) {
  const std::string start = std::string(R"({ "name": "Start", "objects": [
      { "name": "Boot", "components": [
          { "type": "InitKavra", "settings": { "key": "KavraTestKey0001", "usePdb": )") +
                            (usePdb ? "true" : "false") + R"( } },
          { "type": "Updater", "settings": { "mode": "Develop", "gameScene": "Scenes/Game.scene.json" } } ],
        "children": [ { "name": "Screen", "components": [ { "type": "UpdateScreen" } ] } ] } ] })";
  const std::string game = R"({ "name": "Game", "objects": [ { "name": "GameRoot" } ] })";
  for (const auto& [file, text] :
       {std::pair{"Scenes/Start.scene.json", start}, std::pair{"Scenes/Game.scene.json", game}}) {
    fs::create_directories((AppFolder() / file).parent_path());
    std::ofstream(AppFolder() / file) << text;
  }
  // Only the start scene is a build scene, so LoadScene(0) means it; the game scene is reached
  // through the path in the Updater settings.
  Engine::SceneManager::Get().SetBuildScenes({"Scenes/Start.scene.json"});
}

// Each read when first asked for, so a test program may build the "ok" fixture alone.
const std::vector<uint8_t>& FixtureDll(bool failingStep) {
  if (failingStep) {
    static const std::vector<uint8_t> failing = ReadAll(FixtureFolder(true) / "HotUpdateScripts.dll");
    return failing;
  }
  static const std::vector<uint8_t> ok = ReadAll(FixtureFolder(false) / "HotUpdateScripts.dll");
  return ok;
}

const std::vector<uint8_t>& FixtureSymbols(bool failingStep) {
  if (failingStep) {
    static const std::vector<uint8_t> failing = ReadAll(FixtureFolder(true) / "HotUpdateScripts.dll.mdb");
    return failing;
  }
  static const std::vector<uint8_t> ok = ReadAll(FixtureFolder(false) / "HotUpdateScripts.dll.mdb");
  return ok;
}

std::size_t ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  std::size_t pages = 0, resident = 0;
  statm >> pages >> resident;
  // The second number in statm counts resident pages, hence the page size factor. If the file
  // cannot be read, the result is 0.
  return resident * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

BootWorld::BootWorld(Vessa::AssetLoadMode mode, bool editor) : clock_(std::make_shared<Player::SteppedClock>()) {
  // The resets come first so that they cannot undo the settings made below.
  Engine::EngineState::Reset();
  Kavra::Core::InitKavra::Reset();
  // The frame loop and TimeMgr share one clock object, so a single Advance moves both.
  Engine::FrameLoop::Get().SetClock(clock_);
  Kavra::Core::TimeMgr::SetClock(clock_);
  Engine::Application::SetEditor(editor);
  Engine::Application::SetPlaying(true);
  Engine::Application::SetApplicationFolder(app_.Path().string());
  Engine::Application::SetWritableDataFolder((app_.Path() / "data").string());
  Engine::Application::SetVersion("1.0.0");
  Engine::SceneManager::Get().SetSceneFolder(app_.Path());
  Vessa::AssetComponentConfig::ResetToDefaults();
  Vessa::AssetComponentConfig::AssetLoadMode = mode;
  Kavra::Core::Log::OpenLog = true;
  Kavra::Core::Log::OpenLogError = true;
  Kavra::Core::RegisterBootComponents();
  Kavra::Core::InstallBootHooks();
  capture_ = std::make_unique<Engine::ScopedLogCapture>();
}

BootWorld::~BootWorld() {
  Engine::EngineState::Reset();
  Kavra::Core::InitKavra::Reset();
  Vessa::AssetComponent::Reset();
  Vessa::AssetComponentConfig::ResetToDefaults();
  Kavra::Core::Updater::SetDefaults({});
  Kavra::Core::TimeMgr::SetClock(nullptr);
  Kavra::Core::DllMgr::SetAssetLoader(nullptr);
  // The capture goes last, so lines logged by the resets above still land in it.
  capture_.reset();
}

void BootWorld::PlaceEditorCopy(const std::vector<uint8_t>& dll, const std::vector<uint8_t>* symbols,
                                int symbolAgeSeconds) {
  fs::path dllPath = app_.Path() / "Assets/HotUpdateResources/Dll/Hidden~/HotUpdateScripts.dll";
  WriteAll(dllPath, dll);
  if (symbols == nullptr) return;
  fs::path pdbPath = app_.Path() / "Assets/HotUpdateResources/Dll/Hidden~/HotUpdateScripts.pdb";
  WriteAll(pdbPath, *symbols);
  // Set only after both writes, because writing changes the stamp. An age of 0 makes the two times
  // equal; 60 makes the symbols one minute older than the assembly.
  fs::last_write_time(pdbPath, fs::last_write_time(dllPath) - std::chrono::seconds(symbolAgeSeconds));
}

Kavra::Core::InitKavra& BootWorld::AddBoot(const std::string& key, bool usePdb) {
  auto& boot = Engine::SceneObject::Create("Boot").AddComponent<Kavra::Core::InitKavra>();
  // Assigned after AddComponent has returned, so code that runs while the component is added sees
  // the default key and usePdb.
  boot.key = key;
  boot.usePdb = usePdb;
  return boot;
}

void BootWorld::Step(float dt) {
  clock_->Advance(dt);
  Engine::FrameLoop::Get().Step(dt);
}

bool BootWorld::StepUntilLogged(const std::string& text, int maxFrames) {
  for (int frame = 0; frame < maxFrames; ++frame) {
    // Looks before stepping, so a line already in the log returns true without running a frame.
    // The check after the loop covers what the last step logged.
    if ((*capture_)->Contains(text)) return true;
    Step();
  }
  return (*capture_)->Contains(text);
}

std::vector<std::string> BootWorld::Errors() const {
  std::vector<std::string> errors;
  for (const auto& entry : (*capture_)->Entries())
    if (entry.type == Engine::LogType::Error || entry.type == Engine::LogType::Exception) errors.push_back(entry.text);
  return errors;
}

}  // namespace KavraTest
