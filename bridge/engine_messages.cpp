/*
 * Holds the fixed table of engine messages and finds an entry by name without allocating.
 * EngineMessages gives the table, whose row numbers are the EngineMessage values.
 * FindEngineMessage builds a hash index of row numbers on first use, then probes it and compares
 * the name in the row to confirm a hit.
 */
#include "bridge/engine_messages.h"

namespace Kavra::Core {

namespace {
using A = EngineMessageArg;
// Unused argument places are filled with A::None, so both positions of args can be read whatever
// paramCount says.
constexpr EngineMessageInfo None(std::string_view name) { return {name, 0, {A::None, A::None}}; }
constexpr EngineMessageInfo One(std::string_view name, A arg) { return {name, 1, {arg, A::None}}; }
constexpr EngineMessageInfo Two(std::string_view name, A first, A second) { return {name, 2, {first, second}}; }
}  // namespace

const std::array<EngineMessageInfo, kEngineMessageCount>& EngineMessages() {
  // Row order must match the enum, since a row's index is cast to EngineMessage. A surplus row
  // does not compile, but a forgotten one does and leaves a nameless last row, which Hash cannot
  // read.
  static constexpr std::array<EngineMessageInfo, kEngineMessageCount> table{{
      None("OnEnable"),
      None("OnDisable"),
      None("OnDestroy"),
      One("OnTriggerEnter", A::Object),
      One("OnTriggerStay", A::Object),
      One("OnTriggerExit", A::Object),
      One("OnCollisionEnter", A::Object),
      One("OnCollisionStay", A::Object),
      One("OnCollisionExit", A::Object),
      None("OnValidate"),
      None("OnAnimatorMove"),
      One("OnApplicationFocus", A::Bool),
      One("OnApplicationPause", A::Bool),
      None("OnApplicationQuit"),
      None("OnBecameInvisible"),
      None("OnBecameVisible"),
      None("OnDrawGizmos"),
      One("OnJointBreak", A::Float),
      None("OnMouseDown"),
      None("OnMouseDrag"),
      None("OnMouseEnter"),
      None("OnMouseExit"),
      None("OnMouseOver"),
      None("OnMouseUp"),
      One("OnParticleCollision", A::Object),
      None("OnParticleTrigger"),
      None("OnPostRender"),
      None("OnPreCull"),
      None("OnPreRender"),
      Two("OnRenderImage", A::Object, A::Object),
      None("OnRenderObject"),
      None("OnServerInitialized"),
      One("OnAnimatorIK", A::Int),
      Two("OnAudioFilterRead", A::FloatArray, A::Int),
      None("OnCanvasGroupChanged"),
      None("OnCanvasHierarchyChanged"),
      One("OnCollisionEnter2D", A::Object),
      One("OnCollisionExit2D", A::Object),
      One("OnCollisionStay2D", A::Object),
      None("OnConnectedToServer"),
      One("OnControllerColliderHit", A::Object),
      None("OnDrawGizmosSelected"),
      None("OnGUI"),
      One("OnJointBreak2D", A::Object),
      None("OnParticleSystemStopped"),
      None("OnTransformChildrenChanged"),
      None("OnTransformParentChanged"),
      One("OnTriggerEnter2D", A::Object),
      One("OnTriggerExit2D", A::Object),
      One("OnTriggerStay2D", A::Object),
      None("OnWillRenderObject"),
      None("OnBeforeTransformParentChanged"),
      None("OnDidApplyAnimationProperties"),
      None("OnMouseUpAsButton"),
      None("OnParticleUpdateJobScheduled"),
      None("OnRectTransformDimensionsChange"),
  }};
  return table;
}

namespace {
// Names are looked up for every message delivered to every adaptor, so this is a small open-addressing
// table under a hash of a few characters rather than a hash of the whole name.
constexpr std::size_t kSlots = 128;
// Row numbers stay below 56, so 0xFF cannot be mistaken for one.
constexpr uint8_t kEmpty = 0xFF;
std::size_t Hash(std::string_view name) {
  // The name needs at least four characters, as positions 2, 3, n - 2 and n - 1 are read. "OnGUI"
  // gives 655 + 2201 + 595 + 219 + 85 = 3755, and 3755 % 128 is slot 43.
  const std::size_t n = name.size();
  return (n * 131 + static_cast<unsigned char>(name[2]) * 31 + static_cast<unsigned char>(name[3]) * 7 +
          static_cast<unsigned char>(name[n - 1]) * 3 + static_cast<unsigned char>(name[n - 2])) %
         kSlots;
}
}  // namespace

std::optional<EngineMessage> FindEngineMessage(std::string_view name) {
  static const auto table = [] {
    std::array<uint8_t, kSlots> slots;
    slots.fill(kEmpty);
    for (std::size_t i = 0; i < kEngineMessageCount; ++i) {
      // A taken slot pushes the entry on to the next free one. "OnCollisionExit2D" and
      // "OnCollisionStay2D" share their length and all four hashed characters, so they collide and
      // the later row, Stay, lands further on.
      std::size_t at = Hash(EngineMessages()[i].name);
      while (slots[at] != kEmpty) at = (at + 1) % kSlots;
      slots[at] = static_cast<uint8_t>(i);
    }
    return slots;
  }();
  // Every message name starts with "On" and is longer than four characters.
  if (name.size() < 5 || name[0] != 'O' || name[1] != 'n') return std::nullopt;
  // Ends even for an unknown name: 56 entries leave 72 of the 128 slots empty. Entries are never
  // removed, so reaching an empty slot proves the name absent.
  for (std::size_t at = Hash(name);; at = (at + 1) % kSlots) {
    const uint8_t index = table[at];
    if (index == kEmpty) return std::nullopt;
    // The full comparison is needed because different names can share a hash.
    if (EngineMessages()[index].name == name) return static_cast<EngineMessage>(index);
  }
}

}  // namespace Kavra::Core
