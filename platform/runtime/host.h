#pragma once
// The process-wide runtime: started once, never stopped (the runtime cannot start twice in one process).
//
// Start loads the runtime with debug-symbol support on (so symbols load from memory), binds every internal
// call registered so far (the engine facade's own are registered by Start itself), and remembers where the
// facade assemblies are. Everything else happens in Domains (domain.h).

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "runtime/mono_fwd.h"

namespace Runtime {

class Assembly;
class Domain;

struct HostOptions {
  // The folder holding the facade assemblies ("<name>.dll", with "<name>.dll.mdb" symbols beside them).
  std::filesystem::path facadeDirectory;
  // Loaded into every new domain, in this order, before anything else.
  std::vector<std::string> facades{"Engine", "Kavra.Framework"};
  // Files and lines in managed stack traces; symbols can then be loaded from memory.
  bool debugSymbols = true;
  // Suspend every thread with a signal for a collection (the runtime's "preemptive" mode) rather than wait
  // for running threads to reach a safe point ("hybrid", this build's default). Under hybrid, any attached
  // thread that waits in native code while in the running state holds up every collection and unload,
  // which native code cannot rule out. An explicit MONO_THREADS_SUSPEND in the environment wins.
  bool preemptiveSuspend = true;
};

class Host {
 public:
  // Starts the runtime on the calling thread, which becomes its main thread. Throws Engine::Exception
  // (System.InvalidOperationException) when it has started already.
  static Host& Start(HostOptions options);
  static bool IsStarted();
  // Throws Engine::Exception (System.InvalidOperationException) before Start.
  static Host& Get();

  const HostOptions& Options() const { return options_; }
  MonoDomain* RootDomain() const { return root_; }
  // The facade assembly files, in load order.
  std::vector<std::filesystem::path> FacadePaths() const;

  // A full collection, waiting for it to finish.
  void CollectGarbage();
  // "Ns.Class::Method" of every internal-call method of `assembly` that has no registered implementation.
  std::vector<std::string> UnboundInternalCalls(const Assembly& assembly) const;

 private:
  explicit Host(HostOptions options);

  HostOptions options_;
  MonoDomain* root_ = nullptr;
};

}  // namespace Runtime
