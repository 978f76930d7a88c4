/*
 * Wires the boot code into the engine in two steps. Component registration carries no guard of its
 * own and can be repeated, while the hooks sit behind a process-wide flag. The hooks capture
 * nothing: each looks up the boot component, its domain or the scene list when it is called, so
 * replacing those needs no new installation.
 */
#include "bridge/boot_setup.h"

#include <memory>
#include <span>

#include "bridge/asset_dll_loader.h"
#include "bridge/bridge_adaptors.h"
#include "bridge/class_bind_mgr.h"
#include "bridge/class_bind_settings.h"
#include "bridge/dll_mgr.h"
#include "bridge/init_kavra.h"
#include "bridge/load_interpreter.h"
#include "content/update_components.h"
#include "content/update_screen.h"
#include "core/tools.h"
#include "engine/component_registry.h"
#include "runtime/domain.h"

namespace Kavra::Core {

void RegisterBootComponents() {
  auto& registry = Engine::ComponentRegistry::Get();
  registry.Register<InitKavra>("InitKavra", &InitKavra::ReadSettings);
  registry.Register<ClassBindMgr>("ClassBindMgr");
  RegisterClassBindComponents();
  RegisterUpdateComponents();
  AddBridgeAdaptorFactories();
}

void InstallBootHooks() {
  static bool installed = false;
  if (installed) return;
  installed = true;

  Tools::SetDomainSource([] { return InitKavra::Appdomain(); });
  Tools::SetLoadedScenesSource([] { return ClassBindMgr::LoadedScenes(); });
  // Outside play mode: the plain editor copy, loaded and registered in a domain of its own.
  Tools::SetEditorDomainFactory([]() -> std::unique_ptr<Runtime::Domain> {
    // Held by the unique_ptr until it is returned, so a throw while reading or loading the
    // assembly also releases the new domain.
    auto domain = Runtime::Domain::Create("HotUpdateScripts-editor", Runtime::JitFlags::None);
    std::vector<uint8_t> bytes = DllMgr::GetDllBytes(InitKavra::DllName, true);
    domain->LoadAssembly(std::as_bytes(std::span(bytes)));
    LoadInterpreter::InitializeInterpreter(*domain);
    return domain;
  });
  UpdateScreen::SetHotUpdateStarter([] {
    // Without a boot component the start request throws instead of being dropped silently.
    if (InitKavra* boot = InitKavra::Instance())
      boot->LoadHotUpdateCallback();
    else
      throw Engine::Exception::InvalidOperation("There is no boot component to start the game with.");
  });
  InstallAssetDllLoader();
}

}  // namespace Kavra::Core
