#pragma once
// Connects the boot road for a host:
//
//   RegisterBootComponents   "InitKavra" and "ClassBindMgr", and the update component and screen, in the
//                            engine's component registry (again after every reset of the engine's state)
//   InstallBootHooks         once per process: the tools see the boot component's domain, the class-binding
//                            manager's scenes and an editor domain factory; the update screen starts the game
//                            through the boot component; outside load mode Develop the assembly is read from
//                            the main package
//
// The boot component installs the hooks itself when it wakes; hosts call both before the start scene loads.

namespace Kavra::Core {

void RegisterBootComponents();
void InstallBootHooks();

}  // namespace Kavra::Core
