#pragma once
// The battle's fixed-step scheduler: every action advances by exactly one step per OnFrameMove, never by
// frame time. Actions are addressed by handles (from 1000, never reused). A new action is pending until the
// next step; a removed or finished one is marked and gone at the step after. Main thread only.
//
// A step (OnFrameMove): (1) the marked actions are dropped; (2) the pending ones join the running table
// (an action already running under the handle wins), in their order; (3) every running action not marked
// takes its step, in the running table's order (SlotMap's). Actions marked during the pass are not stepped
// later in it; actions created during it wait for the next step. An action that throws does not stop the
// pass: the rest still step, and the first exception reaches the caller once the pass is over (later ones
// are logged).

#include <functional>
#include <memory>
#include <vector>

#include "engine/transform.h"
#include "engine/vector2.h"
#include "engine/vector3.h"
#include "game/battle/frame_action_base.h"
#include "game/battle/slot_map.h"

namespace HotUpdateScripts::Scripts::NewFight::Manager {

class FrameActionManager {
 public:
  using Action = std::function<void()>;
  using ActionPtr = std::shared_ptr<TweenAction::FrameActionBase>;
  static constexpr int FirstHandle = 1000;
  // What the two curve-rotation operations return: below every handle, so never live.
  static constexpr int NoHandle = 999;

  static FrameActionManager& Instance();

  int CreateMoveTo(Engine::Transform* node, Engine::Vector3 startPos, Engine::Vector3 endPos, float time,
                   Action callback, Action updateCallback, bool canPause);
  int CreateMoveDir(Engine::Transform* node, Engine::Vector3 startPos, Engine::Vector3 endPos, float length,
                    Action callback, Action updateCallback, bool canPause);
  int CreateRotate(Engine::Transform* node, float startRotation, float endRotation, float time, Action callback,
                   bool canPause);
  // A time of 0 or less schedules nothing: endCallBack, then updateCallBack(0), run now and 0 is returned.
  int CreateTimer(float time, Action endCallBack, bool canPause, std::function<void(int)> updateCallBack,
                  int frameSpace);
  // count periods; -1 and 0 repeat for ever, other negative counts run one period.
  int CreateRepeatTimer(float time, Action callback, int count, bool canPause);
  int CreateBessel1(Engine::Transform* node, Engine::Vector3 startPos, Engine::Vector3 endPos, Engine::Vector3 c1,
                    float time, Action callback, std::function<void(Engine::Vector2)> updateCallBack, bool canPause);
  int CreateBessel2(Engine::Transform* node, Engine::Vector3 startPos, Engine::Vector3 endPos, Engine::Vector3 c1,
                    Engine::Vector3 c2, float time, Action callback,
                    std::function<void(Engine::Vector2)> updateCallBack, bool canPause);
  // Schedule nothing and return NoHandle.
  int CreateBesselRotate1(Engine::Transform* node, Engine::Vector3 startPos, Engine::Vector3 endPos, Engine::Vector3 c1,
                          float time, Action callback, bool canPause);
  int CreateBesselRotate2(Engine::Transform* node, Engine::Vector3 startPos, Engine::Vector3 endPos, Engine::Vector3 c1,
                          Engine::Vector3 c2, float time, Action callback, bool canPause);

  // Schedules an action made elsewhere (a class of game code) under its handle, as the Create operations do.
  void AddAction(ActionPtr action);

  void OnFrameMove();
  // A pending action is dropped at once; a running one not yet marked is marked; anything else is ignored.
  void RemoveActionByHandle(int handle);
  // Drops every pending action, marks every running one and turns the manager's pause off (the actions'
  // own pauses stay).
  void Clear();
  bool CheckHandle(int handle) const;
  void Pause();
  void Resume();
  // The engine's fixed physics step in seconds.
  static float GetOneFrameTime();
  int GetUnique() { return HandleIndex++; }

  // The pending or running action under the handle (marked ones included), or null.
  TweenAction::FrameActionBase* Find(int handle) const;
  // Running handles in stepping order, and the pending ones in theirs.
  std::vector<int> RunningHandles() const;
  std::vector<int> PendingHandles() const;
  bool IsPaused() const { return PauseState; }
  // Back to the state of a fresh process (handles from 1000 again); for tests.
  void ResetForTests();

 private:
  FrameActionManager() = default;
  int Add(ActionPtr action);
  bool Marked(int handle) const;

  int HandleIndex = FirstHandle;
  Kavra::Game::SlotMap<int, ActionPtr> DoActionDic;
  Kavra::Game::SlotMap<int, ActionPtr> AddActionDic;
  std::vector<int> DelList;
  bool PauseState = false;
};

}  // namespace HotUpdateScripts::Scripts::NewFight::Manager
