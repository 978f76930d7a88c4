/*
 * Starts the Mono runtime and keeps the single Host that represents it. Start, IsStarted and Get
 * share one mutex, so a caller of Get waits until a running Start is done and then sees a host
 * whose internal calls are bound. The other methods build on the stored options and on the
 * process-wide internal-call registry.
 */
#include "runtime/host.h"

#include <cstdlib>
#include <mutex>

#include "runtime/assembly.h"
#include "runtime/glue/engine_icalls.h"
#include "runtime/icall.h"
#include "runtime/icall_check.h"
#include "runtime/mono_api.h"
#include "runtime/thread_attach.h"

namespace Runtime {

namespace {
std::mutex g_startMutex;
Host* g_host = nullptr;  // never freed: the runtime lives until the process ends
}  // namespace

Host::Host(HostOptions options) : options_(std::move(options)) {}

Host& Host::Start(HostOptions options) {
  std::lock_guard lock(g_startMutex);
  if (g_host)
    throw detail::Error("System.InvalidOperationException",
                        "The runtime has started already; it starts once per process.");
  // The variable has to be set before the runtime initialises, which is when it is read. Overwrite
  // 0 leaves a value already in the environment alone.
  if (options.preemptiveSuspend) setenv("MONO_THREADS_SUSPEND", "preemptive", /*overwrite=*/0);
  // Symbol support must be on before the JIT starts, or symbols given later are ignored.
  if (options.debugSymbols) mono_debug_init(MONO_DEBUG_FORMAT_MONO);
  mono_config_parse(nullptr);
  MonoDomain* root = mono_jit_init_version("Kavra", "v4.0.30319");
  if (!root) throw detail::Error("System.InvalidOperationException", "The runtime failed to start.");
  // The host is created after the runtime is up, so a failed initialisation leaves `g_host` null.
  auto* host = new Host(std::move(options));
  host->root_ = root;
  g_host = host;
  RegisterEngineIcalls(Icalls());
  // Binding also switches the registry to immediate mode, so internal calls added after this reach
  // the runtime at once.
  Icalls().BindAll();
  return *host;
}

bool Host::IsStarted() {
  std::lock_guard lock(g_startMutex);
  return g_host != nullptr;
}

Host& Host::Get() {
  std::lock_guard lock(g_startMutex);
  if (!g_host) throw detail::Error("System.InvalidOperationException", "The runtime has not started.");
  return *g_host;
}

std::vector<std::filesystem::path> Host::FacadePaths() const {
  std::vector<std::filesystem::path> paths;
  for (const auto& name : options_.facades) paths.push_back(options_.facadeDirectory / (name + ".dll"));
  return paths;
}

void Host::CollectGarbage() {
  EnsureThreadAttached();
  mono_gc_collect(mono_gc_max_generation());
}

std::vector<std::string> Host::UnboundInternalCalls(const Assembly& assembly) const {
  const Assembly* const assemblies[] = {&assembly};
  // The comparison covers types and orphaned entries too; just the list of managed calls without
  // an entry is used here.
  return CompareInternalCalls(Icalls().Entries(), assemblies).unbound;
}

}  // namespace Runtime
