/*
 * Writes one line to the engine's log when the component wakes.
 */
#include "adaptors/example_bases.h"

#include "engine/log.h"

namespace Kavra::Adaptors {

void TestAdapter::OnWake() { Engine::Debug::Log("TestAdapter 调用 awake"); }

}  // namespace Kavra::Adaptors
