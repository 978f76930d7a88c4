/*
 * Keeps one managed object for pointer events and one for base events, each cached with its domain
 * and made again when the domain changes. The native event is copied into it before a hook runs.
 * ReadBack then looks at the twin handed out last, so it must follow the hook before another twin
 * is requested.
 */
#include "adaptors/managed_event_data.h"

#include "engine/exception.h"
#include "runtime/class.h"
#include "runtime/domain.h"
#include "runtime/member.h"
#include "runtime/method.h"

namespace Kavra::Adaptors {

Runtime::ObjectRef ManagedEventData::Pointer(const Runtime::Domain& domain, const Engine::UI::PointerEventData& data) {
  if (domain_ != &domain || !pointer_.IsHeld()) {
    Runtime::Class* type = domain.FindClass("Engine.UI.PointerEventData");
    Runtime::Method* fill = type ? type->FindMethod("Fill", 11) : nullptr;
    Runtime::Field* used = type ? type->FindField("used") : nullptr;
    if (fill == nullptr || used == nullptr)
      throw Engine::Exception("System.TypeLoadException", "The engine facade has no Engine.UI.PointerEventData.");
    fill_ = Fill(*fill);
    used_ = used;
    pointer_ = Runtime::GcHandle::Strong(type->Instantiate());
    // Recorded last: if making the twin throws after a domain change, the next call still sees the
    // old domain and tries again.
    domain_ = &domain;
  }
  lastWasBase_ = false;
  Runtime::ObjectRef twin = pointer_.Target();
  fill_(twin, data.pointerId, static_cast<int32_t>(data.button), data.position.x, data.position.y, data.delta.x,
        data.delta.y, data.pressPosition.x, data.pressPosition.y, data.clickCount, data.dragging, data.Used());
  return twin;
}

Runtime::ObjectRef ManagedEventData::Base(const Runtime::Domain& domain, const Engine::UI::BaseEventData& data) {
  if (baseDomain_ != &domain || !base_.IsHeld()) {
    Runtime::Class* type = domain.FindClass("Engine.UI.BaseEventData");
    Runtime::Field* used = type ? type->FindField("used") : nullptr;
    if (used == nullptr)
      throw Engine::Exception("System.TypeLoadException", "The engine facade has no Engine.UI.BaseEventData.");
    baseUsed_ = used;
    base_ = Runtime::GcHandle::Strong(type->Instantiate());
    baseDomain_ = &domain;
  }
  lastWasBase_ = true;
  Runtime::ObjectRef twin = base_.Target();
  // Overwrites a flag left set by an earlier hook, which ReadBack would otherwise apply to this
  // event too.
  baseUsed_->Set(twin, data.Used());
  return twin;
}

void ManagedEventData::ReadBack(Engine::UI::BaseEventData& data) const {
  Runtime::ObjectRef twin = lastWasBase_ ? base_.Target() : pointer_.Target();
  const Runtime::Field* used = lastWasBase_ ? baseUsed_ : used_;
  // Only sets the flag: an event already used stays used even if the hook clears it on the twin.
  if (twin && used != nullptr && used->GetValue<bool>(twin)) data.Use();
}

}  // namespace Kavra::Adaptors
