#pragma once
// The managed and native sides of the internal calls, compared both ways and by type.
//
// A managed internal call binds to the entry of its signature form ("Print(string)") if there is one, else to
// the entry of its bare name, as the runtime binds it. The entry's C++ types (IcallSignature) must then name
// the managed method's types: an enum passes as its underlying number, "object" stands for any reference type,
// and a by-ref parameter matches nothing (no C++ form passes one).

#include <span>
#include <string>
#include <vector>

#include "runtime/icall.h"

namespace Runtime {

class Assembly;

struct IcallDrift {
  // "Ns.Class::Method(signature)" of managed internal calls with no entry.
  std::vector<std::string> unbound;
  // "Ns.Class::Method(signature): managed R(P…), native R(P…)" where the types differ.
  std::vector<std::string> mismatched;
  // Full names of entries that no managed internal call of the assemblies binds to.
  std::vector<std::string> orphaned;

  bool Empty() const { return unbound.empty() && mismatched.empty() && orphaned.empty(); }
};

IcallDrift CompareInternalCalls(std::span<const IcallEntry> entries, std::span<const Assembly* const> assemblies);

}  // namespace Runtime
