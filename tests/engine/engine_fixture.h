/*
 * Drives the engine by explicit steps and makes the order of component callbacks visible to a
 * test. Recorder appends to a list shared by the whole program, which EngineTest clears around
 * each case; tests call Step and then compare Events.
 */
#pragma once
// Shared fixture of the engine tests: a fresh engine per case, a manual clock, a captured log, and a
// component that records its callbacks into one event list.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/clock.h"
#include "engine/component.h"
#include "engine/engine_state.h"
#include "engine/frame_loop.h"
#include "engine/log.h"
#include "engine/scene_object.h"

namespace Engine::Testing {

// Callback names in call order, as "<tag>.<callback>".
inline std::vector<std::string>& Events() {
  static std::vector<std::string> events;
  return events;
}

// Passing 0 to rfind matches at the very start only, so "enemy." finds "enemy.wake" but not
// "big.enemy.wake". Call order is kept.
inline std::vector<std::string> EventsWith(const std::string& prefix) {
  std::vector<std::string> out;
  for (const auto& e : Events())
    if (e.rfind(prefix, 0) == 0) out.push_back(e);
  return out;
}

class Recorder : public Clonable<Recorder> {
 public:
  Recorder() = default;
  explicit Recorder(std::string tag) : tag(std::move(tag)) {}
  std::string tag = "r";

  using Component::SetPasses;

 protected:
  void Note(const char* what) { Events().push_back(tag + "." + what); }
  void OnWake() override { Note("wake"); }
  void OnEnabled() override { Note("enable"); }
  void OnStart() override { Note("start"); }
  void OnFixedStep() override { Note("fixed"); }
  void OnUpdate() override { Note("update"); }
  void OnLateUpdate() override { Note("late"); }
  void OnDisabled() override { Note("disable"); }
  void OnDestroyed() override { Note("destroy"); }
  void OnApplicationQuit() override { Note("quit"); }
};

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EngineState::Reset();
    // Cleared after the reset, so that callbacks noted while old objects are torn down do not
    // reach the new case.
    Events().clear();
    clock = std::make_shared<ManualClock>(100.0);
    FrameLoop::Get().SetClock(clock);
  }
  void TearDown() override {
    EngineState::Reset();
    Events().clear();
  }
  static void Step(float dt = 0.02f) { FrameLoop::Get().Step(dt); }
  bool Logged(std::string_view fragment) const { return log->Contains(fragment); }
  size_t CountLogged(LogType type) const {
    size_t n = 0;
    for (const auto& e : log->Entries()) n += e.type == type;
    return n;
  }

  // As a member it exists before SetUp and until after TearDown, so messages from both resets are
  // captured too.
  ScopedLogCapture log;
  std::shared_ptr<ManualClock> clock;
};

}  // namespace Engine::Testing
