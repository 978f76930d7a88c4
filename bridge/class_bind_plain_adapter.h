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
// Without a dispatcher at wake-up the wake-up is logged and retried in each frame until one exists. A
// destroyed adaptor (or one whose scene object is gone) never wakes and its pending entries never run.
// Its factory is added under "Kavra.Core.DO_NOT_USE.ClassBindPlainAdapter" (bridge/bridge_adaptors.h).
//
// @warning Main thread only.

#include <memory>
#include <string>
#include <string_view>

#include "core/hot_adaptor.h"
#include "core/object_key.h"
#include "engine/component.h"
#include "runtime/gc_handle.h"

namespace Runtime {
class Class;
class Method;
}  // namespace Runtime

namespace Kavra::Core::DO_NOT_USE {

class ClassBindPlainAdapter {
 public:
  static constexpr const char* kAdaptorName = "Kavra.Core.DO_NOT_USE.ClassBindPlainAdapter";

  class Adaptor final : public Engine::Clonable<Adaptor>, public IHotAdaptor {
   public:
    Adaptor();
    Adaptor(const Adaptor& other);
    Adaptor(Runtime::Domain* domain, Runtime::ObjectRef instance);
    ~Adaptor() override;

    bool isKBehaviour = false;  // the hosted class derives from "Kavra.Core.KBehaviour"
    bool awaked = false;        // the wake-up work ran
    bool isAwaking = false;     // the wake-up work is queued

    Runtime::ObjectRef HotInstance() const override { return instance_.Target(); }
    const Runtime::Domain* HotDomain() const override { return instance_.IsHeld() ? domain_ : nullptr; }
    void BindHot(Runtime::Domain* domain, Runtime::ObjectRef instance) override;
    void WakeUp() override;
    void ResetHot() override;

    const Runtime::Method* GetMethodInfo(std::string_view name) const;
    bool Destroyed() const { return destroyed_; }
    // Runs the managed "ToString" (its text is not used) and gives the class's full name; the engine text
    // when unbound. Re-entry from inside that "ToString" gives the full name without running it again.
    std::string ToString() const override;
    std::string_view TypeName() const override { return kAdaptorName; }

   protected:
    void OnWake() override { Wake(); }
    void OnUpdate() override;
    void OnDestroyed() override;

   private:
    void Wake();
    bool Condition();
    void Action();
    void Drop();
    void Pass(bool waiting);

    Runtime::GcHandle instance_;
    Runtime::Domain* domain_ = nullptr;
    const Runtime::Class* class_ = nullptr;
    ObjectKey key_;
    std::shared_ptr<bool> pending_;  // this binding is live; read by its pending dispatcher work
    bool destroyed_ = false;
    bool waitingForDispatcher_ = false;
    mutable const Runtime::Method* toString_ = nullptr;
    mutable bool toStringGot_ = false;
    mutable bool invokingToString_ = false;
  };
};

}  // namespace Kavra::Core::DO_NOT_USE
