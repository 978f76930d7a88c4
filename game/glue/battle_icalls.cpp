// HotUpdateScripts.Scripts.NewFight.Manager.FrameActionManager, ….TweenAction.FrameActionBase,
// Framework.Utility.Helper.Bezier, AStar and MyRandom: the managed face of the battle support.
//
// An action class of game code (derived from FrameActionBase) has a native part, a ManagedFrameAction,
// that its object owns through an opaque pointer (freed by its finalizer) and that holds the object weakly.
// While the manager schedules it, the manager's entry also holds the object strongly, so game code need
// not keep a reference; the strong hold goes with the entry. An action whose domain unloaded is dropped at
// the next step.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "engine/exception.h"
#include "engine/transform.h"
#include "game/battle/a_star.h"
#include "game/battle/bezier.h"
#include "game/battle/frame_action_manager.h"
#include "game/battle/my_random.h"
#include "game/glue/game_icalls.h"
#include "runtime/class.h"
#include "runtime/domain.h"
#include "runtime/gc_handle.h"
#include "runtime/icall.h"
#include "runtime/managed_delegate.h"
#include "runtime/method.h"
#include "runtime/wrapped_object.h"

namespace Kavra::Game {

namespace {

using Engine::Vector2;
using Engine::Vector3;
using HotUpdateScripts::Scripts::NewFight::Manager::FrameActionManager;
using HotUpdateScripts::Scripts::NewFight::TweenAction::FrameActionBase;
using Runtime::ObjectRef;

FrameActionManager& M() { return FrameActionManager::Instance(); }

// The cast gives null for an engine object that is not a Transform, and the Create functions hand
// that null on to the manager.
Engine::Transform* NodeOf(ObjectRef node) { return dynamic_cast<Engine::Transform*>(Runtime::EngineObjectOf(node)); }

// The managed callbacks of one Create call. The action they are given to lives only while their domain is
// loaded: after a hot reload the old game's actions are dropped at the next step instead of failing in it.
class Callbacks {
 public:
  // Wraps a managed delegate as a native function. The wrapper is shared by the returned function
  // and by the check kept in held_, so both look at the same handle. A null delegate gives an
  // empty function and adds no check.
  template <typename... A>
  std::function<void(A...)> Of(ObjectRef d) {
    if (d.IsNull()) return nullptr;
    auto call = std::make_shared<Runtime::ManagedDelegate<void(A...)>>(d);
    held_.push_back([call] { return call->Handle().IsHeld(); });
    return [call](A... args) { (*call)(args...); };
  }
  // Binds the action under `handle` (when one was scheduled) to the callbacks' domain; returns the handle.
  int32_t Bind(int32_t handle) {
    // Without callbacks there is no domain to depend on, and LiveWhile is left as the manager made
    // it.
    if (held_.empty()) return handle;
    // The handle may name no action, in which case the checks simply go away with this object.
    // Otherwise they move into the action, so Bind is meant to be called once, after the last Of.
    if (FrameActionBase* action = FrameActionManager::Instance().Find(handle))
      action->LiveWhile = [held = std::move(held_)] {
        // One callback whose handle is no longer held is enough to end the action, even if the
        // others could still run.
        for (const auto& alive : held)
          if (!alive()) return false;
        return true;
      };
    return handle;
  }

