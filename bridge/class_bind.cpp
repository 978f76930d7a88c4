/*
 * Turns class entries into managed instances hosted by adaptor components on the same scene
 * object. An entry goes through AddClass, SetVal and Active in that order: AddClass records the
 * adaptor in the ClassData, and the other two reach the instance through it, so SetVal does
 * nothing for an entry without one. Active ends in Remove, whose destruction is deferred, so the
 * component's remaining entries can still be handled in the same run.
 */
#include "bridge/class_bind.h"

#include <exception>

#include "bridge/adaptor_factories.h"
#include "bridge/class_bind_cache.h"
#include "bridge/class_bind_engine_objects.h"
#include "bridge/class_bind_mgr.h"
#include "bridge/class_bind_plain_adapter.h"
#include "bridge/class_bind_values.h"
#include "bridge/domain_registration.h"
#include "bridge/hot_component_adapter.h"
#include "bridge/init_kavra.h"
#include "core/hot_adaptor.h"
#include "core/log.h"
#include "engine/clone_map.h"
#include "engine/scene_object.h"
#include "runtime/class.h"
#include "runtime/domain.h"
#include "runtime/member.h"
#include "runtime/method.h"

namespace Kavra::Core {

namespace {

// An entry's stored values were read in with its scene and are cold when they are written or taken apart:
// all their memory is asked for at once rather than a miss at a time between the managed stores.
void PrefetchFields(const FieldList& fields) {
  // Steps through the array's own bytes 64 at a time: 200 bytes give prefetches at offsets 0, 64,
  // 128 and 192. Memory that elements own elsewhere is not covered, and an empty list gives none.
  const auto* at = reinterpret_cast<const char*>(fields.data());
  const auto* end = reinterpret_cast<const char*>(fields.data() + fields.size());
  for (; at < end; at += 64) __builtin_prefetch(at);
}

}  // namespace

// managed_ starts empty in the copy: its entries are uniquely owned and stand for objects handed
// to the other component.
ClassBind::ClassBind(const ClassBind& other) : Clonable(other), scriptsToBind(other.scriptsToBind) {}

// A destructor's body runs before the members are destroyed, so the prefetches come ahead of the
// freeing of the entries.
ClassBind::~ClassBind() {
  for (const auto& entry : scriptsToBind)
    if (entry) PrefetchFields(entry->fields);
}

void ClassBind::BindSelf() { ClassBindMgr::DoBind(*this); }

std::string ClassBind::ErrorPrefix() const { return "自动绑定" + std::string(Name()) + "出错："; }

Runtime::ObjectRef ClassBind::AddClass(ClassData& classData) {
  ClassBindEngineObjects::Install();
  ClassBindCache::Scope run;
  Runtime::Domain* domain = InitKavra::Appdomain();
  // A missing domain and an unknown class both end as a null type and are reported the same way.
  Runtime::Class* type = domain != nullptr ? run.Cache().ClassOf(*domain, classData) : nullptr;
  if (type == nullptr) {
    Log::PrintError(ErrorPrefix() + classData.GetClassTypeName() + "不存在，已跳过");
    return {};
  }
  const ClassBindCache::Facts& facts = run.Cache().FactsOf(*type);
  const Runtime::HostCache& cache = domain->Cache();

  std::unique_ptr<Engine::Component> made;
  IHotAdaptor* hot = nullptr;  // `made` as the hosting interface
  Runtime::ObjectRef instance;
  if (facts.isComponent) {
    const Runtime::Class* base = facts.nativeBase;
    if (base != nullptr && base != cache.scriptComponent) {
      // Only an adaptor registered for that very base will do: one of a base further up lacks its hooks.
      const DomainRegistration* registration = Registrations::Of(*domain);
      const AdaptorEntry* entry = registration != nullptr ? registration->AdaptorFor(*type) : nullptr;
      if (entry != nullptr && entry->Adapts(*base)) made = AdaptorFactories::Make(*domain, *type);
      if (made != nullptr) hot = dynamic_cast<IHotAdaptor*>(made.get());
      // Covers three cases: no adaptor registered, one registered for a different base, and a made
      // component that is not an IHotAdaptor, which is released on return.
      if (hot == nullptr) {
        Log::PrintError(ErrorPrefix() + type->FullName() + ", need to generate adapter");
        return {};
      }
    } else {
      auto adapter = std::make_unique<HotComponentAdapter::Adaptor>();
      hot = adapter.get();
      made = std::move(adapter);
    }
    instance = type->New();  // constructed once bound, so the constructor sees its scene object
  } else {
    if (const Runtime::Method* constructor = facts.constructor) {  // what Instantiate does, found once
      instance = type->New();
      constructor->InvokeNonVirtualOnInstanceOfOwner(instance, {});
    } else {
      instance = type->Instantiate();
    }
    auto plain = std::make_unique<DO_NOT_USE::ClassBindPlainAdapter::Adaptor>();
    plain->isKBehaviour = facts.isKBehaviour;
    hot = plain.get();
    made = std::move(plain);
  }

  // Disabled before it joins the scene object, since enabling is left to Active. After the move
  // only `adaptor` and `hot` still reach the component.
  made->SetEnabled(false);
  Engine::Component& adaptor = Owner().AddComponent(std::move(made));
  try {
    hot->BindHot(domain, instance);
  } catch (...) {
    Engine::Object::DestroyNow(&adaptor);  // never leave a half-bound adaptor behind
    throw;
  }
  // Reached only once binding succeeded: after a throw above, Added is still false and a later
  // create pass may try the entry again.
  classData.SetAdaptor(adaptor, *hot);
  classData.Added = true;

  if (!facts.isComponent) {
    if (const Runtime::Field* field = facts.sceneObject)
      field->Set(field->IsStatic() ? Runtime::ObjectRef() : instance, ClassBindEngineObjects::Wrap(*domain, &Owner()));
    return instance;
  }
  // Added is already set here, so a throwing constructor does not make a later create pass add a
  // second adaptor.
  if (const Runtime::Method* constructor = facts.constructor) constructor->Invoke(instance, {});
  return instance;
}

void ClassBind::SetVal(ClassData& classData) {
  // Cleared first, so the flag tells about this call alone. One written value is enough to set it:
  // if only the second of three succeeds, it ends true and Active gives no warning.
  classData.BoundData = false;
  IHotAdaptor* adaptor = classData.Adaptor();
  Runtime::ObjectRef instance = adaptor != nullptr ? adaptor->HotInstance() : Runtime::ObjectRef();
  const Runtime::Domain* domain = adaptor != nullptr ? adaptor->HotDomain() : nullptr;
  if (!instance || domain == nullptr) return;
  ClassBindCache::Scope run;
  PrefetchFields(classData.fields);
  const ClassBindValues::Target target{*this, classData, domain->ClassOf(instance), instance, Owner(), run.Cache()};
  for (size_t i = 0; i < classData.fields.size(); ++i)
    if (ClassBindValues::Write(target, classData.fields[i], i)) classData.BoundData = true;
}

void ClassBind::Active(ClassData& classData) {
  // On this path the adaptor stays disabled, as AddClass left it, and Activated stays false.
  if (!classData.activeAfter) {
    Remove();
    return;
  }
  if (!classData.BoundData && !classData.fields.empty())
    Log::PrintError(ErrorPrefix() + classData.GetClassTypeName() +
                    "没有成功绑定数据，自动激活成功，但可能会抛出空异常！");
  Engine::Component* adaptor = classData.ClrInstance.Get();
  if (adaptor == nullptr)
    Log::PrintError(ErrorPrefix() + classData.GetClassTypeName() + "不包含Awake方法，无法激活，已跳过");
  // The wake-up handler runs before the component is enabled. If it throws, enabling and Remove
  // are skipped and the exception goes to the caller.
  if (IHotAdaptor* hot = classData.Adaptor()) {
    hot->WakeUp();
    classData.Activated = true;
  }
  if (adaptor != nullptr) {
    adaptor->SetEnabled(true);
    classData.Activated = true;
  }
  Remove();
}

void ClassBind::Remove() { Engine::Object::Destroy(this); }

ClassData& ClassBind::ManagedEntry(Runtime::ObjectRef managedClassData) {
  std::erase_if(managed_, [](const Managed& m) { return !m.key.Target(); });  // their objects were collected
  Runtime::GcHandle key = Runtime::GcHandle::Weak(managedClassData);
  for (Managed& m : managed_)
    if (m.key == key) return *m.entry;
  // The entry sits behind a unique_ptr, so the returned reference survives growth of managed_. It
  // ends when the managed object has been collected and a later call erases the pair.
  managed_.push_back({std::move(key), std::make_unique<ClassData>()});
  return *managed_.back().entry;
}

void ClassBind::RemapReferences(const Engine::CloneMap& map) {
  for (auto& entry : scriptsToBind)
    if (entry)
      for (ClassField& field : entry->fields) field.RemapReferences(map);
}

void ClassBind::OnDestroyed() { ClassBindMgr::Forget(*this); }

}  // namespace Kavra::Core
