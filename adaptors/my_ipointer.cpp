/*
 * Turns each of four pointer events into a log line followed by a call of the matching virtual
 * hook, so the line is written first even when a derived class overrides the hook.
 */
#include "adaptors/my_ipointer.h"

#include "core/log.h"
#include "engine/log.h"

namespace Kavra::Adaptors {

void MyIPointer::OnPointerClick(Engine::UI::PointerEventData& eventData) {
  Engine::Debug::Log("触发 OnPointerClick");
  KOnPointerClick(eventData);
}

void MyIPointer::OnPointerDown(Engine::UI::PointerEventData& eventData) {
  Engine::Debug::Log("触发 OnPointerDown");
  KOnPointerDown(eventData);
}

void MyIPointer::OnPointerUp(Engine::UI::PointerEventData& eventData) {
  Engine::Debug::Log("触发 OnPointerUp");
  KOnPointerUp(eventData);
}

void MyIPointer::OnPointerExit(Engine::UI::PointerEventData& eventData) {
  Engine::Debug::Log("触发 OnPointerExit");
  KOnPointerExit(eventData);
}

void MyIPointer::OnWake() { Core::Log::Warning("\u201D触发被唤醒"); }

}  // namespace Kavra::Adaptors
