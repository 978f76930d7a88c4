#pragma once
// Turns the engine's animation events, which call methods of the object by name, into stored actions.

#include <array>
#include <functional>
#include <string_view>

#include "engine/component.h"

namespace Framework::Skeleton {

class AnimEventListener final : public Engine::Component {
 public:
  static constexpr std::string_view TypeName_ = "AnimEventListener";
  static void Register();

  using Action = std::function<void()>;
  // The six events, in the order of their setters; the value is the slot of each action.
  enum Event : int { OnEnter = 0, OnExist, OnDispatchShow, Begin, End, Loop, Count };
  // The method name an animation event calls for the slot.
  static std::string_view MethodName(Event event);

  void SetOnEnterEvnentFunc(Action action) { actions_[OnEnter] = std::move(action); }
  void SetOnExistEvnentFunc(Action action) { actions_[OnExist] = std::move(action); }
  void SetOnDispatchShowFunc(Action action) { actions_[OnDispatchShow] = std::move(action); }
  void SetBeginFunc(Action action) { actions_[Begin] = std::move(action); }
  void SetEndFunc(Action action) { actions_[End] = std::move(action); }
  void SetLoopFunc(Action action) { actions_[Loop] = std::move(action); }
  void Set(Event event, Action action) { actions_.at(event) = std::move(action); }

  // "AniOnEnterEvent", "AniOnExistEvent", "OnDispatchShow", "Begin", "End", "Loop": the stored action.
  bool ReceiveMessage(std::string_view method, Engine::MessageArgs args) override;

 private:
  std::array<Action, Count> actions_;
};

}  // namespace Framework::Skeleton
