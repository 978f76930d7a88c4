#pragma once
// OlderFormAdaptor<Base>: the older shape of a component adaptor, which does without the life-cycle
// dispatcher.
//
//   wake-up     when the hosted class has an "Awake": waits for the scene object to be active in the
//               hierarchy, testing at once and then every 20 ms of TimeMgr.Delay (real time), then runs
//               "Awake", marks the adaptor awake and runs its "OnEnable" handler. A class without "Awake" is
//               never marked awake, so its "OnEnable" never runs from here. The wait ends quietly when the
//               adaptor is destroyed or the game stops; a hot reload drops it with the domain's other delays.
//   per frame   the engine's start, physics-step, per-frame and late calls go straight to the managed
//               "Start", "FixedUpdate", "Update", "LateUpdate" (each looked up once), awake or not
//   messages    the engine messages as in bridge/hot_adaptor_shape.h ("OnEnable" only once awake)
//   destroyed   the managed "OnDestroy" runs; the object is kept and no dispatcher entry is touched
//
// @warning Main thread only.

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "bridge/hot_adaptor_shape.h"
#include "core/hot_adaptor.h"
#include "engine/component.h"

namespace Kavra::Adaptors {

// The state and the algorithms, driven by the host component's callbacks.
class OlderFormShape {
 public:
  OlderFormShape() : messages_(Core::EntryGate::HostSceneObject) {}
  OlderFormShape(const OlderFormShape& other) : messages_(other.messages_) {}
  OlderFormShape& operator=(const OlderFormShape&) = delete;
  ~OlderFormShape();

  bool Awaked() const { return messages_.awaked; }
  bool IsAwaking() const { return isAwaking_; }
  bool Destroyed() const { return destroyed_; }
  const Core::HotAdaptorShape& Messages() const { return messages_; }
  Core::HotAdaptorShape& Messages() { return messages_; }

  void WakeUp(Engine::Component& host);
  enum class Call { Start, FixedUpdate, Update, LateUpdate };
  void Forward(Call call);
  void OnEnabled(Engine::Component& host) { messages_.Deliver(host, Core::EngineMessage::OnEnable, {}); }
  void OnDestroyed(Engine::Component& host);

 private:
  void Poll(Engine::Component& host);
  const Runtime::Method* Lookup(std::size_t slot, std::string_view name);

  Core::HotAdaptorShape messages_;
  std::array<const Runtime::Method*, 5> methods_{};  // Awake, Start, FixedUpdate, Update, LateUpdate
  std::array<bool, 5> got_{};
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);  // read by pending waits
  bool isAwaking_ = false;
  bool destroyed_ = false;
};

template <class Base>
class OlderFormAdaptor : public Base, public Core::IHotAdaptor {
 public:
  Runtime::ObjectRef HotInstance() const override { return shape_.Messages().Instance(); }
  const Runtime::Domain* HotDomain() const override { return shape_.Messages().Domain(); }
  void BindHot(Runtime::Domain* domain, Runtime::ObjectRef instance) override {
    shape_.Messages().Bind(*this, domain, instance);
  }
  void WakeUp() override { shape_.WakeUp(*this); }
  bool ReceiveMessage(std::string_view method, Engine::MessageArgs args) override {
    return shape_.Messages().Receive(*this, method, args) || Base::ReceiveMessage(method, args);
  }
  std::string ToString() const override {
    std::optional<std::string> text = shape_.Messages().ToString();
    return text ? *std::move(text) : Base::ToString();
  }
  const OlderFormShape& Shape() const { return shape_; }

 protected:
  OlderFormAdaptor() { this->SetPasses(Engine::FramePass::All); }
  OlderFormAdaptor(const OlderFormAdaptor& other) : Base(other), IHotAdaptor(), shape_(other.shape_) {}

  void OnWake() override { shape_.WakeUp(*this); }
  void OnEnabled() override { shape_.OnEnabled(*this); }
  void OnDisabled() override { shape_.Messages().Deliver(*this, Core::EngineMessage::OnDisable, {}); }
  void OnDestroyed() override { shape_.OnDestroyed(*this); }
  void OnApplicationQuit() override { shape_.Messages().Deliver(*this, Core::EngineMessage::OnApplicationQuit, {}); }
  void OnStart() override { shape_.Forward(OlderFormShape::Call::Start); }
  void OnFixedStep() override { shape_.Forward(OlderFormShape::Call::FixedUpdate); }
  void OnUpdate() override { shape_.Forward(OlderFormShape::Call::Update); }
  void OnLateUpdate() override { shape_.Forward(OlderFormShape::Call::LateUpdate); }

 private:
  OlderFormShape shape_;
};

}  // namespace Kavra::Adaptors
