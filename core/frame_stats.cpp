/*
 * Feeds two separate tick counters with the engine's delta time, one from a dispatcher task and
 * one from a component's physics-step callback.
 */
#include "core/frame_stats.h"

#include "core/life_cycle.h"
#include "engine/game_time.h"
#include "engine/scene_manager.h"
#include "engine/scene_object.h"

namespace Kavra::Core {

void FpsMonitor::Initialize() {
  LifeCycleMgr* dispatcher = LifeCycleMgr::Instance();
  if (dispatcher == nullptr)
    throw Engine::Exception::InvalidOperation(
        "FpsMonitor needs the life-cycle dispatcher; call LifeCycleMgr.Initialize first.");
  // The task needs no context because the counter is static; its GUID is dropped, so
  // RemoveUpdateItem cannot take it out later.
  dispatcher->AddUpdateTask(LifeCycleAction([](void*) { Tick(); }, nullptr));
}

void FpsMonitor::Tick() { _counter.Tick(Engine::Time::DeltaTime()); }

GameStats::GameStats() { SetPasses(Engine::FramePass::FixedStep); }

void GameStats::Initialize() {
  if (Engine::SceneObject::Find("GameStats") != nullptr) return;
  Engine::SceneObject& holder = Engine::SceneObject::Create("GameStats");
  holder.AddComponent<GameStats>();
  Engine::SceneManager::Get().KeepAcrossLoads(holder);
}

// The counter belongs to the class, so its totals outlive this component.
void GameStats::OnFixedStep() { _counter.Tick(Engine::Time::DeltaTime()); }

}  // namespace Kavra::Core
