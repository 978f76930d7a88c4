/*
 * Holds one process-wide atomic hook and forwards log-suffix queries to it.
 */
#include "runtime/log_redirect.h"

#include <atomic>

namespace Runtime {

namespace {
std::atomic<ManagedLogRedirect> g_redirect{nullptr};
}

void SetManagedLogRedirect(ManagedLogRedirect redirect) { g_redirect = redirect; }

std::optional<std::string> ManagedLogSuffix(std::string_view method) {
  // Loaded once, so a concurrent reset to null cannot land between the test and the call.
  ManagedLogRedirect redirect = g_redirect.load();
  return redirect != nullptr ? redirect(method) : std::nullopt;
}

}  // namespace Runtime
