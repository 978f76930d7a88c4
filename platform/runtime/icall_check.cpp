/*
 * Compares the internal-call methods declared in managed assemblies with the registered native
 * entries. The managed methods are first flattened into ManagedCall records; each is then matched
 * to an entry by name and, if the entry recorded a signature, by type. Managed calls without an
 * entry, differing types and entries that nothing bound to end up in separate lists of the result.
 */
#include "runtime/icall_check.h"

#include <unordered_map>
#include <unordered_set>

#include "runtime/assembly.h"
#include "runtime/class.h"
#include "runtime/method.h"
#include "runtime/mono_api.h"

namespace Runtime {

namespace {

// What a native type name must be to pass this managed one.
struct ManagedSlot {
  std::string name;      // as the managed method declares it (enums by their own name)
  std::string passedAs;  // enums by their underlying number
  bool reference = false;
  bool byRef = false;
};

ManagedSlot SlotOf(MonoType* type) {
  ManagedSlot slot;
  slot.name = detail::TypeFullName(type);
  slot.byRef = mono_type_is_byref(type);
  MonoClass* klass = mono_class_from_mono_type(type);
  slot.passedAs = slot.name;
  // An enum is replaced by its underlying type: an enum over int keeps its own name in `name` but
  // gets "System.Int32" in `passedAs`. A by-ref enum is left as it is, since Passes refuses by-ref
  // slots anyway.
  if (klass && !slot.byRef && mono_class_is_enum(klass))
    slot.passedAs = detail::TypeFullName(mono_class_enum_basetype(klass));
  slot.reference = klass && !mono_class_is_valuetype(klass) && slot.name != "System.Void";
  return slot;
}

bool Passes(const std::string& native, const ManagedSlot& managed) {
  if (managed.byRef) return false;
  // Native "object" takes a slot of any reference type, such as a string. The reverse does not
  // hold: a native "System.String" needs a managed slot of exactly that name.
  if (native == "object") return managed.reference;
  return native == managed.passedAs;
}

// Gives text such as "System.Void(System.Int32, object)" for the mismatch report.
std::string Describe(const std::string& result, const std::vector<std::string>& params) {
  std::string text = result + "(";
  for (std::size_t i = 0; i < params.size(); ++i) text += (i ? ", " : "") + params[i];
  return text + ")";
}

struct ManagedCall {
  std::string bareName;
  std::string signatureName;
  std::vector<ManagedSlot> params;  // `this` first for an instance method
  ManagedSlot result;
};

std::vector<ManagedCall> InternalCallsOf(std::span<const Assembly* const> assemblies) {
  std::vector<ManagedCall> calls;
  for (const Assembly* assembly : assemblies) {
    for (Class* klass : assembly->Types()) {
      for (Method* method : klass->Methods()) {
        if (!method->IsInternalCall()) continue;
        ManagedCall call;
        call.bareName = klass->MetadataName() + "::" + method->Name();
        MonoMethodSignature* signature = mono_method_signature(method->Raw());
        detail::MonoText desc(mono_signature_get_desc(signature, true));
        call.signatureName = call.bareName + "(" + (desc ? desc.get() : "") + ")";
        // The runtime passes the instance as the first argument, so the native function needs a
        // leading "object" parameter. An entry for an instance method that omits it fails on the
        // parameter count.
        if (!method->IsStatic()) call.params.push_back({klass->FullName(), "object", true, false});
        // The iterator must start null; the runtime advances it with each parameter and returns
        // null after the last.
        void* iter = nullptr;
        while (MonoType* type = mono_signature_get_params(signature, &iter)) call.params.push_back(SlotOf(type));
        call.result = SlotOf(mono_signature_get_return_type(signature));
        calls.push_back(std::move(call));
      }
    }
  }
  return calls;
}

bool Matches(const IcallSignature& native, const ManagedCall& managed) {
  if (native.params.size() != managed.params.size()) return false;
  for (std::size_t i = 0; i < native.params.size(); ++i)
    if (!Passes(native.params[i], managed.params[i])) return false;
  if (managed.result.name == "System.Void") return native.result == "System.Void";
  return Passes(native.result, managed.result);
}

}  // namespace

IcallDrift CompareInternalCalls(std::span<const IcallEntry> entries, std::span<const Assembly* const> assemblies) {
  std::unordered_map<std::string, const IcallEntry*> byName;
  // The map points into `entries`, which must stay in place during the comparison. Of two entries
  // with one name, emplace keeps the first.
  for (const IcallEntry& entry : entries) byName.emplace(entry.method, &entry);

  IcallDrift drift;
  std::unordered_set<std::string> bound;
  for (const ManagedCall& call : InternalCallsOf(assemblies)) {
    // The overload's own form goes first: "Ns.C::Print(string)" is tried before "Ns.C::Print". A
    // bare entry can therefore serve several overloads.
    auto found = byName.find(call.signatureName);
    if (found == byName.end()) found = byName.find(call.bareName);
    if (found == byName.end()) {
      drift.unbound.push_back(call.signatureName);
      continue;
    }
    // Recorded before the types are compared, so an entry with wrong types is listed as mismatched
    // and not as orphaned too.
    bound.insert(found->first);
    const IcallEntry& entry = *found->second;
    if (!entry.signature) continue;  // nothing recorded to compare
    IcallSignature native = entry.signature();
    if (Matches(native, call)) continue;
    std::vector<std::string> managedParams;
    for (const ManagedSlot& slot : call.params) managedParams.push_back(slot.name);
    drift.mismatched.push_back(call.signatureName + ": managed " + Describe(call.result.name, managedParams) +
                               ", native " + Describe(native.result, native.params));
  }
  // A bare entry also counts as orphaned when each overload of its name has an entry of its own
  // signature form.
  for (const IcallEntry& entry : entries)
    if (!bound.count(entry.method)) drift.orphaned.push_back(entry.method);
  return drift;
}

}  // namespace Runtime
