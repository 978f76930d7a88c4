#pragma once
// A domain: the unit managed code runs and unloads in.
//
//   JitFlags         the compile mode a start-up asks for (kept on the domain, see below)
//   Domain           create, load assemblies from bytes or streams, find classes, unload
//   DomainScope      makes a domain current on the calling thread for a scope
//
// Managed code runs only in created domains, never in the root domain. Each new domain loads the facade
// assemblies first (Host options) and fills its HostCache from them.
//
// Unloading, in this order: the HostCache is marked invalid, the engine-object wrappers are let go, every
// GcHandle still held into the domain is released (so none dangles), the host's class, method and assembly
// wrappers of the domain are dropped, and the runtime unloads the domain. Pointers to Assembly, Class,
// Method, Field and Property of a domain stay valid until then and not after.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "runtime/host_cache.h"
#include "runtime/mono_fwd.h"
#include "runtime/object_ref.h"
#include "runtime/wrapper_table.h"

namespace Runtime {

class Assembly;
class Class;
class HandleRegistry;
class Method;
class Field;
class Property;

// The compile-mode flags a start-up hands to its domain. The runtime's JIT mode is process-wide and fixed at
// start, so a domain only keeps the value for whoever asks; it changes nothing in how code runs.
enum class JitFlags : int32_t { None = 0, JITOnDemand = 1, JITImmediately = 2, NoJIT = 4, ForceInline = 8 };

// Reads a stream's next bytes into buffer; returns how many were read, 0 at the end.
using ReadFunction = std::function<std::size_t(std::byte* buffer, std::size_t count)>;

class Domain {
 public:
  // A new domain with the facade assemblies loaded. Throws Engine::Exception when the host has not started
  // (System.InvalidOperationException) or a facade cannot be loaded (System.IO.FileNotFoundException,
  // System.BadImageFormatException).
  [[nodiscard]] static std::unique_ptr<Domain> Create(std::string name, JitFlags compileMode = JitFlags::JITOnDemand);
  // Unloads the domain if it is still loaded; a failure to unload is logged.
  ~Domain();
  Domain(const Domain&) = delete;
  Domain& operator=(const Domain&) = delete;

  const std::string& Name() const { return name_; }
  JitFlags CompileMode() const { return compileMode_; }
  int32_t Id() const { return id_; }
  bool IsLoaded() const { return raw_ != nullptr; }
  MonoDomain* Raw() const { return raw_; }

  // Loads an assembly from its image bytes (no file), with optional debug symbols (mcs's .mdb bytes) so that
  // managed stack traces carry files and lines. A failure throws Engine::Exception carrying the runtime's
  // text: System.BadImageFormatException for bytes the runtime refuses (damaged, truncated, not an assembly)
  // or symbols that do not belong to the image, System.InvalidOperationException when an assembly of that
  // name is already loaded here. The image is checked before the runtime sees it (runtime/image_check.h),
  // and once loaded every type it defines or refers to must resolve; an assembly refused for that stays
  // with the runtime, so a domain is not reused after such a refusal.
  Assembly& LoadAssembly(std::span<const std::byte> image, std::span<const std::byte> symbols = {});
  // The same, reading each stream to its end first (System.IO.IOException when a stream fails).
  Assembly& LoadAssembly(std::istream& image, std::istream* symbols = nullptr);
  Assembly& LoadAssembly(const ReadFunction& image, const ReadFunction& symbols = nullptr);

  // The loaded assemblies, facades first, in load order.
  const std::vector<Assembly*>& Assemblies() const { return assemblies_; }
  // By assembly name ("HotUpdateScripts"); null when none.
  Assembly* FindAssembly(std::string_view name) const;
  // A class by full name ("Ns.Outer+Inner") in any loaded assembly, in load order; null when none.
  Class* FindClass(std::string_view fullName) const;
  // A class of the core library ("System.Exception"); null when none.
  Class* CoreClass(std::string_view fullName) const;
  // The wrapper of a runtime class of this domain. Never null for a non-null class.
  Class& Wrap(MonoClass* klass) const;
  Method& Wrap(MonoMethod* method) const;
  Field& Wrap(MonoClassField* field) const;
  Property& Wrap(MonoProperty* property) const;
  // The class of a non-null object of this domain.
  Class& ClassOf(ObjectRef object) const;

  // The facade classes and helper methods the host itself calls.
  const HostCache& Cache() const { return cache_; }
  // How many GcHandles into this domain native code holds.
  std::size_t LiveHandleCount() const;
  const std::shared_ptr<HandleRegistry>& Handles() const { return handles_; }
  // The managed wrappers of engine objects made in this domain; emptied before the handles are released.
  WrapperTable& Wrappers() const { return wrappers_; }
  // A managed string in this domain.
  ObjectRef NewString(std::string_view utf8) const;

  // Unloads now (see the order above); a second call does nothing. Throws Engine::Exception
  // (System.InvalidOperationException) when called from inside this domain's own managed code, and a
  // ManagedException when the runtime fails to unload.
  void Unload();
  bool IsUnloading() const { return unloading_; }

  // The Domain of a runtime domain created by this host; null for the root domain or an unknown one.
  static Domain* FromRaw(MonoDomain* raw);
  // The Domain the calling thread is in (an internal call's caller's); null for the root domain.
  static Domain* Current();

 private:
  Domain(std::string name, JitFlags compileMode);
  Assembly& LoadFacade(const std::string& path);
  Assembly& Adopt(MonoAssembly* assembly, bool facade, std::vector<std::byte> symbols);
  void ReleaseAll();

  std::string name_;
  JitFlags compileMode_;
  int32_t id_ = 0;
  MonoDomain* raw_ = nullptr;
  bool unloading_ = false;
  HostCache cache_;
  std::shared_ptr<HandleRegistry> handles_;
  mutable WrapperTable wrappers_;
  std::vector<std::unique_ptr<Assembly>> ownedAssemblies_;
  std::vector<Assembly*> assemblies_;

  // Wrappers, created on first use. Keys are runtime metadata, which never moves.
  mutable std::mutex wrapMutex_;
  mutable std::unordered_map<MonoClass*, std::unique_ptr<Class>> classes_;
  mutable std::unordered_map<MonoMethod*, std::unique_ptr<Method>> methods_;
  mutable std::unordered_map<MonoClassField*, std::unique_ptr<Field>> fields_;
  mutable std::unordered_map<MonoProperty*, std::unique_ptr<Property>> properties_;
};

// Makes `domain` the current domain of the calling thread (attaching the thread first when needed) and
// restores the previous one at scope end. Cheap when the domain is current already.
class [[nodiscard]] DomainScope {
 public:
  explicit DomainScope(const Domain& domain);
  explicit DomainScope(MonoDomain* domain);  // any runtime domain, the root domain included
  ~DomainScope();
  DomainScope(const DomainScope&) = delete;
  DomainScope& operator=(const DomainScope&) = delete;

 private:
  MonoDomain* previous_ = nullptr;
};

}  // namespace Runtime
