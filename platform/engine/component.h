#pragma once
// Component: a piece of behaviour or data attached to a scene object.
//
// Contents: life-cycle callbacks · enabled flag · routines · invokes by method name · messages ·
// cloning.
//
// Life cycle, in the order the engine calls it:
//   OnWake        once, when the component is on an object active in the hierarchy: inside AddComponent
//                 when the object is active, else when the object first becomes active; also on clone copies
//                 and scene objects once their scene is built.
//   OnEnabled     each time it becomes enabled on an active object (right after OnWake the first time).
//   OnStart       once, before its first physics step or per-frame call: in the first frame that begins after
//                 it was enabled (a component made during a frame starts in the next frame).
//   OnFixedStep   per physics step     } only the passes chosen with SetPasses (default: all three)
//   OnUpdate      per frame            }
//   OnLateUpdate  per frame, after     }
//   OnDisabled    each time it stops being enabled on an active object, and before destruction.
//   OnDestroyed   when destroyed, if it had woken.
//   OnApplicationQuit  when the application quits (objects active in the hierarchy).
// An exception escaping a callback is logged (Debug::LogCurrentException, context this component) and the
// engine goes on with the next call.

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/message.h"
#include "engine/message_delivery.h"
#include "engine/object.h"
#include "engine/routine.h"

namespace Engine {

class SceneObject;
class Transform;
class CloneMap;
struct ComponentAccess;

// Per-frame passes a component takes part in.
enum class FramePass : uint8_t { None = 0, FixedStep = 1, Update = 2, LateUpdate = 4, All = 7 };
constexpr FramePass operator|(FramePass a, FramePass b) {
  return static_cast<FramePass>(static_cast<uint8_t>(a) | static_cast<uint8_t>(b));
}
constexpr bool HasPass(FramePass set, FramePass pass) {
  return (static_cast<uint8_t>(set) & static_cast<uint8_t>(pass)) != 0;
}

class Component : public Object {
 public:
  ~Component() override;

  // The object this component is attached to.
  // @warning Not available inside the component's constructor; use OnWake.
  SceneObject& Owner() const { return *owner_; }
  Transform& GetTransform() const;
  // The owner's name.
  std::string_view Name() const override;
  std::string ToString() const override;  // "name (Type)"
  // The registered type name (ComponentRegistry), or the C++ class name when not registered.
  virtual std::string_view TypeName() const;

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  // Enabled on an object active in the hierarchy (OnEnabled has run, OnDisabled not since).
  bool IsActiveAndEnabled() const { return live_; }

  // --- Routines (engine/routine.h) ---------------------------------------------------------------------
  // Starts a routine and runs its first step at once. On an object not active in the hierarchy nothing
  // starts: an error is logged and a none handle returned. Deactivating the object or destroying the
  // component stops its routines; disabling the component does not.
  RoutineHandle StartRoutine(std::shared_ptr<Routine> routine);
  RoutineHandle StartRoutine(RoutineStep step) { return StartRoutine(MakeRoutine(std::move(step))); }
  void StopRoutine(RoutineHandle handle);
  // Stops every routine of this component driven by this enumerator.
  void StopRoutine(const Routine& enumerator);
  // Stops every routine of this component whose enumerator matches (for enumerators known by another
  // identity, such as a managed object behind a Routine).
  void StopRoutinesWhere(const std::function<bool(const Routine&)>& match);
  void StopAllRoutines();
  // Whether the routine is still running (false for none, finished and stopped ones).
  static bool IsRoutineRunning(RoutineHandle handle);

  // --- Invokes by method name (scaled game time) -------------------------------------------------------
  // Calls ReceiveMessage(method, {}) once `delaySeconds` have passed, before the per-frame pass of the
  // first frame after that (never in the frame it was asked in). Runs whether or not the component is
  // enabled; ends with the component.
  void Invoke(std::string method, float delaySeconds);
  // Then again every `intervalSeconds` (at most once per frame). An interval below 0.00001 is refused with
  // an error.
  void InvokeRepeating(std::string method, float delaySeconds, float intervalSeconds);
  void CancelInvoke();
  void CancelInvoke(std::string_view method);
  bool IsInvoking() const { return invokeCount_ > 0; }
  bool IsInvoking(std::string_view method) const;

