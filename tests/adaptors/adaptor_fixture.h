#pragma once
// The adaptor tests' shared ground: one runtime for the program (started by a gtest environment), and per
// case a clean playing engine with a manual clock, the life-cycle dispatcher, the adaptors registered and a
// fresh domain with the fixture "HotUpdateScripts" loaded and registered.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/life_cycle.h"
#include "engine/engine_fixture.h"
#include "engine/scene_object.h"
#include "runtime/class.h"
#include "runtime/domain.h"
#include "runtime/object_ref.h"

namespace Kavra::Adaptors::Testing {

using Lines = std::vector<std::string>;

class AdaptorTest : public Engine::Testing::EngineTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  Runtime::Class& Type(const std::string& fullName) const;
  Runtime::ObjectRef New(const std::string& fullName) const { return Type(fullName).Instantiate(); }

  // An adaptor of type A on `object`, hosting a new `klass`; woken unless told not to.
  template <class A>
  A& Host(Engine::SceneObject& object, const std::string& klass, bool wake = true) {
    A& adaptor = object.AddComponent<A>();
    adaptor.BindHot(domain.get(), New(klass));
    if (wake) adaptor.WakeUp();
    return adaptor;
  }

  // Another domain with the fixture loaded and registered, as `domain`.
  static std::unique_ptr<Runtime::Domain> LoadFixtureDomain(const std::string& name);
  // Called with what the fixture's classes tell through Native.Heard, as they run.
  static void OnHeard(std::function<void(const std::string&)> listener);
  // What the fixture's classes recorded since the last call.
  Lines Take() const;
  // One frame of 0.02 s (one physics step), and what ran in it.
  Lines Frame() {
    Take();
    Step(0.02f);
    return Take();
  }

  std::unique_ptr<Runtime::Domain> domain;
  Core::LifeCycleMgr* mgr = nullptr;
};

}  // namespace Kavra::Adaptors::Testing
