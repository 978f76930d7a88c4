#pragma once
// The game domain the bridge's benchmarks run in: a playing engine, the boot fixture loaded and registered as
// the start-up does, class binding and the bridge's adaptors available, and the dispatcher running.

#include <memory>
#include <string>

#include "bench/fixture_host.h"
#include "bridge/bridge_adaptors.h"
#include "bridge/class_bind_settings.h"
#include "bridge/hot_domains.h"
#include "bridge/load_interpreter.h"
#include "core/life_cycle.h"
#include "engine/application.h"
#include "engine/engine_state.h"

namespace KavraBench {

inline Runtime::Domain& StartBootDomain(const std::string& name) {
  StartFixtureHost();
  Engine::EngineState::Reset();
  Engine::Application::SetPlaying(true);
  auto domain = Runtime::Domain::Create(name);
  domain->LoadAssembly(ReadFileBytes(std::string(KAVRA_FIXTURE_DIR) + "/HotUpdateScripts.dll"));
  Kavra::Core::LoadInterpreter::InitializeInterpreter(*domain);
  Runtime::Domain& current = Kavra::Core::HotDomains::Replace(std::move(domain));
  Kavra::Core::RegisterClassBindComponents();
  Kavra::Core::AddBridgeAdaptorFactories();
  Kavra::Core::LifeCycleMgr::Initialize();
  return current;
}

}  // namespace KavraBench
