#include "bridge/message_redirections.h"

#include <any>
#include <functional>
#include <string>
#include <vector>

#include "bridge/adaptor_support.h"
#include "bridge/method_redirection.h"
#include "core/hot_adaptor.h"
#include "core/tools.h"
#include "engine/exception.h"
#include "engine/log.h"
#include "engine/scene_object.h"
#include "managed/glue/redirection_icalls.h"
#include "runtime/class.h"
#include "runtime/domain.h"
#include "runtime/gc_handle.h"
#include "runtime/host_cache.h"
#include "runtime/method.h"

namespace Kavra::Core::MessageRedirections {

namespace {

using Runtime::ObjectRef;
using Spread = Engine::SceneObject::Spread;

constexpr std::string_view kOperationNames[] = {"SendMessage", "SendMessageUp", "SendMessageDown"};

// The instance's one-parameter method of that name, called through the runtime's reflection so that the
// value converts to the parameter's type as a managed call would.
void CallWithValue(const Runtime::Domain& domain, ObjectRef instance, std::string_view method, ObjectRef value) {
  Runtime::Class* support = domain.Cache().hostSupport;
  Runtime::Method* call = support != nullptr ? support->FindMethod("CallWithValue", 3) : nullptr;
  if (call == nullptr) throw Engine::Exception::InvalidOperation("The engine facade cannot call a method with a value.");
  call->Invoke(nullptr, {instance, domain.NewString(method), value});
}

void Walk(const Engine::SceneObject& object, const std::function<void(const Engine::SceneObject&)>& visit) {
  const Engine::Transform& transform = object.GetTransform();
  for (size_t i = 0; i < transform.ChildCount(); ++i) {
    const Engine::SceneObject& child = transform.GetChild(i).Owner();
    visit(child);
    Walk(child, visit);
  }
}

// One object of a walk: its failure is logged and the walk goes on.
void Guarded(const Runtime::Domain& domain, const Engine::SceneObject& object, std::string_view method, ObjectRef value) {
  try {
    DoSendMessageOnHotCode(domain, object, method, value);
  } catch (...) {
    Engine::Debug::LogCurrentException();
  }
}

void SendMessage(uint64_t id, int32_t spreadCode, const std::string& method, ObjectRef value, bool hasValue, int32_t receiverCode) {
  if (spreadCode < 0 || spreadCode > 2) throw Engine::Exception::Argument("Unknown message spread.");
  Engine::SceneObject* target = Tools::GetSceneObject(MethodRedirection::Resolve(id));
  if (target == nullptr) return;
  const Runtime::Domain& domain = MethodRedirection::CallingDomain();
  const auto spread = static_cast<Spread>(spreadCode);
  const auto receiver = receiverCode == 0 ? Engine::MessageReceiver::Required : Engine::MessageReceiver::Optional;
  const bool redirected = MethodRedirection::Redirects(domain, Redirect::SendMessage);
  const Engine::ObjectRef<Engine::SceneObject> kept(*target);

  if (redirected) {
    Engine::Debug::LogWarning(Engine::LogArg(std::string(kOperationNames[spreadCode]) + "方法被重定向了，会尝试调用热更+本地脚本的'" +
                                             method + "'方法，如果本地没对应，会报错，可忽略"));
    DoSendMessageOnHotCode(domain, *target, method, value);
  }
  if (kept.Get() == nullptr) return;
  std::any arg;
  if (hasValue) arg = value;
  target->Deliver(spread, method, hasValue ? Engine::MessageArgs(&arg, 1) : Engine::MessageArgs(), receiver);
  if (!redirected || kept.Get() == nullptr) return;

  if (spread == Spread::Up) {
    std::vector<Engine::ObjectRef<Engine::SceneObject>> ancestors;
    for (const Engine::Transform* at = target->GetTransform().Parent(); at != nullptr; at = at->Parent())
      ancestors.emplace_back(&at->Owner());
    for (const auto& ancestor : ancestors)
      if (const Engine::SceneObject* object = ancestor.Get()) Guarded(domain, *object, method, value);
  } else if (spread == Spread::Down) {
    std::vector<Engine::ObjectRef<Engine::SceneObject>> below;
    Walk(*target, [&](const Engine::SceneObject& object) { below.emplace_back(const_cast<Engine::SceneObject*>(&object)); });
    for (const auto& descendant : below)
      if (const Engine::SceneObject* object = descendant.Get()) Guarded(domain, *object, method, value);
  }
}

}  // namespace

void DoSendMessageOnHotCode(const Runtime::Domain& domain, const Engine::SceneObject& sceneObject,
                            std::string_view methodName, ObjectRef value) {
  if (!sceneObject.ActiveSelf()) return;
  // Held first: the called methods may add or remove components.
  std::vector<Runtime::GcHandle> instances;
  for (size_t i = 0; i < sceneObject.ComponentCount(); ++i) {
    const Engine::Component& component = sceneObject.ComponentAt(i);
    const auto* adaptor = dynamic_cast<const IHotAdaptor*>(&component);
    if (adaptor == nullptr || component.IsBeingDestroyed() || adaptor->HotDomain() != &domain) continue;
    if (ObjectRef instance = adaptor->HotInstance()) instances.push_back(Runtime::GcHandle::Strong(instance));
  }
  for (const Runtime::GcHandle& handle : instances) {
    ObjectRef instance = handle.Target();
    if (!instance) continue;
    const Runtime::Class& type = domain.ClassOf(instance);
    if (value && GameMethod(type, methodName, 1) != nullptr) CallWithValue(domain, instance, methodName, value);
    if (const Runtime::Method* plain = GameMethod(type, methodName, 0)) plain->Invoke(instance, {});
  }
}

void Fill(Facade::RedirectionCalls& calls) { calls.sendMessage = &SendMessage; }

}  // namespace Kavra::Core::MessageRedirections
