/*
 * Steps all scheduled battle actions together, once per OnFrameMove call. A new action waits in
 * AddActionDic, and the next OnFrameMove moves it to DoActionDic and gives it its first step in
 * that same call. Removing a running action only notes its handle in DelList, and the entry leaves
 * the table at the start of the next OnFrameMove. This delay lets callbacks create and remove
 * actions freely while the running table is being walked. Handles tie the three containers
 * together, and the queries must consult them all to tell whether an action still counts.
 */
#include "game/battle/frame_action_manager.h"

#include <algorithm>
#include <exception>

#include "engine/game_time.h"
#include "engine/log.h"
#include "game/battle/frame_actions.h"

namespace HotUpdateScripts::Scripts::NewFight::Manager {

using namespace TweenAction;

FrameActionManager& FrameActionManager::Instance() {
  static FrameActionManager instance;
  return instance;
}

float FrameActionManager::GetOneFrameTime() { return Engine::Time::FixedDeltaTime(); }

int FrameActionManager::Add(ActionPtr action) {
  // Read before the move below empties the pointer.
  const int handle = action->Handle;
  AddActionDic.Set(handle, std::move(action));
  return handle;
}

// Takes an action built elsewhere; its handle was drawn at construction, so the caller reads it
// from the action itself.
void FrameActionManager::AddAction(ActionPtr action) {
  if (action) Add(std::move(action));
}

int FrameActionManager::CreateMoveTo(Engine::Transform* node, Engine::Vector3 startPos, Engine::Vector3 endPos,
                                     float time, Action callback, Action updateCallback, bool canPause) {
  return Add(std::make_shared<FrameMove>(node, startPos, endPos, time, std::move(callback), std::move(updateCallback),
                                         canPause));
}

int FrameActionManager::CreateMoveDir(Engine::Transform* node, Engine::Vector3 startPos, Engine::Vector3 endPos,
                                      float length, Action callback, Action updateCallback, bool canPause) {
  return Add(std::make_shared<FrameMoveDir>(node, startPos, endPos, length, std::move(callback),
                                            std::move(updateCallback), canPause));
}

int FrameActionManager::CreateRotate(Engine::Transform* node, float startRotation, float endRotation, float time,
                                     Action callback, bool canPause) {
  return Add(std::make_shared<FrameRotate>(node, startRotation, endRotation, time, std::move(callback), canPause));
}

int FrameActionManager::CreateTimer(float time, Action endCallBack, bool canPause,
                                    std::function<void(int)> updateCallBack, int frameSpace) {
  // A timer with no duration ends here: the end callback runs first, then the update callback with
  // 0, both before this function returns. Nothing is scheduled, so the returned 0 belongs to no
  // action made by this call.
  if (time <= 0) {
    if (endCallBack) endCallBack();
    if (updateCallBack) updateCallBack(0);
    return 0;
  }
  return Add(
      std::make_shared<FrameTimer>(time, std::move(endCallBack), canPause, std::move(updateCallBack), frameSpace));
}

int FrameActionManager::CreateRepeatTimer(float time, Action callback, int count, bool canPause) {
  return Add(std::make_shared<FrameRepeatTimer>(time, std::move(callback), count, canPause));
}

int FrameActionManager::CreateBessel1(Engine::Transform* node, Engine::Vector3 startPos, Engine::Vector3 endPos,
                                      Engine::Vector3 c1, float time, Action callback,
                                      std::function<void(Engine::Vector2)> updateCallBack, bool canPause) {
  return Add(std::make_shared<FrameBessel>(node, startPos, endPos, c1, time, std::move(callback),
                                           std::move(updateCallBack), canPause));
}

int FrameActionManager::CreateBessel2(Engine::Transform* node, Engine::Vector3 startPos, Engine::Vector3 endPos,
                                      Engine::Vector3 c1, Engine::Vector3 c2, float time, Action callback,
                                      std::function<void(Engine::Vector2)> updateCallBack, bool canPause) {
  return Add(std::make_shared<FrameBessel>(node, startPos, endPos, c1, c2, time, std::move(callback),
                                           std::move(updateCallBack), canPause));
}

int FrameActionManager::CreateBesselRotate1(Engine::Transform*, Engine::Vector3, Engine::Vector3, Engine::Vector3,
                                            float, Action, bool) {
  return NoHandle;
}

int FrameActionManager::CreateBesselRotate2(Engine::Transform*, Engine::Vector3, Engine::Vector3, Engine::Vector3,
                                            Engine::Vector3, float, Action, bool) {
  return NoHandle;
}

bool FrameActionManager::Marked(int handle) const {
  return std::find(DelList.begin(), DelList.end(), handle) != DelList.end();
}

void FrameActionManager::OnFrameMove() {
  // Removals go before the merge. If a marked handle was added again, its old entry must be gone
  // first, or the new action would be skipped as already present and then lost when the pending
  // table is cleared.
  for (int handle : DelList) DoActionDic.Remove(handle);
  DelList.clear();
  AddActionDic.ForEach([&](int handle, const ActionPtr& action) {
    // An action already running under the handle stays; the pending one is dropped by the Clear
    // below.
    if (!DoActionDic.Contains(handle)) DoActionDic.Set(handle, action);
  });
  AddActionDic.Clear();

  // Taken per entry before its step: a step may mark, create or pause, but never edits the running table.
  std::exception_ptr first;
  // Fixed for the whole pass. A Pause call made during a step still stops later entries that have
  // CanPause, through their own pause flag, while a Resume made during a paused pass takes full
  // effect only on the next one.
  const bool paused = PauseState;
  DoActionDic.ForEach([&](int handle, ActionPtr& entry) {
    // Covers handles removed by an action earlier in this same pass, which must not step again.
    if (Marked(handle)) return;
    ActionPtr action = entry;  // keeps it alive through its own step
    // An action that is no longer live is marked without running Finish or its callback.
    if (!action || !action->IsLive()) {
      DelList.push_back(handle);
      return;
    }
    try {
      action->OnFrameMove(paused);
    } catch (...) {
      // One failing action does not keep the others from stepping. The first exception is kept for
      // the caller and later ones are only logged. The failing action is not removed, so unless
      // something else marks it, it steps again next time.
      if (!first)
        first = std::current_exception();
      else
        Engine::Debug::LogCurrentException();
    }
  });
  if (first) std::rethrow_exception(first);
}

// A pending action is dropped at once, a running one only marked, and an unknown handle is
// ignored. If the handle is in both tables, only the pending entry goes. The Marked test keeps
// DelList free of duplicates.
void FrameActionManager::RemoveActionByHandle(int handle) {
  if (AddActionDic.Remove(handle)) return;
  if (DoActionDic.Contains(handle) && !Marked(handle)) DelList.push_back(handle);
}

// Running actions are marked instead of erased because a callback may call this during the walk.
// DelList is emptied first so that each running handle ends up in it once.
void FrameActionManager::Clear() {
  AddActionDic.Clear();
  DelList.clear();
  DoActionDic.ForEach([&](int handle, const ActionPtr&) { DelList.push_back(handle); });
  PauseState = false;
}

bool FrameActionManager::CheckHandle(int handle) const {
  // Pending is checked before the mark, so a handle that was removed and then added again counts
  // as alive.
  if (const ActionPtr* pending = AddActionDic.Find(handle); pending && *pending) return true;
  if (Marked(handle)) return false;
  return DoActionDic.Contains(handle);
}

// Sets both the shared flag and each action's own pause. The shared flag also holds back actions
// added later, provided they have CanPause.
void FrameActionManager::Pause() {
  PauseState = true;
  DoActionDic.ForEach([](int, const ActionPtr& a) { a->Pause(); });
  AddActionDic.ForEach([](int, const ActionPtr& a) { a->Pause(); });
}

// Also clears a pause that was set on a single action by itself, since both use the same
// PauseState of the action.
void FrameActionManager::Resume() {
  PauseState = false;
  DoActionDic.ForEach([](int, const ActionPtr& a) { a->Resume(); });
  AddActionDic.ForEach([](int, const ActionPtr& a) { a->Resume(); });
}

// The table keeps ownership, so the pointer should not be held across OnFrameMove, which may drop
// the action. A running action already marked for removal is still returned, unlike in
// CheckHandle.
FrameActionBase* FrameActionManager::Find(int handle) const {
  if (const ActionPtr* pending = AddActionDic.Find(handle)) return pending->get();
  if (const ActionPtr* running = DoActionDic.Find(handle)) return running->get();
  return nullptr;
}

// Includes handles marked for removal, which stay in the table until the next OnFrameMove.
std::vector<int> FrameActionManager::RunningHandles() const {
  std::vector<int> out;
  DoActionDic.ForEach([&](int handle, const ActionPtr&) { out.push_back(handle); });
  return out;
}

std::vector<int> FrameActionManager::PendingHandles() const {
  std::vector<int> out;
  AddActionDic.ForEach([&](int handle, const ActionPtr&) { out.push_back(handle); });
  return out;
}

// Handles start over, so the tables must be emptied too, or old entries could clash with new ones.
// Unlike Clear, this empties the running table directly and must not be called from within a step.
void FrameActionManager::ResetForTests() {
  HandleIndex = FirstHandle;
  DoActionDic.Clear();
  AddActionDic.Clear();
  DelList.clear();
  PauseState = false;
}

}  // namespace HotUpdateScripts::Scripts::NewFight::Manager