 private:
  // One check for each callback that was not null.
  std::vector<std::function<bool()>> held_;
};

// For callbacks given to a ManagedFrameAction. The temporary Callbacks and its checks are thrown
// away, because such an action is judged by its own IsLive.
template <typename... A>
std::function<void(A...)> Callback(ObjectRef d) {
  return Callbacks().Of<A...>(d);
}

// --- Actions of game code -----------------------------------------------------------------------------

class ManagedFrameAction final : public FrameActionBase {
 public:
  // Binds the native action to its managed object. The three methods are looked up once, on the
  // object's actual class and by name with no parameters, so an override in a derived game class
  // is found and each step saves the lookup.
  ManagedFrameAction(ObjectRef self, float time, Action callBack, bool canPause, int frameSpace)
      : FrameActionBase(time, std::move(callBack), canPause, frameSpace), self_(Runtime::GcHandle::Weak(self)) {
    Runtime::Class& klass = self_.Owner()->ClassOf(self);
    update_ = klass.FindMethod("Update", 0);
    endUpdate_ = klass.FindMethod("EndUpdate", 0);
    finish_ = klass.FindMethod("Finish", 0);
  }
  // The native virtual calls end up in the managed methods here, which is how game code supplies
  // the behaviour of an action.
  void Update() override { Call(update_); }
  void EndUpdate() override { Call(endUpdate_); }
  void Finish() override { Call(finish_); }
  // The action counts as live as long as its weak handle still leads to an object.
  bool IsLive() const override { return !self_.Target().IsNull(); }
  ObjectRef Self() const { return self_.Target(); }

