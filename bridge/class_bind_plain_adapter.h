#pragma once
// ClassBindPlainAdapter: hosts a managed class that is no component (a "plain" class) on the scene object
// that names it in class binding, and gives it the object's wake-up. Once bound and woken, it waits until
// its scene object is active in the hierarchy, then invokes the class's "Awake"; for classes deriving from
// "Kavra.Core.KBehaviour" it also runs "Check" and registers "OnEnable" and "Start" with the dispatcher.
// It forwards no engine messages and registers no per-frame entries. The binding machinery's own class, not
// a base for game code.
//
//   ClassBindPlainAdapter::Adaptor   the component (IHotAdaptor); `isKBehaviour` is set by the binder
//     GetMethodInfo(name)            the class's parameterless method `name`, or null
//
// The binding and the wake-up are the ones every adaptor shares (bridge/managed_binding.h). Without a
// dispatcher at wake-up the wake-up is logged and retried in each frame until one exists. A destroyed adaptor (or one
// whose scene object is gone) never wakes and its pending entries never run. Its factory is added under
// "Kavra.Core.DO_NOT_USE.ClassBindPlainAdapter" (bridge/bridge_adaptors.h).
//
// @warning Main thread only.

#include <string>
#include <string_view>

#include "bridge/managed_binding.h"
#include "core/hot_adaptor.h"
#include "engine/component.h"

namespace Kavra::Core::DO_NOT_USE {

class ClassBindPlainAdapter {
 public:
  static constexpr const char* kAdaptorName = "Kavra.Core.DO_NOT_USE.ClassBindPlainAdapter";

  class Adaptor final : public Engine::Clonable<Adaptor>, public IHotAdaptor, public ManagedBinding {
   public:
    Adaptor();
    Adaptor(const Adaptor& other);
    Adaptor(Runtime::Domain* domain, Runtime::ObjectRef instance);
    ~Adaptor() override;

    bool isKBehaviour = false;  // the hosted class derives from "Kavra.Core.KBehaviour"
    // awaked: the wake-up work ran; isAwaking: the wake-up work is queued (ManagedBinding)

    Runtime::ObjectRef HotInstance() const override { return Instance(); }
    const Runtime::Domain* HotDomain() const override { return Domain(); }
    void BindHot(Runtime::Domain* domain, Runtime::ObjectRef instance) override;
    void WakeUp() override { Wake(); }
    void ResetHot() override { ResetBinding(); }

    // Runs the managed "ToString" (its text is not used) and gives the class's full name; the engine text
    // when unbound. Re-entry from inside that "ToString" gives the full name without running it again.
    std::string ToString() const override;
    std::string_view TypeName() const override { return kAdaptorName; }

   protected:
    void OnWake() override { Wake(); }
    void OnUpdate() override;
    void OnDestroyed() override;
    void Awoken(Engine::Component& host, LifeCycleMgr& dispatcher, Runtime::ObjectRef self) override;

   private:
    void Wake();
  };
};

}  // namespace Kavra::Core::DO_NOT_USE
