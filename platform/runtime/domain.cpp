/*
 * Creates runtime domains, loads assemblies into them and keeps one wrapper per domain for a
 * runtime class, method, field or property. Create makes the runtime domain from the root domain,
 * enters it in a process-wide map that FromRaw reads, then loads the facades. Both ways of loading
 * check the bytes first and end in Adopt, whose list the lookups walk in order. A DomainScope puts
 * the calling thread in the right domain and refuses one that has been unloaded. Unload drops the
 * native state first and calls the runtime last.
 */
#include "runtime/domain.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <istream>
#include <iterator>

#include "engine/log.h"
#include "runtime/assembly.h"
#include "runtime/class.h"
#include "runtime/handle_registry.h"
#include "runtime/host.h"
#include "runtime/image_check.h"
#include "runtime/managed_exception.h"
#include "runtime/member.h"
#include "runtime/method.h"
#include "runtime/mono_api.h"
#include "runtime/thread_attach.h"
#include "runtime/thread_state.h"

namespace Runtime {

namespace {
using detail::Error;

// Guards g_domains, which Create fills and Unload empties, possibly on different threads.
std::mutex g_domainsMutex;
std::unordered_map<MonoDomain*, Domain*> g_domains;
// Shared by the whole process, not kept per domain: a counter in each domain would repeat names,
// and the runtime shares images by name.
std::atomic<uint64_t> g_imageSerial{0};

std::vector<std::byte> ReadAll(const ReadFunction& read) {
  std::vector<std::byte> bytes;
  std::byte chunk[64 * 1024];
  for (;;) {
    std::size_t n = read(chunk, sizeof chunk);
    if (n == 0) break;
    // A count above the chunk size would make the insert below read past the end of the chunk.
    if (n > sizeof chunk) throw Error("System.IO.IOException", "A stream reported more bytes than it was asked for.");
    bytes.insert(bytes.end(), chunk, chunk + n);
  }
  return bytes;
}

// A short last read sets the stream's fail bit, so bad() alone tells an error from the end. A
// stream of 100,000 bytes gives 65,536, then 34,464, then 0, which ends the loop.
std::vector<std::byte> ReadAll(std::istream& in) {
  return ReadAll([&in](std::byte* buffer, std::size_t count) -> std::size_t {
    in.read(reinterpret_cast<char*>(buffer), static_cast<std::streamsize>(count));
    if (in.bad()) throw Error("System.IO.IOException", "Reading the assembly stream failed.");
    return static_cast<std::size_t>(in.gcount());
  });
}

// The first type of the image that does not resolve, as the runtime's error; empty when all do.
std::string UnresolvedType(MonoImage* image) {
  struct Table {
    int table;
    uint32_t token;
    MonoClass* (*resolve)(MonoImage*, uint32_t, MonoError*);
  };
  for (const Table& t : {Table{MONO_TABLE_TYPEREF, MONO_TOKEN_TYPE_REF, &mono_class_from_typeref_checked},
                         Table{MONO_TABLE_TYPEDEF, MONO_TOKEN_TYPE_DEF, &mono_class_get_checked}}) {
    const int rows = mono_image_get_table_rows(image, t.table);
    // Metadata rows count from 1, and a token is the table's tag with the row in its low bits: row
    // 3 of the type references is 0x01000003.
    for (int row = 1; row <= rows; ++row) {
      MonoError error;
      MonoClass* klass = t.resolve(image, t.token | static_cast<uint32_t>(row), &error);
      if (!mono_error_ok(&error)) {
        // The text belongs to the error, so it is copied before the cleanup frees it.
        std::string message =
            mono_error_get_message(&error) ? mono_error_get_message(&error) : "a type does not resolve";
        mono_error_cleanup(&error);
        return message;
      }
      // A null class without an error counts as unresolved too.
      if (!klass) return "a type does not resolve";
    }
  }
  return {};
}

// The runtime's symbol reader trusts the sizes and offsets inside the symbol data. Refuse data that is not
// .mdb symbols, or whose header says it is longer than it is.
std::string SymbolDamage(std::span<const std::byte> symbols) {
  // Reads a little-endian value byte by byte, so neither alignment nor the machine's byte order
  // matters: 14 A6 7F FD gives 0xFD7FA614. It checks no bounds; the size test below must come
  // before the first call.
  auto i32 = [&](std::size_t at) {
    uint32_t v = 0;
    for (int b = 3; b >= 0; --b) v = v << 8 | std::to_integer<uint32_t>(symbols[at + static_cast<std::size_t>(b)]);
    return v;
  };
  constexpr std::size_t kHeader = 8 + 4 + 4 + 16;  // magic, major and minor version, module id
  constexpr std::size_t kOffsetTable = 20 * 4;
  // The two parts are 32 and 80 bytes, so anything under 112 bytes is refused, and the reads of
  // the magic and the table fields stay inside the data.
  if (symbols.size() < kHeader + kOffsetTable) return "they are too short to be symbol data";
  if (i32(0) != 0xfd7fa614u || i32(4) != 0x45e82623u) return "they are not symbol data";
  // Field 14 lies at 32 + 4 * 14 = 88. The sums of offset and size below are made in 64 bits:
  // 0xFFFFFFF0 + 0x20 would wrap to 0x10 in 32 bits and pass as a small range.
  auto field = [&](int index) { return i32(kHeader + 4 * static_cast<std::size_t>(index)); };
  // The header must state the exact size, so extra bytes at the end are refused as well.
  if (field(0) != symbols.size()) return "they are cut short";
  // (offset, size) of the data section and of the compile-unit, source, method and scope tables.
  for (auto [offset, size] : {std::pair{1, 2}, {4, 5}, {7, 8}, {10, 11}, {14, 15}})
    if (uint64_t{field(offset)} + field(size) > symbols.size()) return "they are damaged";
  return {};
}

// Accepts either symbol form the debug handle can hold: a loaded .mdb symbol file or a portable
// one.
bool SymbolsLoaded(MonoImage* image) {
  MonoDebugHandle* handle = mono_debug_get_handle(image);
  return handle && ((handle->symfile && mono_debug_symfile_is_loaded(handle->symfile)) || handle->ppdb);
}
}  // namespace

// --- Creation ----------------------------------------------------------------------------------------

Domain::Domain(std::string name, JitFlags compileMode)
    : name_(std::move(name)), compileMode_(compileMode), handles_(std::make_shared<HandleRegistry>(*this)) {}

// Works in three stages: the runtime domain is created, it is registered, and then the facades and
// the cache are filled. A failure in the last stage unloads the half-built domain before the error
// reaches the caller.
std::unique_ptr<Domain> Domain::Create(std::string name, JitFlags compileMode) {
  Host& host = Host::Get();
  EnsureThreadAttached();
  std::unique_ptr<Domain> domain(new Domain(std::move(name), compileMode));
  {
    DomainScope root(host.RootDomain());
    // A domain without a configuration file cannot initialise the runtime's configuration system, which the
    // XML serializer and others read; the file need not exist.
    std::string config = (host.Options().facadeDirectory / "HotUpdateScripts.config").string();
    domain->raw_ = mono_domain_create_appdomain(const_cast<char*>(domain->name_.c_str()), config.data());
  }
  if (!domain->raw_)
    throw Error("System.InvalidOperationException", "The runtime could not create the domain '" + domain->name_ + "'.");
  domain->id_ = mono_domain_get_id(domain->raw_);
  {
    // Registered before the facades load, so FromRaw and Current already find the domain while
    // they and the cache are set up.
    std::lock_guard lock(g_domainsMutex);
    g_domains[domain->raw_] = domain.get();
  }
  try {
    for (const auto& path : host.FacadePaths()) domain->LoadFacade(path.string());
    domain->cache_ = BuildHostCache(*domain);
  } catch (...) {
    // A second failure while unloading is dropped, so that the rethrow below reports the error
    // that stopped the creation.
    try {
      domain->Unload();
    } catch (...) {
    }
    throw;
  }
  return domain;
}

Domain::~Domain() {
  if (!raw_) return;
  // An exception leaving a destructor would end the process, so a failed unload is logged instead.
  try {
    Unload();
  } catch (...) {
    Engine::Debug::LogError("The domain '" + name_ +
                            "' failed to unload: " + Engine::Exception::FromCurrent().Describe());
  }
}

// The root domain is not found because Create alone adds entries. The lock covers the lookup and
// not the use of the result, so the caller must make sure the Domain is not destroyed meanwhile.
Domain* Domain::FromRaw(MonoDomain* raw) {
  std::lock_guard lock(g_domainsMutex);
  auto it = g_domains.find(raw);
  return it == g_domains.end() ? nullptr : it->second;
}

Domain* Domain::Current() { return FromRaw(mono_domain_get()); }

// --- Loading -----------------------------------------------------------------------------------------

Assembly& Domain::LoadFacade(const std::string& path) {
  if (!std::filesystem::is_regular_file(path))
    throw Error("System.IO.FileNotFoundException", "The facade assembly " + path + " is missing.");
  {
    // These bytes serve the check alone; the stream is closed at the end of the block, before the
    // runtime opens the file by its path.
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::byte> bytes = ReadAll(in);
    if (std::string damage = CheckAssemblyImage(bytes); !damage.empty())
      throw Error("System.BadImageFormatException",
                  "The facade assembly " + path + " cannot be loaded: " + damage + ".");
  }
  DomainScope scope(*this);
  // Facades load from their files: their images are shared by every domain, and their symbols are found
  // beside them.
  MonoAssembly* assembly = mono_domain_assembly_open(raw_, path.c_str());
  if (!assembly) throw Error("System.BadImageFormatException", "The facade assembly " + path + " cannot be loaded.");
  return Adopt(assembly, true, {});
}

// Up to the call that loads the assembly, a failure can be undone by closing the image, which is
// what fail does. After that call the runtime has the assembly, so a type that does not resolve
// leads to a refusal and not to a rollback.
Assembly& Domain::LoadAssembly(std::span<const std::byte> image, std::span<const std::byte> symbols) {
  if (!raw_) throw Error("System.InvalidOperationException", "The domain '" + name_ + "' has been unloaded.");
  if (image.empty()) throw Error("System.BadImageFormatException", "Cannot load an assembly from an empty image.");
  if (std::string damage = CheckAssemblyImage(image); !damage.empty())
    throw Error("System.BadImageFormatException", "Cannot load the assembly: " + damage + ".");
  DomainScope scope(*this);
  // Every image loaded from memory gets a name of its own: the runtime shares images by name, and a second
  // image under a used name would come back as the first one's code.
  std::string unique = "memory-assembly-" + std::to_string(++g_imageSerial);
  MonoImageOpenStatus status = MONO_IMAGE_OK;
  // The true asks the runtime to copy the bytes, so the caller's span need not outlive this call.
  MonoImage* raw =
      mono_image_open_from_data_with_name(const_cast<char*>(reinterpret_cast<const char*>(image.data())),
                                          static_cast<uint32_t>(image.size()), true, &status, false, unique.c_str());
  if (!raw)
    throw Error("System.BadImageFormatException",
                std::string("Cannot load the assembly: ") + mono_image_strerror(status) + ".");
  std::string name = mono_image_get_name(raw) ? mono_image_get_name(raw) : "";
  // Releases the image and builds the error for the caller to throw. It gives up the reference
  // held in raw, so it may run once at most and raw must not be used afterwards.
  auto fail = [&](std::string_view type, std::string message) {
    mono_debug_close_image(raw);
    mono_image_close(raw);
    return Error(type, std::move(message));
  };
  if (name.empty())
    throw fail("System.BadImageFormatException", "Cannot load the assembly: the image has no assembly manifest.");
  // The facades are in the same list, so an assembly cannot take the name of a facade either.
  if (FindAssembly(name))
    throw fail("System.InvalidOperationException",
               "An assembly named '" + name + "' is loaded in the domain '" + name_ + "' already.");
  // The symbol reader is given a pointer into this copy, so the copy and not the caller's span
  // must stay in place. Moving the vector into Adopt keeps its buffer at the same address.
  std::vector<std::byte> symbolCopy(symbols.begin(), symbols.end());
  if (!symbolCopy.empty() && mono_debug_enabled()) {
    if (std::string damage = SymbolDamage(symbolCopy); !damage.empty())
      throw fail("System.BadImageFormatException",
                 "The debug symbols of '" + name + "' cannot be used: " + damage + ".");
    mono_debug_open_image_from_memory(raw, reinterpret_cast<const mono_byte*>(symbolCopy.data()),
                                      static_cast<int>(symbolCopy.size()));
    // The open call gives no result here, so success is read back from the debug handle. The
    // earlier check looked at the layout alone and could not tell whether the symbols match this
    // image.
    if (!SymbolsLoaded(raw))
      throw fail("System.BadImageFormatException",
                 "The debug symbols do not belong to the assembly '" + name + "' or are damaged.");
  }
  MonoAssembly* assembly = mono_assembly_load_from_full(raw, unique.c_str(), &status, false);
  if (!assembly)
    throw fail("System.BadImageFormatException",
               "Cannot load the assembly '" + name + "': " + mono_image_strerror(status) + ".");
  // Every type it defines or refers to must resolve: later lookups of the runtime stop the process on a
  // type that does not. A refused assembly is never handed out.
  if (std::string unresolved = UnresolvedType(raw); !unresolved.empty()) {
    mono_image_close(raw);
    throw Error("System.BadImageFormatException", "Cannot load the assembly '" + name + "': " + unresolved + ".");
  }
  mono_image_close(raw);  // the assembly holds its own reference
  return Adopt(assembly, false, std::move(symbolCopy));
}

Assembly& Domain::LoadAssembly(std::istream& image, std::istream* symbols) {
  // Both streams are read to the end before anything is loaded, so a read error leaves the domain
  // as it was. Without a symbol stream the symbol bytes stay empty, which the span overload takes
  // as no symbols.
  std::vector<std::byte> bytes = ReadAll(image);
  std::vector<std::byte> symbolBytes;
  if (symbols) symbolBytes = ReadAll(*symbols);
  return LoadAssembly(bytes, symbolBytes);
}

Assembly& Domain::LoadAssembly(const ReadFunction& image, const ReadFunction& symbols) {
  std::vector<std::byte> bytes = ReadAll(image);
  std::vector<std::byte> symbolBytes;
  if (symbols) symbolBytes = ReadAll(symbols);
  return LoadAssembly(bytes, symbolBytes);
}

Assembly& Domain::Adopt(MonoAssembly* assembly, bool facade, std::vector<std::byte> symbols) {
  // One vector owns the assemblies and the other lists them in the same order for callers. Each
  // Assembly is allocated on its own, so references to it survive the growth of the vectors.
  ownedAssemblies_.push_back(std::make_unique<Assembly>(*this, assembly, facade, std::move(symbols)));
  assemblies_.push_back(ownedAssemblies_.back().get());
  return *assemblies_.back();
}

// --- Lookup ------------------------------------------------------------------------------------------

Assembly* Domain::FindAssembly(std::string_view name) const {
  for (Assembly* a : assemblies_)
    if (a->Name() == name) return a;
  return nullptr;
}

Class* Domain::FindClass(std::string_view fullName) const {
  // The first match wins: a facade's class hides one of the same full name in an assembly loaded
  // later.
  for (Assembly* a : assemblies_)
    if (Class* k = a->FindClass(fullName)) return k;
  return nullptr;
}

Class* Domain::CoreClass(std::string_view fullName) const {
  std::string name(fullName);
  std::string ns;
  // Splits at the last dot: "System.Collections.ArrayList" becomes "System.Collections" and
  // "ArrayList". A name without a dot is looked up in the empty namespace.
  if (auto dot = name.rfind('.'); dot != std::string::npos) {
    ns = name.substr(0, dot);
    name = name.substr(dot + 1);
  }
  MonoClass* k = mono_class_from_name(mono_get_corlib(), ns.c_str(), name.c_str());
  return k ? &Wrap(k) : nullptr;
}

namespace {
// The wrapper of `key` in `map`, made on first use. It is made outside the lock, since making one may wrap
// others (a property wraps its accessors); when two threads race, the first one stored wins.
template <typename Map, typename Make>
auto& WrapOnce(std::mutex& mutex, Map& map, typename Map::key_type key, Make make) {
  {
    std::lock_guard lock(mutex);
    if (auto it = map.find(key); it != map.end()) return *it->second;
  }
  // The mutex is not recursive, so a make that wraps something else would deadlock if it ran under
  // the lock.
  auto made = make();
  std::lock_guard lock(mutex);
  // Finds the other thread's wrapper or adds an empty slot. The loser's own wrapper is destroyed
  // on return, after the lock is released. The wrapper sits behind a unique_ptr, so the reference
  // stays valid when the map rehashes.
  auto& slot = map[key];
  if (!slot) slot = std::move(made);
  return *slot;
}
}  // namespace

Class& Domain::Wrap(MonoClass* klass) const {
  // Throws once the domain is unloaded, so no wrapper is added to the cleared maps after that.
  DomainScope scope(*this);
  return WrapOnce(wrapMutex_, classes_, klass, [&] { return std::make_unique<Class>(*this, klass); });
}

Method& Domain::Wrap(MonoMethod* method) const {
  DomainScope scope(*this);
  // The owner is wrapped first because the Method is built with a reference to it, and it must
  // outlive the Method.
  Class& owner = Wrap(mono_method_get_class(method));
  return WrapOnce(wrapMutex_, methods_, method, [&] { return std::make_unique<Method>(owner, method); });
}

Field& Domain::Wrap(MonoClassField* field) const {
  DomainScope scope(*this);
  Class& klass = Wrap(mono_field_get_parent(field));  // the declaring class, also for inherited lookups
  return WrapOnce(wrapMutex_, fields_, field, [&] { return std::make_unique<Field>(klass, field); });
}

Property& Domain::Wrap(MonoProperty* property) const {
  DomainScope scope(*this);
  Class& klass = Wrap(mono_property_get_parent(property));
  return WrapOnce(wrapMutex_, properties_, property, [&] { return std::make_unique<Property>(klass, property); });
}

Class& Domain::ClassOf(ObjectRef object) const {
  if (!object) throw Engine::Exception::NullReference();
  return Wrap(mono_object_get_class(object.Raw()));
}

std::size_t Domain::LiveHandleCount() const { return handles_->Count(); }

ObjectRef Domain::NewString(std::string_view utf8) const {
  DomainScope scope(*this);
  // The length is passed along, so the text needs no terminator. Nothing here roots the new
  // string; a caller that keeps it needs a GcHandle.
  return ObjectRef(
      reinterpret_cast<MonoObject*>(mono_string_new_len(raw_, utf8.data(), static_cast<unsigned>(utf8.size()))));
}

// --- Unloading ---------------------------------------------------------------------------------------

void Domain::ReleaseAll() {
  cache_.Reset();
  wrappers_.Clear();
  handles_->ReleaseAll();
  std::lock_guard lock(wrapMutex_);
  // Cleared from dependent to owner: properties wrap methods, and all three kinds are built with a
  // reference to their class, so the classes go last.
  properties_.clear();
  fields_.clear();
  methods_.clear();
  classes_.clear();
}

void Domain::Unload() {
  if (!raw_) return;
  EnsureThreadAttached();
  // Looks at the calling thread alone, and comes before any state changes, so a refused call
  // leaves the domain usable.
  if (mono_domain_get() == raw_)
    throw Error("System.InvalidOperationException",
                "The domain '" + name_ + "' cannot unload itself from inside its own managed code.");
  unloading_ = true;
  ReleaseAll();
  assemblies_.clear();
  ownedAssemblies_.clear();
  MonoDomain* raw = raw_;
  // Cleared before the runtime is called: from here on a DomainScope on this domain throws, and
  // neither a second Unload nor the destructor tries again, even when the runtime reports a
  // failure.
  raw_ = nullptr;
  {
    std::lock_guard lock(g_domainsMutex);
    g_domains.erase(raw);
  }
  MonoObject* exception = nullptr;
  {
    // The thread must not stand in the domain that is being torn down.
    DomainScope root(Host::Get().RootDomain());
    // Unlike most entry points, the runtime's unload does not enter the running state itself, and aborts
    // the process ("Cannot transition thread … from STATE_BLOCKING") when called without it.
    void* cookie = detail::EnterRunning();
    mono_domain_try_unload(raw, &exception);
    detail::LeaveRunning(cookie);
  }
  if (exception) throw ManagedException::FromObject(ObjectRef(exception));
}

// --- DomainScope -------------------------------------------------------------------------------------

DomainScope::DomainScope(const Domain& domain) {
  if (!domain.IsLoaded())
    throw Error("System.InvalidOperationException", "The domain '" + domain.Name() + "' has been unloaded.");
  EnsureThreadAttached();
  MonoDomain* current = mono_domain_get();
  // Leaves previous_ null, so the destructor does nothing and nested scopes on one domain cost no
  // switch.
  if (current == domain.Raw()) return;
  if (!mono_domain_set(domain.Raw(), false))
    throw Error("System.InvalidOperationException", "The domain '" + domain.Name() + "' is unloading.");
  // Recorded after the switch has succeeded, so there is something to restore exactly when the
  // domain changed.
  previous_ = current;
}

DomainScope::DomainScope(MonoDomain* domain) {
  EnsureThreadAttached();
  MonoDomain* current = mono_domain_get();
  if (current == domain) return;
  if (!mono_domain_set(domain, false)) throw Error("System.InvalidOperationException", "The domain is unloading.");
  previous_ = current;
}

DomainScope::~DomainScope() {
  // The true forces the switch, so the thread gets back to its earlier domain even if that one has
  // begun to unload.
  if (previous_) mono_domain_set(previous_, true);
}

}  // namespace Runtime
