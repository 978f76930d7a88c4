#pragma once
// Makes the extension-point bases, the example bases and their adaptors usable: the bases become placeable
// components (Engine::ComponentRegistry, again after every reset of the engine's state), and each adaptor is
// placeable and has its factory in Kavra::Core::AdaptorFactories under its adaptor name, where a domain whose
// registration maps a managed base to that name finds it. Idempotent.

namespace Kavra::Adaptors {

void RegisterAdaptors();

}  // namespace Kavra::Adaptors
