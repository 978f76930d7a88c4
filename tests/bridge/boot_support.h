#pragma once
// The boot tests' shared ground: one runtime for the test program (started by a gtest environment), the
// fixture assemblies, and a BootWorld per test: a clean engine with a stepped clock, an application folder of
// its own, the boot components registered and the log captured.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bridge/init_kavra.h"
#include "bridge/test_support.h"
#include "content/asset_load_mode.h"
#include "engine/log.h"
#include "player/stepped_clock.h"

namespace KavraTest {

// The fixture "HotUpdateScripts": `failingStep` picks the one with a registration step that throws.
const std::vector<uint8_t>& FixtureDll(bool failingStep = false);
const std::vector<uint8_t>& FixtureSymbols(bool failingStep = false);
std::vector<uint8_t> ReadAll(const std::filesystem::path& path);
void WriteAll(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);
std::size_t ResidentBytes();

class BootWorld {
 public:
  explicit BootWorld(Vessa::AssetLoadMode mode = Vessa::AssetLoadMode::Develop, bool editor = true);
  ~BootWorld();
  BootWorld(const BootWorld&) = delete;
  BootWorld& operator=(const BootWorld&) = delete;

  const std::filesystem::path& AppFolder() const { return app_.Path(); }
  // A start scene (boot, update component, update screen; load mode Develop) that leads to an empty game
  // scene, as build scene 0.
  void PlaceStartScenes(bool usePdb = false);
  // Writes the plain editor copy; symbols (when given) are written `symbolAgeSeconds` before the assembly.
  void PlaceEditorCopy(const std::vector<uint8_t>& dll, const std::vector<uint8_t>* symbols = nullptr,
                       int symbolAgeSeconds = 0);
  // A scene object "Boot" with a woken boot component.
  Kavra::Core::InitKavra& AddBoot(const std::string& key, bool usePdb = false);

  // One frame of `dt` seconds of game and real time.
  void Step(float dt = 1.0f / 60);
  // Steps until the log has a line containing `text`; false after `maxFrames`.
  bool StepUntilLogged(const std::string& text, int maxFrames = 600);

  Engine::CaptureLogHandler& Log() { return **capture_; }
  std::vector<std::string> Errors() const;
  int Count(const std::string& text) const { return CountContaining(**capture_, text); }

 private:
  TempFolder app_;
  std::shared_ptr<Player::SteppedClock> clock_;
  std::unique_ptr<Engine::ScopedLogCapture> capture_;
};

}  // namespace KavraTest
