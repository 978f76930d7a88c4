/*
 * Keeps the installed hooks through which the tools reach the game, the editor and the engine, and
 * caches class and method searches per domain. All of it sits in one function-local state object,
 * so the setters must run before the calls that depend on them. A name search picks the cache
 * entry of its domain, then asks the runtime only on the first request. The cached pointers belong
 * to the domain, so its entry has to be forgotten when the domain goes away. Outside a running
 * game a private editor domain takes the game's place.
 */
#include "core/tools_lookup.h"

#include <functional>
#include <memory>
#include <unordered_map>

#include "core/tools.h"
#include "engine/application.h"
#include "engine/exception.h"
#include "engine/scene_manager.h"
#include "runtime/assembly.h"
#include "runtime/class.h"
#include "runtime/domain.h"
#include "runtime/method.h"

namespace Kavra::Core {

namespace {

// Null is a stored value in both maps and means the search was done and found nothing.
struct Lookups {
  int32_t domainId = 0;
  std::unordered_map<std::string, Runtime::Class*> types;
  std::unordered_map<std::string, Runtime::Method*> methods;  // "class\nname\ncount"
};

struct ToolsState {
  std::function<Runtime::Domain*()> domainSource;
  std::function<std::unique_ptr<Runtime::Domain>()> editorFactory;
  std::function<std::vector<Engine::Scene>()> scenesSource;
  std::function<Runtime::ObjectRef(Engine::Object*)> engineWrapper;
  // Owned here and replaced by Domain(), which ends the life of its classes and objects.
  std::unique_ptr<Runtime::Domain> cacheDomain;
  std::unordered_map<const Runtime::Domain*, Lookups> lookups;
};

ToolsState& State() {
  static ToolsState state;
  return state;
}

Lookups& LookupsOf(const Runtime::Domain& domain) {
  // A first request creates an empty entry here; the id check below then stamps it or clears a
  // stale one.
  Lookups& entry = State().lookups[&domain];
  // A new domain may reuse the address of a forgotten one: its id tells them apart.
  if (entry.domainId != domain.Id()) entry = Lookups{domain.Id(), {}, {}};
  return entry;
}

}  // namespace

namespace ToolsLookup {

// Asks the source anew on each call and treats a domain that is not loaded, or is already
// unloading, as absent, so callers need only a null check.
Runtime::Domain* GameDomain() {
  const auto& source = State().domainSource;
  Runtime::Domain* domain = source ? source() : nullptr;
  return domain != nullptr && domain->IsLoaded() && !domain->IsUnloading() ? domain : nullptr;
}

// Because misses are kept too, a class that appears in the domain after a failed search stays
// unfound until the domain is forgotten.
Runtime::Class* FindType(const Runtime::Domain& domain, std::string_view fullName) {
  Lookups& lookups = LookupsOf(domain);
  std::string key(fullName);
  if (auto it = lookups.types.find(key); it != lookups.types.end()) return it->second;
  Runtime::Class* type = domain.FindClass(fullName);
  if (type == nullptr) type = domain.CoreClass(fullName);
  lookups.types.emplace(std::move(key), type);
  return type;
}

Runtime::Method* FindMethod(const Runtime::Class& type, std::string_view name, int paramCount) {
  // The class's own domain picks the cache, so classes of the same name in two domains do not
  // share entries.
  Lookups& lookups = LookupsOf(type.Owner());
  std::string key = type.FullName() + '\n' + std::string(name) + '\n' + std::to_string(paramCount);
  if (auto it = lookups.methods.find(key); it != lookups.methods.end()) return it->second;
  Runtime::Method* method = type.FindMethod(name, paramCount);
  lookups.methods.emplace(std::move(key), method);
  return method;
}

// The number of arguments selects the helper's overload, and the call passes no instance, so
// helpers have to be static.
Runtime::ObjectRef CallSupport(const Runtime::Domain& domain, std::string_view method,
                               std::span<const Runtime::Arg> args) {
  Runtime::Class* support = FindType(domain, "Kavra.Core.Internal.ToolsSupport");
  Runtime::Method* helper = support ? FindMethod(*support, method, static_cast<int>(args.size())) : nullptr;
  if (helper == nullptr)
    throw Engine::Exception(
        "System.TypeLoadException",
        "The framework facade has no Kavra.Core.Internal.ToolsSupport." + std::string(method) + ".");
  return helper->Invoke(Runtime::ObjectRef(), args);
}

// A class is tied to its assembly by comparing images; without a match the plain full name is
// returned.
std::string QualifiedName(const Runtime::Class& type) {
  for (const Runtime::Assembly* assembly : type.Owner().Assemblies())
    if (assembly->Image() == type.Image()) return type.FullName() + ", " + assembly->Name();
  return type.FullName();
}

// For "Ns.Type, Assembly" the scan stops at index 7 and looks up "Ns.Type"; the assembly part is
// ignored. In "List`1[[System.Int32, mscorlib]], mscorlib" the first comma is at depth 2 and is
// skipped.
Runtime::Class* FromQualifiedName(const Runtime::Domain& domain, std::string_view qualifiedName) {
  // Generic arguments are bracketed; the first comma outside brackets ends the type's own name.
  int depth = 0;
  size_t end = qualifiedName.size();
  for (size_t i = 0; i < qualifiedName.size(); ++i) {
    char c = qualifiedName[i];
    if (c == '[')
      ++depth;
    else if (c == ']')
      --depth;
    else if (c == ',' && depth == 0) {
      end = i;
      break;
    }
  }
  std::string_view fullName = qualifiedName.substr(0, end);
  if (fullName.find('[') != std::string_view::npos) return nullptr;  // closed generics and arrays have no class by name
  return FindType(domain, fullName);
}

void Forget(const Runtime::Domain& domain) { State().lookups.erase(&domain); }

}  // namespace ToolsLookup

// --- Sources ---------------------------------------------------------------------------------------------

void Tools::SetDomainSource(std::function<Runtime::Domain*()> source) { State().domainSource = std::move(source); }

void Tools::SetEditorDomainFactory(std::function<std::unique_ptr<Runtime::Domain>()> factory) {
  State().editorFactory = std::move(factory);
}

void Tools::SetLoadedScenesSource(std::function<std::vector<Engine::Scene>()> source) {
  State().scenesSource = std::move(source);
}

void Tools::SetEngineObjectWrapper(std::function<Runtime::ObjectRef(Engine::Object*)> wrapper) {
  State().engineWrapper = std::move(wrapper);
}

void Tools::ForgetDomain(const Runtime::Domain& domain) { ToolsLookup::Forget(domain); }

// Outside a running game each call builds a fresh editor domain and destroys the previous one, so
// classes and objects from an earlier call must not be used after it. Call it once per operation
// and keep the result.
Runtime::Domain* Tools::Domain() {
  if (Engine::Application::IsPlaying())
    if (Runtime::Domain* game = ToolsLookup::GameDomain()) return game;
  ToolsState& state = State();
  if (state.cacheDomain) {
    // Must precede the reset: it reads the domain, and the cached pointers would outlive their
    // owner.
    ToolsLookup::Forget(*state.cacheDomain);
    state.cacheDomain.reset();
  }
  if (!state.editorFactory) return nullptr;
  state.cacheDomain = state.editorFactory();
  return state.cacheDomain.get();
}

// While playing, the scenes come from the installed source, and without one nothing is visited;
// otherwise only the active scene counts.
void Tools::VisitTrackedRoots(const std::function<void(Engine::SceneObject&)>& visit) {
  std::vector<Engine::Scene> scenes;
  if (Engine::Application::IsPlaying()) {
    if (State().scenesSource) scenes = State().scenesSource();
  } else {
    scenes.push_back(Engine::SceneManager::Get().ActiveScene());
  }
  std::vector<Engine::SceneObject*> roots;
  for (const Engine::Scene& scene : scenes) {
    if (!scene.IsValid()) continue;
    roots.clear();
    scene.GetRootObjects(roots);
    // The roots were copied before the visits, and a visit may destroy a later one, so each is
    // checked just before its turn.
    for (Engine::SceneObject* root : roots)
      if (Engine::Object::IsAlive(root)) visit(*root);
  }
}

Runtime::ObjectRef ToolsLookup::WrapEngineObject(Engine::Object* object) {
  const auto& wrapper = State().engineWrapper;
  return wrapper && object ? wrapper(object) : Runtime::ObjectRef();
}

}  // namespace Kavra::Core
