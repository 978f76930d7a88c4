/*
 * Runs a hosted object's managed life-cycle methods straight from the host component's callbacks.
 * WakeUp starts Poll, which re-arms itself through a delay until the host is active and then runs
 * "Awake"; Forward serves the per-frame calls through the same lookup cache.
 */
#include "adaptors/older_form_adaptor.h"

#include "bridge/adaptor_support.h"
#include "core/time_mgr.h"
#include "engine/application.h"
#include "engine/object_ref.h"
#include "engine/scene_object.h"
#include "runtime/method.h"

namespace Kavra::Adaptors {

namespace {
constexpr int kPollMs = 20;
// The index is the cache slot: "Awake" is 0 and a Call is shifted by one, so Call::Update (2) uses
// slot 3.
constexpr const char* kNames[] = {"Awake", "Start", "FixedUpdate", "Update", "LateUpdate"};
}  // namespace

OlderFormShape::~OlderFormShape() { *alive_ = false; }

// A missing method is cached as null too; without an instance class nothing is cached, so a later
// call can still resolve it.
const Runtime::Method* OlderFormShape::Lookup(std::size_t slot, std::string_view name) {
  if (!got_[slot]) {
    const Runtime::Class* type = messages_.InstanceClass();
    if (type == nullptr) return nullptr;
    methods_[slot] = Core::GameMethod(*type, name, 0);
    got_[slot] = true;
  }
  return methods_[slot];
}

void OlderFormShape::WakeUp(Engine::Component& host) {
  if (messages_.Instance().IsNull()) return;
  if (Lookup(0, kNames[0]) == nullptr || isAwaking_) return;
  isAwaking_ = true;
  Poll(host);
}

void OlderFormShape::Poll(Engine::Component& host) {
  if (!Engine::Application::IsPlaying() || destroyed_) return;
  if (!host.Owner().ActiveInHierarchy()) {
    Core::TimeMgr::Delay(
        kPollMs,
        [alive = alive_, self = this, ref = Engine::ObjectRef<Engine::Component>(host)](std::exception_ptr failure) {
          Engine::Component* live = ref.Get();
          if (failure || !*alive || live == nullptr) return;  // destroyed while waiting
          self->Poll(*live);
        },
        messages_.Domain());
    return;
  }
  Runtime::ObjectRef self = messages_.Instance();
  if (self.IsNull()) return;
  methods_[0]->Invoke(self);
  // Set before OnEnabled, since "OnEnable" is delivered only to an awake adaptor.
  messages_.awaked = true;
  isAwaking_ = false;
  OnEnabled(host);
}

void OlderFormShape::Forward(Call call) {
  const std::size_t slot = static_cast<std::size_t>(call) + 1;
  Runtime::ObjectRef self = messages_.Instance();
  if (self.IsNull()) return;
  if (const Runtime::Method* method = Lookup(slot, kNames[slot])) method->Invoke(self);
}

void OlderFormShape::OnDestroyed(Engine::Component& host) {
  destroyed_ = true;
  messages_.Deliver(host, Core::EngineMessage::OnDestroy, {});
}

}  // namespace Kavra::Adaptors
