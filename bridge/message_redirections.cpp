/*
 * Carries a managed SendMessage call to hot-code objects as well as to native components.
 * SendMessage resolves the target and, when the calling domain redirects, calls the target's hot
 * methods, then the native delivery, then the hot methods of its ancestors or descendants.
 * DoSendMessageOnHotCode serves one scene object, using a per-class cache of method lookups.
 * Called methods may destroy or rearrange anything, so objects are collected into references first
 * and checked again just before use.
 */
#include "bridge/message_redirections.h"

#include <any>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "bridge/adaptor_support.h"
#include "bridge/method_redirection.h"
#include "core/hot_adaptor.h"
#include "core/tools.h"
#include "engine/exception.h"
#include "engine/log.h"
#include "engine/object_ref.h"
#include "engine/scene_object.h"
#include "runtime/class.h"
#include "runtime/domain.h"
#include "runtime/gc_handle.h"
#include "runtime/host_cache.h"
#include "runtime/icall.h"
#include "runtime/method.h"
#include "runtime/thunk.h"

namespace Kavra::Core::MessageRedirections {

namespace {

using Runtime::ObjectRef;
using Spread = Engine::SceneObject::Spread;

// Indexed by spreadCode, so the order must follow the codes 0, 1 and 2; SendMessage checks the
// range before it reads an entry.
constexpr std::string_view kOperationNames[] = {"SendMessage", "SendMessageUp", "SendMessageDown"};

// The instance's one-parameter method of that name, called through the runtime's reflection so that the
// value converts to the parameter's type as a managed call would.
void CallWithValue(const Runtime::Domain& domain, ObjectRef instance, std::string_view method, ObjectRef value) {
  Runtime::Class* support = domain.Cache().hostSupport;
  Runtime::Method* call = support != nullptr ? support->FindMethod("CallWithValue", 3) : nullptr;
  if (call == nullptr)
    throw Engine::Exception::InvalidOperation("The engine facade cannot call a method with a value.");
  // Invoked without an instance: the receiver, the method's name and the value are all passed as
  // arguments of the helper.
  call->Invoke(nullptr, {instance, domain.NewString(method), value});
}

// What a class has of one message name, looked up once per domain, class and name (misses too).
struct Receivers {
  std::string name;
  const Runtime::Method* withValue = nullptr;  // one parameter
  const Runtime::Method* plain = nullptr;      // none
  Runtime::Thunk<void()> thunk;                // bound for a plain void instance method
};

const Receivers& ReceiversOf(const Runtime::Domain& domain, const Runtime::Class& type, std::string_view name) {
  struct Cache {
    int32_t domainId = 0;
    std::unordered_map<const Runtime::Class*, std::vector<std::unique_ptr<Receivers>>> byClass;
  };
  static Cache cache;
  // Class pointers mean something only within their domain, so a different id drops the whole
  // cache. Calls that alternate between domains 1 and 2 therefore start from an empty cache each
  // time.
  if (cache.domainId != domain.Id()) cache = Cache{domain.Id(), {}};
  // Entries are held by pointer so that a returned reference stays valid when the vector grows: a
  // called method may send another message with a new name while its caller still uses the first
  // entry.
  std::vector<std::unique_ptr<Receivers>>& known = cache.byClass[&type];
  for (const auto& receivers : known)
    if (receivers->name == name) return *receivers;
  auto made = std::make_unique<Receivers>();
  made->name = std::string(name);
  // Both forms are looked up because one message can call both.
  made->withValue = GameMethod(type, name, 1);
  made->plain = GameMethod(type, name, 0);
  // A static method or one with a return value does not fit the thunk's signature and is left to
  // Invoke.
  if (made->plain != nullptr && !made->plain->IsStatic() && made->plain->ReturnTypeName() == "System.Void")
    made->thunk = Runtime::Thunk<void()>(*made->plain);
  known.push_back(std::move(made));
  return *known.back();
}

// Goes depth first, each child before its own children, and leaves out the starting object. With A
// holding B and D, and B holding C, the visits are B, C, D. Child lists are read live, so visit
// must not change the hierarchy.
void Walk(const Engine::SceneObject& object, const std::function<void(const Engine::SceneObject&)>& visit) {
  const Engine::Transform& transform = object.GetTransform();
  for (size_t i = 0; i < transform.ChildCount(); ++i) {
    const Engine::SceneObject& child = transform.GetChild(i).Owner();
    visit(child);
    Walk(child, visit);
  }
}

// One object of a walk: its failure is logged and the walk goes on.
void Guarded(const Runtime::Domain& domain, const Engine::SceneObject& object, std::string_view method,
             ObjectRef value) {
  try {
    DoSendMessageOnHotCode(domain, object, method, value);
  } catch (...) {
    Engine::Debug::LogCurrentException();
  }
}

void SendMessage(uint64_t id, int32_t spreadCode, const std::string& method, ObjectRef value, bool hasValue,
                 int32_t receiverCode) {
  // Protects the cast to Spread and the index into kOperationNames; it comes before the lookup, so
  // a bad code throws even when the target is gone.
  if (spreadCode < 0 || spreadCode > 2) throw Engine::Exception::Argument("Unknown message spread.");
  Engine::SceneObject* target = Tools::GetSceneObject(MethodRedirection::Resolve(id));
  if (target == nullptr) return;
  const Runtime::Domain& domain = MethodRedirection::CallingDomain();
  const auto spread = static_cast<Spread>(spreadCode);
  // Only code 0 demands a receiver; any other number counts as optional.
  const auto receiver = receiverCode == 0 ? Engine::MessageReceiver::Required : Engine::MessageReceiver::Optional;
  const bool redirected = MethodRedirection::Redirects(domain, Redirect::SendMessage);
  // Called methods can destroy the target, so the raw pointer may be used after them only while
  // this reference still resolves.
  const Engine::ObjectRef<Engine::SceneObject> kept(*target);

  if (redirected) {
    Engine::Debug::LogWarning(Engine::LogArg(std::string(kOperationNames[spreadCode]) +
                                             "方法被重定向了，会尝试调用热更+本地脚本的'" + method +
                                             "'方法，如果本地没对应，会报错，可忽略"));
    // Not guarded, unlike the ancestors and descendants below: an exception here leaves
    // SendMessage before the native delivery.
    DoSendMessageOnHotCode(domain, *target, method, value);
  }
  if (kept.Get() == nullptr) return;
  // MessageArgs is given the address of arg, so arg must live until Deliver returns. hasValue is
  // separate from value because an explicit null still counts as one argument for native
  // receivers.
  std::any arg;
  if (hasValue) arg = value;
  target->Deliver(spread, method, hasValue ? Engine::MessageArgs(&arg, 1) : Engine::MessageArgs(), receiver);
  if (!redirected || kept.Get() == nullptr) return;

  if (spread == Spread::Up) {
    // The chain is recorded before the calls, since a method could move an object and change its
    // parents midway. It starts at the parent because the target has already been served.
    std::vector<Engine::ObjectRef<Engine::SceneObject>> ancestors;
    for (const Engine::Transform* at = target->GetTransform().Parent(); at != nullptr; at = at->Parent())
      ancestors.emplace_back(&at->Owner());
    for (const auto& ancestor : ancestors)
      if (const Engine::SceneObject* object = ancestor.Get()) Guarded(domain, *object, method, value);
  } else if (spread == Spread::Down) {
    std::vector<Engine::ObjectRef<Engine::SceneObject>> below;
    Walk(*target,
         [&](const Engine::SceneObject& object) { below.emplace_back(const_cast<Engine::SceneObject*>(&object)); });
    // A descendant destroyed by an earlier call resolves to null here and is skipped.
    for (const auto& descendant : below)
      if (const Engine::SceneObject* object = descendant.Get()) Guarded(domain, *object, method, value);
  }
}

}  // namespace

void DoSendMessageOnHotCode(const Runtime::Domain& domain, const Engine::SceneObject& sceneObject,
                            std::string_view methodName, ObjectRef value) {
  // Asks only the object's own flag, not its ancestors', and applies to each object of a walk
  // separately.
  if (!sceneObject.ActiveSelf()) return;
  // Taken first, by id: the called methods may add or remove components.
  std::vector<Engine::ObjectRef<Engine::Component>> adaptors;
  for (size_t i = 0; i < sceneObject.ComponentCount(); ++i) {
    Engine::Component& component = sceneObject.ComponentAt(i);
    if (!component.IsBeingDestroyed() && dynamic_cast<const IHotAdaptor*>(&component) != nullptr)
      adaptors.emplace_back(&component);
  }
  for (const auto& held : adaptors) {
    const auto* adaptor = dynamic_cast<const IHotAdaptor*>(held.Get());
    // The cast also gives null for a component removed by an earlier method in this loop. Adaptors
    // of other domains are skipped, because the method cache and the value belong to the calling
    // one.
    if (adaptor == nullptr || adaptor->HotDomain() != &domain) continue;
    ObjectRef instance = adaptor->HotInstance();
    if (!instance) continue;
    const Receivers& receivers = ReceiversOf(domain, domain.ClassOf(instance), methodName);
    // Not an alternative to the call below: with a value of 5, a class that has both OnHit(int)
    // and OnHit() gets OnHit(5) and then OnHit(). With a null value only the parameterless form
    // runs.
    if (value && receivers.withValue != nullptr) CallWithValue(domain, instance, methodName, value);
    // The bound thunk is preferred; Invoke remains for static methods, which get no instance, and
    // for those that return something.
    if (receivers.thunk.IsBound())
      receivers.thunk(instance);
    else if (receivers.plain != nullptr)
      receivers.plain->Invoke(receivers.plain->IsStatic() ? ObjectRef() : instance, {});
  }
}

void RegisterIcalls(Runtime::IcallRegistry& registry) {
  registry.Add(MethodRedirection::FaceClass, {Runtime::Icall<&SendMessage>("SendMessage")});
}

}  // namespace Kavra::Core::MessageRedirections
