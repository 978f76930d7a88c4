#pragma once
// Makes the extension-point bases and their adaptors usable: the bases MyDarg, MyJoystick, MyIPointer,
// MyISelect and MyGuideOutMask and the adaptor "ProjectAdapter.MyDargAdapter" become placeable components
// (Engine::ComponentRegistry, again after every reset of the engine's state), and the adaptor's factory is
// added to Kavra::Core::AdaptorFactories, where a domain whose registration maps the managed MyDarg to
// "ProjectAdapter.MyDargAdapter" finds it. Idempotent.

namespace Kavra::Adaptors {

void RegisterAdaptors();

}  // namespace Kavra::Adaptors
