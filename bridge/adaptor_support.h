#pragma once
// Small pieces the adaptor components share.
//
//   GameMethod      a method of a managed class written in the game's code (the facades' and the runtime
//                   library's own implementations count as none), by name and parameter count
//   NativeBaseOf    the facade class a game class derives from
//   GuardedAction   dispatcher work that runs only while its adaptor's binding is live

#include <memory>
#include <string_view>

#include "core/life_cycle_call.h"

namespace Runtime {
class Class;
class Method;
}  // namespace Runtime

namespace Kavra::Core {

// Null when the class (or its bases) has no such method in the game's code.
const Runtime::Method* GameMethod(const Runtime::Class& type, std::string_view name, int paramCount);
bool IsGameMethod(const Runtime::Method& method);
// The nearest base of a managed class that the facades define (its native base); null when none.
const Runtime::Class* NativeBaseOf(const Runtime::Class& type);

// `inner` wrapped so that it does nothing once `*live` is false; none stays none. Keeps `inner`'s tag (its
// managed domain).
LifeCycleAction GuardedAction(std::shared_ptr<const bool> live, LifeCycleAction inner);

}  // namespace Kavra::Core
