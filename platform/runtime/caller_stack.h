#pragma once
// The calling thread's managed frames as text, read natively: what the managed log's caller stack shows,
// without compiling the runtime's stack-trace, reflection and formatting code in a new domain.

#include <optional>
#include <string>
#include <vector>

namespace Runtime {

// The frames innermost first, one a line, each as the runtime's managed stack trace writes a frame
// ("  at Ns.Type.Method (System.String name) [0x0001c] in /path/File.cs:12"), leaving out the runtime's call
// wrappers and the frames of the named assemblies (simple names), as `Engine.Internal.HostSupport.
// CallerStackTrace` does. None when a frame shows something only that managed code formats the same way
// (generic or compiler-generated methods and types, async state machines, hidden frames, wrappers of other
// assemblies, frames without line information): the caller then asks the managed code.
std::optional<std::string> CallerStackText(const std::vector<std::string>& skippedAssemblies);

}  // namespace Runtime