  // --- Messages: forward to the owner (SceneObject::SendMessage …) -------------------------------------
  bool SendMessage(std::string_view method, MessageReceiver receiver = MessageReceiver::Required);
  bool SendMessage(std::string_view method, const std::any& arg, MessageReceiver receiver = MessageReceiver::Required);
  bool SendMessageUp(std::string_view method, MessageReceiver receiver = MessageReceiver::Required);
  bool SendMessageUp(std::string_view method, const std::any& arg,
                     MessageReceiver receiver = MessageReceiver::Required);
  bool SendMessageDown(std::string_view method, MessageReceiver receiver = MessageReceiver::Required);
  bool SendMessageDown(std::string_view method, const std::any& arg,
                       MessageReceiver receiver = MessageReceiver::Required);

  // The named-method hook: handle `method` with `args` and return true, or return false when this component
  // has no such method. Must not allocate on the hot path; compare the name and go.
  virtual bool ReceiveMessage(std::string_view method, MessageArgs args);
  // Whether this component's answer to `request` can go with other components' in one batch
  // (engine/message_delivery.h), and under which number, or whether it ignores the message; none (the default)
  // to receive it on its own. A component that names a batch handles the message there exactly as
  // ReceiveMessage would, with true as its result. Must not run the message's handler or change anything a
  // receiver can see. A class that overrides ReceiveMessage below one that overrides this overrides this too.
  virtual MessageBatchEntry BatchEntryFor(MessageRequest& request);

  // --- Cloning -----------------------------------------------------------------------------------------
  // A copy of this component's settings for a cloned object, or null when the type cannot be copied (the
  // clone then goes without it and an error is logged). Derive from Clonable<T> for a copy-constructed clone.
  virtual std::unique_ptr<Component> Clone() const { return nullptr; }
  // Called on each copy after the whole hierarchy was copied and before any copy wakes: point references
  // into the original hierarchy at their copies.
  virtual void RemapReferences(const CloneMap&) {}

 protected:
  Component() = default;
  // Copies settings only (enabled flag, passes); the copy is a new, unattached, unwoken component.
  Component(const Component& other);

  // Choose the per-frame passes (call in the constructor; may change later).
  void SetPasses(FramePass passes);
  FramePass Passes() const { return passes_; }

  virtual void OnWake() {}
  virtual void OnEnabled() {}
  virtual void OnStart() {}
  virtual void OnFixedStep() {}
  virtual void OnUpdate() {}
  virtual void OnLateUpdate() {}
  virtual void OnDisabled() {}
  virtual void OnDestroyed() {}
  virtual void OnApplicationQuit() {}

 private:
  friend class SceneObject;
  friend struct ComponentAccess;

  void DestroyNowImpl() override;
  // Runs whatever callbacks bring the component in line with its owner's state and its enabled flag.
  void Refresh();

  SceneObject* owner_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool live_ = false;  // OnEnabled ran, OnDisabled not since
  bool started_ = false;
  bool startQueued_ = false;
  FramePass passes_ = FramePass::All;
  int32_t passIndex_ = -1;  // slot in the frame loop's pass list
  uint32_t routineCount_ = 0;
  uint32_t invokeCount_ = 0;
  // The last answer to BatchEntryFor that may be remembered (message_delivery.cpp), next to what every
  // delivery reads first: for the message of that number, while PassChanges::count is `changes`.
  struct BatchMemo {
    uint16_t message = 0;  // none
    uint16_t batch = 0;    // the batch's number; none: the component ignores the message
    int32_t number = -1;
    int32_t changes = 0;
  } batchMemo_;
};

// Whether components of type T answer messages with a ReceiveMessage of their own (T's or a base's).
template <class T>
inline constexpr bool kAnswersMessages =
    !std::is_same_v<decltype(&T::ReceiveMessage), bool (Component::*)(std::string_view, MessageArgs)>;

// Gives T a Clone() made with T's copy constructor.
template <class T, class Base = Component>
class Clonable : public Base {
 public:
  using Base::Base;
  std::unique_ptr<Component> Clone() const override {
    return std::unique_ptr<Component>(new T(static_cast<const T&>(*this)));
  }
};

}  // namespace Engine
