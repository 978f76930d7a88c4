#pragma once
// A loaded assembly: its type table and class lookup by full name.

#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "runtime/mono_fwd.h"

namespace Runtime {

class Class;
class Domain;

class Assembly {
 public:
  Assembly(Domain& owner, MonoAssembly* raw, bool facade, std::vector<std::byte> symbols);
  Assembly(const Assembly&) = delete;
  Assembly& operator=(const Assembly&) = delete;

  Domain& Owner() const { return *owner_; }
  MonoAssembly* Raw() const { return raw_; }
  MonoImage* Image() const { return image_; }
  // The assembly's own name ("HotUpdateScripts").
  const std::string& Name() const { return name_; }
  bool IsFacade() const { return facade_; }
  // Whether debug symbols were loaded for it (files and lines in its stack traces).
  bool HasSymbols() const;

  // A class by full name: "Ns.Type", nested types as "Ns.Outer+Inner" (or "Ns.Outer/Inner"), generic
  // definitions with their arity ("Ns.List`1"). Null when the assembly defines no such type. Memoised,
  // misses included.
  Class* FindClass(std::string_view fullName) const;
  // Every type the assembly defines, nested ones included, in metadata order (the module type excluded).
  std::vector<Class*> Types() const;

 private:
  Class* Lookup(std::string_view fullName) const;

  Domain* owner_;
  MonoAssembly* raw_;
  MonoImage* image_;
  std::string name_;
  bool facade_;
  std::vector<std::byte> symbols_;  // kept for the life of the assembly: the symbol reader may refer to it
  mutable std::mutex mutex_;
  mutable std::unordered_map<std::string, Class*> byName_;
};

}  // namespace Runtime
