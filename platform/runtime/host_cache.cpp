/*
 * Collects the facade images, classes, methods and fields that the host uses in one domain.
 * BuildHostCache runs once the facades are loaded and fills a fresh HostCache; a missing helper or
 * mirrored struct ends it with an exception, so the caller gets a full result or none. The two
 * lookup methods then work on the filled containers without asking the domain again.
 */
#include "runtime/host_cache.h"

#include <algorithm>

#include "runtime/assembly.h"
#include "runtime/class.h"
#include "runtime/domain.h"
#include "runtime/member.h"
#include "runtime/method.h"
#include "runtime/mono_api.h"
#include "runtime/value_types.h"

namespace Runtime {

namespace {
using detail::Error;

// Records the managed twin of T after checking that it exists and that its unboxed size equals
// sizeof(T). Field order and types are not compared, so a change to either side has to keep them
// in step by hand.
template <typename T>
void AddMirror(const Domain& domain, HostCache& cache) {
  constexpr std::string_view name = ManagedMirror<T>::Name;
  Class* klass = domain.FindClass(name);
  if (!klass) throw Error("System.TypeLoadException", "The engine facade has no " + std::string(name) + ".");
  uint32_t align = 0;
  if (mono_class_value_size(klass->Raw(), &align) != static_cast<int32_t>(sizeof(T)))
    throw Error("System.TypeLoadException",
                "The managed " + std::string(name) + " differs in size from the native one.");
  // The map stores a view, not a copy, of the name. That works because the view is a compile-time
  // constant and its characters have static storage.
  cache.mirrors[name] = klass;
}

// Looks on the class itself with an exact parameter count, so a helper whose parameter count
// changes is reported here as missing. A null class is treated like a missing method.
Method* RequireMethod(Class* klass, std::string_view name, int count) {
  Method* m = klass ? klass->FindOwnMethod(name, count) : nullptr;
  if (!m)
    throw Error("System.TypeLoadException",
                "The engine facade has no Engine.Internal.HostSupport." + std::string(name) + ".");
  return m;
}
}  // namespace

bool HostCache::IsFacadeImage(MonoImage* image) const {
  return std::find(facadeImages.begin(), facadeImages.end(), image) != facadeImages.end();
}

Class* HostCache::Mirror(std::string_view managedName) const {
  auto it = mirrors.find(managedName);
  return it == mirrors.end() ? nullptr : it->second;
}

HostCache BuildHostCache(const Domain& domain) {
  HostCache cache;
  for (Assembly* a : domain.Assemblies())
    if (a->IsFacade()) cache.facadeImages.push_back(a->Image());
  cache.hostSupport = domain.FindClass("Engine.Internal.HostSupport");
  if (!cache.hostSupport)
    throw Error("System.TypeLoadException", "The engine facade has no Engine.Internal.HostSupport.");
  cache.describeException = RequireMethod(cache.hostSupport, "DescribeException", 1);
  cache.messageText = RequireMethod(cache.hostSupport, "MessageText", 1);
  cache.addData = RequireMethod(cache.hostSupport, "AddData", 3);
  cache.engineObject = domain.FindClass("Engine.Object");
  // The engine classes and their fields are optional: when one is absent its pointer stays null
  // and no exception is thrown, unlike HostSupport and the mirrors.
  if (cache.engineObject) cache.objectId = cache.engineObject->FindField("objectId");
  cache.component = domain.FindClass("Engine.Component");
  cache.scriptComponent = domain.FindClass("Engine.ScriptComponent");
  if (cache.component) cache.nativeHandle = cache.component->FindField("nativeHandle");
  AddMirror<Engine::Vector2>(domain, cache);
  AddMirror<Engine::Vector3>(domain, cache);
  AddMirror<Engine::Vector4>(domain, cache);
  AddMirror<Engine::Quaternion>(domain, cache);
  AddMirror<Engine::Matrix4x4>(domain, cache);
  AddMirror<Engine::Color>(domain, cache);
  AddMirror<Engine::Rect>(domain, cache);
  AddMirror<Engine::LayerMask>(domain, cache);
  // Set last, after the lookups that can throw.
  cache.valid = true;
  return cache;
}

}  // namespace Runtime
