// Vessa.AssetComponent, Vessa.LoadHandler and Vessa.LoadSceneHandler: the bundle manager as game code uses it.
//
// Assets reach game code as their engine faces in the caller's domain. A handle reaches it as a face that
// names an entry of a table here (the handle as handed out, so a stale one is refused natively); an entry
// goes once its face has been collected or its domain has unloaded. Awaitable loads call the caller's
// completion delegate with (result, failure) on the main thread, inside the bundle manager's completion.

#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <variant>

#include "content/asset_component.h"
#include "content/bundle_runtime_info.h"
#include "engine/bundle_asset.h"
#include "engine/exception.h"
#include "engine/scene_object.h"
#include "managed/glue/asset_kind.h"
#include "managed/glue/engine_object_faces.h"
#include "managed/glue/framework_icalls.h"
#include "runtime/class.h"
#include "runtime/domain.h"
#include "runtime/gc_handle.h"
#include "runtime/icall.h"
#include "runtime/managed_delegate.h"
#include "runtime/native_error.h"

namespace Kavra::Facade {

namespace {

using Runtime::ObjectRef;
using Text = std::optional<std::string>;
using Vessa::AssetComponent;
using Done = Runtime::ManagedDelegate<void(ObjectRef, ObjectRef)>;

// A missing package name stays distinct from an empty one, since it is passed on as nullopt.
// PathOf, by contrast, turns a missing path into an empty string.
Vessa::PackageName PackageOf(const Text& name) { return name ? Vessa::PackageName(*name) : std::nullopt; }
std::string PathOf(const Text& path) { return path.value_or(""); }

// The domain in which a returned face is created. The loads that return a face ask for it first,
// so a call from outside a domain fails before anything is loaded.
Runtime::Domain& Caller() {
  Runtime::Domain* domain = Runtime::Domain::Current();
  if (domain == nullptr)
    throw Engine::Exception::InvalidOperation("The bundle manager is called from outside a game domain.");
  return *domain;
}

// The engine's asset type of a kind; any other number reads any asset.
template <class F>
decltype(auto) ByKind(int32_t kind, F&& f) {
  // The kind is known only at run time but the loads are templates, so each case hands `f` a tag
  // carrying the type. Kind 2, for example, calls it with SceneObject and so reaches
  // Load<SceneObject>. All branches must return the same type, because the return type is deduced.
  switch (kind) {
    case AssetKind::TextFile: return f(std::type_identity<Engine::TextFile>{});
    case AssetKind::Template: return f(std::type_identity<Engine::SceneObject>{});
    case AssetKind::Shader: return f(std::type_identity<Engine::ShaderRecord>{});
    default: return f(std::type_identity<Engine::Object>{});
  }
}

// --- Handle faces ------------------------------------------------------------------------------------------

struct HandleFace {
  // Both sorts of handle share one table and one run of ids. HandleOf checks which sort an entry
  // holds, so the id of a scene handle cannot be used as that of an asset handle.
  std::variant<Vessa::LoadHandlerRef, Vessa::LoadSceneHandlerRef> handle;
  Runtime::GcHandle face;  // weak: game code keeps the face alive
};

struct HandleFaces {
  std::unordered_map<int64_t, HandleFace> entries;
  // Only counts up, and ids are not reused, so a face whose entry is gone can never reach the
  // handle of a newer one. The first id given out is 1, so 0 matches nothing.
  int64_t lastId = 0;
};

HandleFaces& Faces() {
  // One table serves the faces of all domains, which is why ids are unique across them.
  static HandleFaces faces;
  return faces;
}

template <class Ref>
ObjectRef FaceOf(Runtime::Domain& domain, const char* faceClass, Ref handle) {
  // No handle means a null face and no table entry, so managed code must be ready to receive null.
  if (!handle) return {};
  // The table's only cleanup. It runs when a new face is made, so the entry of a collected face,
  // and the handle reference in it, can stay until the next one.
  std::erase_if(Faces().entries, [](const auto& entry) { return entry.second.face.Target().IsNull(); });
  Runtime::Class* type = domain.FindClass(faceClass);
  if (type == nullptr) throw Engine::Exception("System.TypeLoadException", std::string(faceClass) + " is not loaded.");
  // The id is drawn first because the face's constructor takes it, and the entry is added last
  // because it needs the face. Until then the id is unknown to HandleOf, so the constructor itself
  // must not use the handle. If construction throws, the number is merely skipped.
  const int64_t id = ++Faces().lastId;
  ObjectRef face = type->Instantiate({Runtime::Arg(id)});
  // A strong handle here would keep each face alive for good, and the sweep above would never find
  // one to drop.
  Faces().entries.emplace(id, HandleFace{std::move(handle), Runtime::GcHandle::Weak(face)});
  return face;
}

template <class Ref>
const Ref& HandleOf(int64_t id) {
  // The result refers into the table entry. Adding other entries leaves such a reference valid
  // even when the map rehashes, but it ends when FaceOf's sweep erases the entry, so callers
  // should use it at once and not store it.
  auto it = Faces().entries.find(id);
  // get_if gives null when the entry holds the other sort of handle, so a wrong sort and an
  // unknown id end in the same exception.
  const Ref* handle = it != Faces().entries.end() ? std::get_if<Ref>(&it->second.handle) : nullptr;
  if (handle == nullptr) throw Engine::Exception::NullReference("The load handle behind this face is unknown.");
  return *handle;
}

ObjectRef LoadHandlerFace(Runtime::Domain& domain, Vessa::LoadHandlerRef handle) {
  return FaceOf(domain, "Vessa.LoadHandler", std::move(handle));
}
ObjectRef SceneHandlerFace(Runtime::Domain& domain, Vessa::LoadSceneHandlerRef handle) {
  return FaceOf(domain, "Vessa.LoadSceneHandler", std::move(handle));
}

// --- Completions -------------------------------------------------------------------------------------------

// Calls `done` in its domain with the result `make` gives there, or with the failure as a managed exception.
template <class Make>
void Deliver(const std::shared_ptr<Done>& done, std::exception_ptr failure, Make&& make) {
  // The domain comes from the delegate and not from the current one, since a completion may run
  // while another domain, or none, is current.
  Runtime::Domain* domain = done->Handle().Owner();
  if (domain == nullptr || domain->IsUnloading()) return;  // game code of an unloaded domain is never called
  // Entered before the exception is converted or the result is made, so that both objects belong
  // to the domain that receives them.
  Runtime::DomainScope scope(*domain);
  // On failure the first argument is null and the second holds the exception. On success the
  // second is null, and the first may be null as well, so the receiver must judge by the second
  // argument.
  if (failure) {
    MonoException* error = nullptr;
    try {
      // The conversion works on the exception being handled, so the stored one is thrown again
      // just to make it current.
      std::rethrow_exception(failure);
    } catch (...) {
      error = Runtime::ManagedExceptionFromCurrent();
    }
    (*done)(ObjectRef(), ObjectRef(reinterpret_cast<MonoObject*>(error)));
    return;
  }
  (*done)(make(*domain), ObjectRef());
}

// Callers convert the delegate before they start a load, so a null one is refused with nothing
// begun. The shared pointer lets the completion keep the delegate after the call has returned.
std::shared_ptr<Done> DoneOf(ObjectRef done) {
  if (done.IsNull())
    throw Engine::Exception("System.ArgumentNullException", "Value cannot be null.\nParameter name: done");
  return std::make_shared<Done>(done);
}

// Completes `done` with the task's asset; at once with none when there is no task.
template <class T>
void DeliverAsset(const std::shared_ptr<Done>& done, const Vessa::AssetTask<T>& task) {
  // Holds `done` by value, because the completion can run long after this function has returned.
  auto deliver = [done](const Vessa::AssetTask<T>& t) {
    // Result() is read inside the inner lambda, which Deliver calls only when there is no failure
    // and the domain is still there. Capturing `t` by reference is enough, since Deliver runs the
    // lambda before it returns.
    Deliver(done, t.Failure(), [&t](Runtime::Domain& domain) { return EngineObjectFace(domain, t.Result().Get()); });
  };
  if (task.IsValid())
    task.OnCompleted(deliver);
  else
    Deliver(done, nullptr, [](Runtime::Domain&) { return ObjectRef(); });
}

// --- Vessa.AssetComponent ----------------------------------------------------------------------------------

ObjectRef LoadPath(Text path, Text package, int32_t kind) {
  Runtime::Domain& domain = Caller();
  // The return type is spelled out because each kind's load gives a pointer to its own type, while
  // ByKind needs one common type for all its branches.
  Engine::Object* asset = ByKind(kind, [&]<class T>(std::type_identity<T>) -> Engine::Object* {
    return AssetComponent::Load<T>(PathOf(path), PackageOf(package));
  });
  return EngineObjectFace(domain, asset);
}

void LoadPathAsync(Text path, Text package, int32_t kind, ObjectRef done) {
  // Caller() is not needed here: nothing is returned, and Deliver takes the domain from the
  // delegate.
  auto call = DoneOf(done);
  ByKind(kind, [&]<class T>(std::type_identity<T>) {
    DeliverAsset(call, AssetComponent::LoadAsync<T>(PathOf(path), PackageOf(package)));
  });
}

ObjectRef LoadWithHandler(Text path, bool isPool, Text package, int32_t kind) {
  Runtime::Domain& domain = Caller();
  Vessa::LoadHandlerRef handler;
  ByKind(kind, [&]<class T>(std::type_identity<T>) {
    // Fills `handler` through its reference parameter. Only the handle goes back to game code,
    // which reads the asset through HandlerAsset.
    AssetComponent::Load<T>(handler, PathOf(path), isPool, PackageOf(package));
  });
  return LoadHandlerFace(domain, std::move(handler));
}

ObjectRef LoadAsyncWithHandler(Text path, bool isPool, Text package, int32_t kind, ObjectRef done) {
  Runtime::Domain& domain = Caller();
  auto call = DoneOf(done);
  Vessa::LoadHandlerRef handler;
  ByKind(kind, [&]<class T>(std::type_identity<T>) {
    // The handle is filled in by the call itself, so its face can be returned while the load is
    // still going on. Without a valid task, DeliverAsset calls `done` right here, before the
    // caller has received the face.
    DeliverAsset(call, AssetComponent::LoadAsync<T>(handler, PathOf(path), isPool, PackageOf(package)));
  });
  return LoadHandlerFace(domain, std::move(handler));
}

ObjectRef LoadSceneNative(Text path, Text package) {
  Runtime::Domain& domain = Caller();
  return SceneHandlerFace(domain, AssetComponent::LoadScene(PathOf(path), PackageOf(package)));
}

void LoadSceneAsyncNative(Text path, Text package, ObjectRef done) {
  auto call = DoneOf(done);
  Vessa::LoadTask<Vessa::LoadSceneHandlerRef> task = AssetComponent::LoadSceneAsync(PathOf(path), PackageOf(package));
  task.OnCompleted([call](const Vessa::LoadTask<Vessa::LoadSceneHandlerRef>& t) {
    // Here the handle is the result, so its face is made only on completion and in the delegate's
    // domain. LoadSceneBundlesAsync instead returns the face at once.
    Deliver(call, t.Failure(), [&t](Runtime::Domain& domain) { return SceneHandlerFace(domain, t.Result()); });
  });
}

ObjectRef LoadSceneBundlesAsync(Text path, Text package, ObjectRef done) {
  Runtime::Domain& domain = Caller();
  auto call = DoneOf(done);
  Vessa::LoadSceneHandlerRef handler;
  Vessa::SignalTask task = AssetComponent::LoadSceneAsync(handler, PathOf(path), PackageOf(package));
  // Must follow the load, which fills `handler`. It precedes the attachment of the completion, so
  // a failure to make the face throws before `done` can be called.
  ObjectRef face = SceneHandlerFace(domain, std::move(handler));
  if (task.IsValid())
    task.OnCompleted([call](const Vessa::SignalTask& t) {
      // The caller already has the face, so the completion carries only the outcome: two nulls
      // mean success.
      Deliver(call, t.Failure(), [](Runtime::Domain&) { return ObjectRef(); });
    });
  return face;
}

bool HasPackage(Text name) { return AssetComponent::GetBundleRuntimeInfo(name.value_or("")) != nullptr; }
void ForceUnLoadAll() { AssetComponent::ForceUnLoadAll(); }
void UnLoadByPathNative(Text path, Text package) { AssetComponent::UnLoadByPath(PathOf(path), PackageOf(package)); }
void UnLoadAllAssets() { AssetComponent::UnLoadAllAssets(); }
void UnLoadAllNoHandlerAssets() { AssetComponent::UnLoadAllNoHandlerAssets(); }
void UnLoadAllHaveHandlerAssets() { AssetComponent::UnLoadAllHaveHandlerAssets(); }
void UnLoadPackageAssetsNative(Text packages) { AssetComponent::UnLoadPackageAssets(packages.value_or("")); }
void UnLoadPackageNoHandlerAssetsNative(Text packages) {
  AssetComponent::UnLoadPackageNoHandlerAssets(packages.value_or(""));
}
void UnLoadPackageHaveHandlerAssetsNative(Text packages) {
  AssetComponent::UnLoadPackageHaveHandlerAssets(packages.value_or(""));
}

// --- Vessa.LoadHandler and Vessa.LoadSceneHandler ----------------------------------------------------------

const Vessa::LoadHandler* Live(int64_t id) { return HandleOf<Vessa::LoadHandlerRef>(id).Get(); }

std::string HandlerAssetPath(int64_t id) { return HandleOf<Vessa::LoadHandlerRef>(id).AssetPath(); }
std::string HandlerPackageName(int64_t id) {
  const Vessa::LoadHandler* handler = Live(id);
  return handler != nullptr ? handler->BundlePackageName() : std::string();
}
ObjectRef HandlerAsset(int64_t id) {
  const Vessa::LoadHandler* handler = Live(id);
  return handler != nullptr ? EngineObjectFace(Caller(), handler->Asset()) : ObjectRef();
}
int32_t HandlerLoadState(int64_t id) {
  const Vessa::LoadHandler* handler = Live(id);
  // State 0 also stands for a handler that is gone.
  return handler != nullptr ? static_cast<int32_t>(handler->GetLoadState()) : 0;
}
bool HandlerUnloadFinish(int64_t id) {
  const Vessa::LoadHandler* handler = Live(id);
  // A handler that is gone counts as unloaded, so game code that waits for the unload to finish
  // does not wait forever.
  return handler == nullptr || handler->UnloadFinish();
}
// The face's callbacks run when the handle's asset is read (the handle calls them once, then forgets them).
void HandlerWatch(int64_t id, ObjectRef fire) {
  // Fetched directly and not through Live, which gives a const pointer, because AddCompleted needs
  // a mutable handler.
  Vessa::LoadHandler* handler = HandleOf<Vessa::LoadHandlerRef>(id).Get();
  if (handler == nullptr || fire.IsNull()) return;
  auto call = std::make_shared<Runtime::ManagedDelegate<void()>>(fire);
  handler->AddCompleted([call](Vessa::LoadHandler&) {
    // The handler can outlive the domain that asked to watch it, so the domain is checked when the
    // callback fires and not when it is added.
    const Runtime::Domain* domain = call->Handle().Owner();
    if (domain != nullptr && !domain->IsUnloading()) (*call)();
  });
}
// Leaves the table entry in place, so the face can still be asked for its state or path
// afterwards. FaceOf's sweep removes the entry once the face has been collected.
void HandlerUnLoad(int64_t id) { HandleOf<Vessa::LoadHandlerRef>(id).UnLoad(); }

std::string SceneAssetPath(int64_t id) { return HandleOf<Vessa::LoadSceneHandlerRef>(id).AssetPath(); }
float SceneProgress(int64_t id) {
  const Vessa::LoadSceneHandler* handler = HandleOf<Vessa::LoadSceneHandlerRef>(id).Get();
  // A handler that is gone reports no progress, so a loop waiting for progress to rise should also
  // check SceneUnloadFinish.
  return handler != nullptr ? handler->GetProgress() : 0.0f;
}
std::string ScenePackageName(int64_t id) {
  const Vessa::LoadSceneHandler* handler = HandleOf<Vessa::LoadSceneHandlerRef>(id).Get();
  return handler != nullptr ? handler->BundlePackageName() : std::string();
}
bool SceneUnloadFinish(int64_t id) {
  const Vessa::LoadSceneHandler* handler = HandleOf<Vessa::LoadSceneHandlerRef>(id).Get();
  return handler == nullptr || handler->UnloadFinish();
}
void SceneUnLoad(int64_t id) { HandleOf<Vessa::LoadSceneHandlerRef>(id).UnLoad(); }

}  // namespace

void RegisterAssetComponentIcalls(Runtime::IcallRegistry& registry) {
  using Runtime::Icall;
  registry.Add("Vessa.AssetComponent",
               {
                   Icall<&LoadPath>("LoadPath"),
                   Icall<&LoadPathAsync>("LoadPathAsync"),
                   Icall<&LoadWithHandler>("LoadWithHandler"),
                   Icall<&LoadAsyncWithHandler>("LoadAsyncWithHandler"),
                   Icall<&LoadSceneNative>("LoadSceneNative"),
                   Icall<&LoadSceneAsyncNative>("LoadSceneAsyncNative"),
                   Icall<&LoadSceneBundlesAsync>("LoadSceneBundlesAsync"),
                   Icall<&HasPackage>("HasPackage"),
                   Icall<&ForceUnLoadAll>("ForceUnLoadAll"),
                   Icall<&UnLoadByPathNative>("UnLoadByPathNative"),
                   Icall<&UnLoadAllAssets>("UnLoadAllAssets"),
                   Icall<&UnLoadAllNoHandlerAssets>("UnLoadAllNoHandlerAssets"),
                   Icall<&UnLoadAllHaveHandlerAssets>("UnLoadAllHaveHandlerAssets"),
                   Icall<&UnLoadPackageAssetsNative>("UnLoadPackageAssetsNative"),
                   Icall<&UnLoadPackageNoHandlerAssetsNative>("UnLoadPackageNoHandlerAssetsNative"),
                   Icall<&UnLoadPackageHaveHandlerAssetsNative>("UnLoadPackageHaveHandlerAssetsNative"),
               });
  registry.Add("Vessa.LoadHandler", {
                                        Icall<&HandlerAssetPath>("GetAssetPath"),
                                        Icall<&HandlerPackageName>("GetPackageName"),
                                        Icall<&HandlerAsset>("GetAsset"),
                                        Icall<&HandlerLoadState>("GetLoadState"),
                                        Icall<&HandlerUnloadFinish>("GetUnloadFinish"),
                                        Icall<&HandlerWatch>("Watch"),
                                        Icall<&HandlerUnLoad>("UnLoadNative"),
                                    });
  // Some names are the same as in Vessa.LoadHandler, but they need functions of their own:
  // HandleOf refuses an id whose entry holds the other sort of handle.
  registry.Add("Vessa.LoadSceneHandler", {
                                             Icall<&SceneAssetPath>("GetAssetPath"),
                                             Icall<&ScenePackageName>("GetPackageName"),
                                             Icall<&SceneUnloadFinish>("GetUnloadFinish"),
                                             Icall<&SceneProgress>("GetProgressNative"),
                                             Icall<&SceneUnLoad>("UnLoadNative"),
                                         });
}

}  // namespace Kavra::Facade
