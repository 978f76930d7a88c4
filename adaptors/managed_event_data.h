#pragma once
// ManagedEventData: the managed twin (Engine.UI.PointerEventData of the engine facade) of the interface
// events an adaptor hands to managed hooks. One object per adaptor, refilled for each event, so a hook call
// allocates no event object; a hook that calls Use() on it marks the native event used.
//
// @warning Main thread only.

#include <cstdint>

#include "runtime/gc_handle.h"
#include "runtime/thunk.h"
#include "ui/event_data.h"

namespace Runtime {
class Domain;
class Field;
}  // namespace Runtime

namespace Kavra::Adaptors {

class ManagedEventData {
 public:
  // The managed twin of `data` in `domain`, filled from it. Throws Engine::Exception
  // (System.TypeLoadException) when the domain's engine facade has no such type.
  // @warning Keep the result on the stack.
  Runtime::ObjectRef Pointer(const Runtime::Domain& domain, const Engine::UI::PointerEventData& data);
  // The same for the data of select and deselect events (Engine.UI.BaseEventData).
  Runtime::ObjectRef Base(const Runtime::Domain& domain, const Engine::UI::BaseEventData& data);
  Runtime::ObjectRef Of(const Runtime::Domain& domain, const Engine::UI::PointerEventData& data) {
    return Pointer(domain, data);
  }
  Runtime::ObjectRef Of(const Runtime::Domain& domain, const Engine::UI::BaseEventData& data) {
    return Base(domain, data);
  }
  // Marks `data` used when the managed hook used the twin last handed out.
  void ReadBack(Engine::UI::BaseEventData& data) const;

 private:
  using Fill = Runtime::Thunk<void(int32_t, int32_t, float, float, float, float, float, float, int32_t, bool, bool)>;
  Runtime::GcHandle pointer_;
  const Runtime::Domain* domain_ = nullptr;
  Fill fill_;
  const Runtime::Field* used_ = nullptr;
  Runtime::GcHandle base_;
  const Runtime::Domain* baseDomain_ = nullptr;
  const Runtime::Field* baseUsed_ = nullptr;
  bool lastWasBase_ = false;
};

}  // namespace Kavra::Adaptors
