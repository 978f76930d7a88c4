#pragma once
// The engine messages a component adaptor forwards by name to the managed object it hosts.
//
//   EngineMessage        one per message, in the order the adaptors keep their method caches
//   EngineMessageInfo    the managed method's name and parameter count
//   EngineMessageArg     how each argument is passed (bool, int, float, float[], an object)
//   FindEngineMessage    name → message, without allocating
//
// "OnEnable", "OnDisable" and "OnDestroy" reach the adaptors as the engine's enable, disable and destroy
// callbacks; every other message arrives through Component::ReceiveMessage under its name.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace Kavra::Core {

// clang-format off
enum class EngineMessage : uint8_t {
  OnEnable, OnDisable, OnDestroy,
  OnTriggerEnter, OnTriggerStay, OnTriggerExit,
  OnCollisionEnter, OnCollisionStay, OnCollisionExit,
  OnValidate, OnAnimatorMove, OnApplicationFocus, OnApplicationPause,
  OnApplicationQuit, OnBecameInvisible, OnBecameVisible, OnDrawGizmos,
  OnJointBreak,
  OnMouseDown, OnMouseDrag, OnMouseEnter, OnMouseExit, OnMouseOver, OnMouseUp,
  OnParticleCollision,
  OnParticleTrigger, OnPostRender, OnPreCull, OnPreRender,
  OnRenderImage,
  OnRenderObject, OnServerInitialized,
  OnAnimatorIK, OnAudioFilterRead,
  OnCanvasGroupChanged, OnCanvasHierarchyChanged,
  OnCollisionEnter2D, OnCollisionExit2D, OnCollisionStay2D,
  OnConnectedToServer, OnControllerColliderHit,
  OnDrawGizmosSelected, OnGUI,
  OnJointBreak2D,
  OnParticleSystemStopped, OnTransformChildrenChanged, OnTransformParentChanged,
  OnTriggerEnter2D, OnTriggerExit2D, OnTriggerStay2D,
  OnWillRenderObject, OnBeforeTransformParentChanged, OnDidApplyAnimationProperties, OnMouseUpAsButton,
  OnParticleUpdateJobScheduled, OnRectTransformDimensionsChange,
  Count
};
// clang-format on

inline constexpr std::size_t kEngineMessageCount = static_cast<std::size_t>(EngineMessage::Count);
static_assert(kEngineMessageCount == 56);

// How one argument of a message crosses into managed code. Object arguments accept a Runtime::ObjectRef
// (the managed record as it is), an Engine::SceneObject* or Engine::Component* (their managed wrapper) or
// nothing (null); float[] accepts a managed float[] (a Runtime::ObjectRef; the engine has no audio to fill one).
enum class EngineMessageArg : uint8_t { None, Bool, Int, Float, FloatArray, Object };

struct EngineMessageInfo {
  std::string_view name;
  uint8_t paramCount;
  std::array<EngineMessageArg, 2> args;
};

const std::array<EngineMessageInfo, kEngineMessageCount>& EngineMessages();
inline const EngineMessageInfo& InfoOf(EngineMessage message) {
  return EngineMessages()[static_cast<std::size_t>(message)];
}
// None for a name that is not one of the messages.
std::optional<EngineMessage> FindEngineMessage(std::string_view name);

}  // namespace Kavra::Core
