#pragma once
// The log calls of managed code that a layer above may extend per domain: given the facade method
// ("Engine.Debug::Log", "Kavra.Core.Log::Print" …), the hook gives the text to append to the message, or
// none when that method keeps its own behaviour in the calling domain.

#include <optional>
#include <string>
#include <string_view>

namespace Runtime {

using ManagedLogRedirect = std::optional<std::string> (*)(std::string_view method);

// Null removes the hook.
void SetManagedLogRedirect(ManagedLogRedirect redirect);
// None when no hook is set or it declines.
std::optional<std::string> ManagedLogSuffix(std::string_view method);

}  // namespace Runtime