 private:
  void Call(const Runtime::Method* method) {
    // The target is read once into a local, so the object that passes the null test is the one the
    // method is invoked on.
    ObjectRef self = self_.Target();
    if (self.IsNull()) throw Engine::Exception::NullReference("The action's game code is gone.");
    method->Invoke(self, {});
  }
  // Weak because the managed object owns this native part: a strong handle would keep the object
  // reachable, its finalizer would not run, and neither side would be freed.
  Runtime::GcHandle self_;
  const Runtime::Method* update_;
  const Runtime::Method* endUpdate_;
  const Runtime::Method* finish_;
};

using ManagedPart = std::shared_ptr<ManagedFrameAction>;

// Turns the opaque number from managed code back into the action. It is the address of a
// shared_ptr on the heap, hence the double dereference. Zero raises an exception; any other value
// must come from CreateManaged and not have been released yet.
ManagedFrameAction& Part(int64_t part) {
  if (part == 0) throw Engine::Exception::NullReference("The action has no native part.");
  return **reinterpret_cast<ManagedPart*>(part);
}

// The shared_ptr itself is put on the heap so that the managed object can hold one share as a
// plain integer. AddAction takes a second share, which lets the manager and the object let go in
// either order.
int64_t CreateManaged(ObjectRef self, float time, ObjectRef callBack, bool canPause, int32_t frameSpace) {
  auto part = std::make_shared<ManagedFrameAction>(self, time, Callback<>(callBack), canPause, frameSpace);
  return reinterpret_cast<int64_t>(new ManagedPart(std::move(part)));
}
// Gives up the managed object's share; the action itself goes when the last share does. Zero is
// allowed, as deleting a null pointer does nothing.
void ReleaseManaged(int64_t part) { delete reinterpret_cast<ManagedPart*>(part); }
int32_t HandleOf(int64_t part) { return Part(part).Handle; }

// Fields by number, in the order the facade declares them.
enum Field : int32_t { CanPause, FrameNum, CurFrameNum, PauseState, RepeatNum, FrameSpace };
// One entry point serves all fields, with flags returned as 0 or 1. The numbers are a contract
// with the facade: reordering the enum on one side would silently read the wrong field.
int32_t GetField(int64_t part, int32_t field) {
  ManagedFrameAction& a = Part(part);
  switch (field) {
    case CanPause: return a.CanPause;
    case FrameNum: return a.FrameNum;
    case CurFrameNum: return a.CurFrameNum;
    case PauseState: return a.PauseState;
    case RepeatNum: return a.RepeatNum;
    case FrameSpace: return a.FrameSpace;
  }
  throw Engine::Exception::Argument("No such field.");
}
// The counterpart of GetField: any value other than zero sets a flag, and an unknown number throws
// without changing the action.
void SetField(int64_t part, int32_t field, int32_t value) {
  ManagedFrameAction& a = Part(part);
  switch (field) {
    case CanPause: a.CanPause = value != 0; return;
    case FrameNum: a.FrameNum = value; return;
    case CurFrameNum: a.CurFrameNum = value; return;
    case PauseState: a.PauseState = value != 0; return;
    case RepeatNum: a.RepeatNum = value; return;
    case FrameSpace: a.FrameSpace = value; return;
  }
  throw Engine::Exception::Argument("No such field.");
}
// A null delegate clears the callback, since Callback then returns an empty function.
void SetCallBack(int64_t part, ObjectRef callBack) { Part(part).CallBack = Callback<>(callBack); }
// The qualified names in these four functions skip virtual dispatch and run the base version
// directly. Virtual calls made inside it still reach the managed methods through
// ManagedFrameAction.
void ActionOnFrameMove(int64_t part, bool isPause) { Part(part).FrameActionBase::OnFrameMove(isPause); }
void ActionExecute(int64_t part) { Part(part).FrameActionBase::Execute(); }
void ActionPause(int64_t part) { Part(part).FrameActionBase::Pause(); }
void ActionResume(int64_t part) { Part(part).FrameActionBase::Resume(); }

void AddAction(int64_t part) {
  // Takes a share of the action, so it stays valid while the manager holds its entry. The throw
  // inside the conditional rejects zero before the address is used.
  ManagedPart keep = *reinterpret_cast<ManagedPart*>(part == 0 ? throw Engine::Exception::NullReference() : part);
  // The strong handle keeps the managed object from being collected while it is scheduled, even if
  // game code has dropped its last reference.
  auto hold = std::make_shared<Runtime::GcHandle>(Runtime::GcHandle::Strong(keep->Self()));
  FrameActionBase* raw = keep.get();
  // The manager gets a separate shared_ptr whose deleter frees no action itself; it just carries
  // keep and hold. When the manager's last copy goes, the deleter runs and ends both.
  M().AddAction(std::shared_ptr<FrameActionBase>(raw, [keep, hold](FrameActionBase*) mutable {
    // The strong hold goes first, while keep still guarantees the action. From then on the managed
    // object can be collected again, and its own share lasts until ReleaseManaged.
    hold.reset();
    keep.reset();
  }));
}

// --- The manager ----------------------------------------------------------------------------------------

int32_t CreateMoveTo(ObjectRef node, Vector3 startPos, Vector3 endPos, float time, ObjectRef callback,
                     ObjectRef updateCallback, bool canPause) {
  // The pattern of all the Create functions below: the Of calls run while the arguments are
  // evaluated, so every check is in held_ before Bind starts. The order in which the compiler
  // evaluates them makes no difference.
  Callbacks c;
  return c.Bind(
      M().CreateMoveTo(NodeOf(node), startPos, endPos, time, c.Of<>(callback), c.Of<>(updateCallback), canPause));
}
// Takes a length where CreateMoveTo takes a time; the callbacks are handled alike.
int32_t CreateMoveDir(ObjectRef node, Vector3 startPos, Vector3 endPos, float length, ObjectRef callback,
                      ObjectRef updateCallback, bool canPause) {
  Callbacks c;
  return c.Bind(
      M().CreateMoveDir(NodeOf(node), startPos, endPos, length, c.Of<>(callback), c.Of<>(updateCallback), canPause));
}
int32_t CreateRotate(ObjectRef node, float startRotation, float endRotation, float time, ObjectRef callback,
                     bool canPause) {
  Callbacks c;
  return c.Bind(M().CreateRotate(NodeOf(node), startRotation, endRotation, time, c.Of<>(callback), canPause));
}
// The pause flag stands between the two callbacks here, unlike in the move functions, and the
// update callback receives an int.
int32_t CreateTimer(float time, ObjectRef endCallBack, bool canPause, ObjectRef updateCallBack, int32_t frameSpace) {
  Callbacks c;
  return c.Bind(M().CreateTimer(time, c.Of<>(endCallBack), canPause, c.Of<int>(updateCallBack), frameSpace));
}
int32_t CreateRepeatTimer(float time, ObjectRef callback, int32_t count, bool canPause) {
  Callbacks c;
  return c.Bind(M().CreateRepeatTimer(time, c.Of<>(callback), count, canPause));
}
// Positions are Vector3, but the update callback receives a Vector2; its managed delegate type has
// to match that.
int32_t CreateBessel1(ObjectRef node, Vector3 startPos, Vector3 endPos, Vector3 c1, float time, ObjectRef callback,
                      ObjectRef updateCallBack, bool canPause) {
  Callbacks c;
  return c.Bind(M().CreateBessel1(NodeOf(node), startPos, endPos, c1, time, c.Of<>(callback),
                                  c.Of<Vector2>(updateCallBack), canPause));
}
int32_t CreateBessel2(ObjectRef node, Vector3 startPos, Vector3 endPos, Vector3 c1, Vector3 c2, float time,
                      ObjectRef callback, ObjectRef updateCallBack, bool canPause) {
  Callbacks c;
  return c.Bind(M().CreateBessel2(NodeOf(node), startPos, endPos, c1, c2, time, c.Of<>(callback),
                                  c.Of<Vector2>(updateCallBack), canPause));
}
// The functions from here to PendingHandles pass straight to the one manager instance, so all
// managed callers share the same actions, handles and pause state.
void OnFrameMove() { M().OnFrameMove(); }
void RemoveActionByHandle(int32_t handle) { M().RemoveActionByHandle(handle); }
void Clear() { M().Clear(); }
bool CheckHandle(int32_t handle) { return M().CheckHandle(handle); }
void Pause() { M().Pause(); }
void Resume() { M().Resume(); }
float GetOneFrameTime() { return FrameActionManager::GetOneFrameTime(); }
int32_t GetUnique() { return M().GetUnique(); }
bool GetPauseState() { return M().IsPaused(); }
// Both handle lists are returned by value, so managed code gets a list of its own that later steps
// do not change.
std::vector<int32_t> RunningHandles() { return M().RunningHandles(); }
std::vector<int32_t> PendingHandles() { return M().PendingHandles(); }

// --- Curves -------------------------------------------------------------------------------------------

using Framework::Utility::Helper::Bezier;
// The number in these names counts the control points. Separate names are needed because an
// overloaded function could not be passed to Icall without a cast.
Vector3 GetPoint3(Vector3 p0, Vector3 p1, Vector3 p2, float t) { return Bezier::GetPoint(p0, p1, p2, t); }
Vector3 GetPoint4(Vector3 p0, Vector3 p1, Vector3 p2, Vector3 p3, float t) {
  return Bezier::GetPoint(p0, p1, p2, p3, t);
}
Vector3 GetFirstDerivative3(Vector3 p0, Vector3 p1, Vector3 p2, float t) {
  return Bezier::GetFirstDerivative(p0, p1, p2, t);
}
Vector3 GetFirstDerivative4(Vector3 p0, Vector3 p1, Vector3 p2, Vector3 p3, float t) {
  return Bezier::GetFirstDerivative(p0, p1, p2, p3, t);
}
float CalculateCalculusValue(float t, Vector2 a, Vector2 b, Vector2 c) {
  return Bezier::CalculateCalculusValue(t, a, b, c);
}
float GetCurveLenght(Vector2 a, Vector2 b, Vector2 c) { return Bezier::GetCurveLenght(a, b, c); }

// --- Path search --------------------------------------------------------------------------------------

// The chain from the destination to the start as [x, y, fn, gn, hn] per node; the facade builds the nodes.
std::vector<double> Execute(std::vector<int32_t> cells, int32_t rows, int32_t columns, bool hasMap, int32_t srcX,
                            int32_t srcY, int32_t distX, int32_t distY, int32_t unreachableVal, bool allowDiagonal) {
  AStar::Grid grid;
  if (hasMap) {
    // Negative sizes are refused first, since -2 by -3 would otherwise match six cells. The
    // product is taken in 64 bits: 65536 by 65536 wraps to 0 in 32 bits and would match an empty
    // map.
    if (rows < 0 || columns < 0 || static_cast<int64_t>(rows) * columns != static_cast<int64_t>(cells.size()))
      throw Engine::Exception::Argument("The map's cells do not match its size.");
    grid.rows = rows;
    grid.columns = columns;
    grid.cells = std::move(cells);
  }
  // Without a map the search gets a null grid, and rows, columns and cells are ignored.
  auto node =
      AStar::Instance().Execute(hasMap ? &grid : nullptr, srcX, srcY, distX, distY, unreachableVal, allowDiagonal);
  std::vector<double> chain;
  // The raw pointer walks the parents while node keeps the chain alive. Each node adds five
  // numbers, so a path of three nodes gives 15, and a null result gives an empty list.
  for (const AStar::ANode* n = node.get(); n; n = n->parent.get())
    chain.insert(chain.end(), {double(n->point.x), double(n->point.y), n->fn, n->gn, n->hn});
  return chain;
}
double Distance(int32_t ax, int32_t ay, int32_t bx, int32_t by) { return AStar::Distance({ax, ay}, {bx, by}); }

// --- Seeded random ------------------------------------------------------------------------------------

// Randoms by id; the facade's finalizer releases its one, possibly from the finalizer thread.
std::mutex g_randomsMutex;
// Shared pointers, so a call that already fetched its random can finish even if the finalizer
// thread erases the entry meanwhile.
std::unordered_map<int64_t, std::shared_ptr<MyRandom>> g_randoms;
// Guarded by the same mutex. Ids start at 1 and count up, so a released id is not given out again.
int64_t g_nextRandom = 1;

// The lock covers the lookup and the copying of the pointer, not the use of the random afterwards.
// Calls on the same random from several threads therefore need their own ordering. An unknown or
// released id throws.
std::shared_ptr<MyRandom> RandomOf(int64_t id) {
  std::lock_guard lock(g_randomsMutex);
  auto it = g_randoms.find(id);
  if (it == g_randoms.end()) throw Engine::Exception::NullReference("The random was released.");
  return it->second;
}
// The random is built before the lock is taken, which keeps the locked part short. Storing it and
// advancing the counter happen under one lock, so two threads cannot get the same id.
int64_t NewRandom(int64_t seed, int32_t min, int32_t max) {
  auto random = std::make_shared<MyRandom>(seed, min, max);
  std::lock_guard lock(g_randomsMutex);
  g_randoms.emplace(g_nextRandom, std::move(random));
  return g_nextRandom++;
}
void ReleaseRandom(int64_t id) {
  std::lock_guard lock(g_randomsMutex);
  // Erasing an id that is not in the map does nothing, so a repeated release is harmless.
  g_randoms.erase(id);
}
// This and the accessors below look the random up anew on each call, so each of them throws once
// the id has been released.
int64_t NextInt(int64_t id) { return RandomOf(id)->nextInt(); }
void ChangeGetSum(int64_t id) { RandomOf(id)->changeGetSum(); }
int64_t GetRoundArgs(int64_t id) { return RandomOf(id)->getRoundArgs(); }
int64_t GetRoundInt(int64_t id) { return RandomOf(id)->roundInt; }
void SetRoundInt(int64_t id, int64_t value) { RandomOf(id)->roundInt = value; }
int64_t GetGetSum(int64_t id) { return RandomOf(id)->getSum; }
// Returns a copy of the pool, so changes made by managed code do not reach the random.
std::vector<int32_t> GetPool(int64_t id) { return RandomOf(id)->pool; }

}  // namespace

// Connects the managed declarations to the functions above, class by class. The strings must match
// the managed names exactly, and each function's signature has to fit its declaration, so a change
// on one side needs the same change on the other.
void RegisterBattleIcalls(Runtime::IcallRegistry& registry) {
  using Runtime::Icall;
  registry.Add("HotUpdateScripts.Scripts.NewFight.Manager.FrameActionManager",
               {
                   Icall<&CreateMoveTo>("CreateMoveToNative"),
                   Icall<&CreateMoveDir>("CreateMoveDirNative"),
                   Icall<&CreateRotate>("CreateRotateNative"),
                   Icall<&CreateTimer>("CreateTimerNative"),
                   Icall<&CreateRepeatTimer>("CreateRepeatTimerNative"),
                   Icall<&CreateBessel1>("CreateBessel1Native"),
                   Icall<&CreateBessel2>("CreateBessel2Native"),
                   Icall<&OnFrameMove>("OnFrameMoveNative"),
                   Icall<&RemoveActionByHandle>("RemoveActionByHandleNative"),
                   Icall<&Clear>("ClearNative"),
                   Icall<&CheckHandle>("CheckHandleNative"),
                   Icall<&Pause>("PauseNative"),
                   Icall<&Resume>("ResumeNative"),
                   Icall<&GetOneFrameTime>("GetOneFrameTime"),
                   Icall<&GetUnique>("GetUniqueNative"),
                   Icall<&GetPauseState>("GetPauseState"),
                   Icall<&RunningHandles>("RunningHandles"),
                   Icall<&PendingHandles>("PendingHandles"),
                   Icall<&AddAction>("AddActionNative"),
               });
  // Names such as PauseNative and OnFrameMoveNative also appear under the manager; the class name
  // given to Add keeps the two sets apart.
  registry.Add("HotUpdateScripts.Scripts.NewFight.TweenAction.FrameActionBase",
               {
                   Icall<&CreateManaged>("CreateNative"),
                   Icall<&ReleaseManaged>("ReleaseNative"),
                   Icall<&HandleOf>("HandleOf"),
                   Icall<&GetField>("GetField"),
                   Icall<&SetField>("SetField"),
                   Icall<&SetCallBack>("SetCallBack"),
                   Icall<&ActionOnFrameMove>("OnFrameMoveNative"),
                   Icall<&ActionExecute>("ExecuteNative"),
                   Icall<&ActionPause>("PauseNative"),
                   Icall<&ActionResume>("ResumeNative"),
               });
  // GetPoint and GetFirstDerivative each have two overloads, so their names carry the parameter
  // list to tell three control points from four. The other two are found by name alone.
  registry.Add(
      "Framework.Utility.Helper.Bezier",
      {
          Icall<&GetPoint3>("GetPoint(Engine.Vector3,Engine.Vector3,Engine.Vector3,single)"),
          Icall<&GetPoint4>("GetPoint(Engine.Vector3,Engine.Vector3,Engine.Vector3,Engine.Vector3,single)"),
          Icall<&GetFirstDerivative3>("GetFirstDerivative(Engine.Vector3,Engine.Vector3,Engine.Vector3,single)"),
          Icall<&GetFirstDerivative4>(
              "GetFirstDerivative(Engine.Vector3,Engine.Vector3,Engine.Vector3,Engine.Vector3,single)"),
          Icall<&CalculateCalculusValue>("CalculateCalculusValue"),
          Icall<&GetCurveLenght>("GetCurveLenght"),
      });
  registry.Add("AStar", {
                            Icall<&Execute>("ExecuteNative"),
                            Icall<&Distance>("Distance"),
                        });
  // NewNative hands out the id that the other entries take as their first argument, and
  // ReleaseNative ends its use.
  registry.Add("MyRandom", {
                               Icall<&NewRandom>("NewNative"),
                               Icall<&ReleaseRandom>("ReleaseNative"),
                               Icall<&NextInt>("NextIntNative"),
                               Icall<&ChangeGetSum>("ChangeGetSumNative"),
                               Icall<&GetRoundArgs>("GetRoundArgsNative"),
                               Icall<&GetRoundInt>("GetRoundInt"),
                               Icall<&SetRoundInt>("SetRoundInt"),
                               Icall<&GetGetSum>("GetGetSum"),
                               Icall<&GetPool>("GetPool"),
                           });
}

}  // namespace Kavra::Game
