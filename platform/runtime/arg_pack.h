#pragma once
// Turns Args into the forms the runtime expects, after checking them against the target's managed type.
// Internal to the host; includes the runtime's headers.

#include <cstdint>
#include <string>

#include "runtime/arg.h"
#include "runtime/mono_api.h"

namespace Runtime::detail {

// Storage for one packed argument. It must live on the stack of the call that uses it: it may hold a new
// managed string or box, which the collector sees only there.
struct ArgSlot {
  union {
    int64_t i;
    uint64_t u;
    float f;
    double d;
    MonoObject* object;
  };
  ArgSlot() : u(0) {}
};

// The packed form, as both runtime invokes and field setters take it: for value types a pointer to the value,
// for references the object itself.
struct PackedArg {
  void* value = nullptr;
};

// Names a slot in error messages ("argument 2 of Ns.Type.Method", "field Ns.Type.name"), built only on error.
struct SlotName {
  const char* kind;           // "argument", "field", "value of property"
  const std::string* owner;   // the class's full name
  const std::string* member;  // the member's name
  int index = 0;              // 1-based for arguments, 0 otherwise
  std::string Text() const;
};

// Packs `arg` for a slot of managed type `type` in `domain` (the current domain). Throws Engine::Exception
// (System.ArgumentException) naming the slot.
PackedArg PackArg(MonoDomain* domain, MonoType* type, const Arg& arg, ArgSlot& slot, const SlotName& what);

}  // namespace Runtime::detail
