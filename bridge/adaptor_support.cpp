/*
 * Tells the game's own managed code from facade and core library code by comparing the images that
 * classes come from, and wraps queued actions in a liveness check. GameMethod filters a lookup
 * through IsGameMethod.
 */
#include "bridge/adaptor_support.h"

#include <utility>

#include "runtime/class.h"
#include "runtime/domain.h"
#include "runtime/host_cache.h"
#include "runtime/method.h"

namespace Kavra::Core {

bool IsGameMethod(const Runtime::Method& method) {
  const Runtime::Domain& domain = method.Owner().Owner();
  if (domain.Cache().IsFacadeImage(method.Owner().Image())) return false;
  // Without a System.Object class there is no core image to compare with, so the facade test alone
  // decides.
  const Runtime::Class* root = domain.CoreClass("System.Object");
  return root == nullptr || method.Owner().Image() != root->Image();
}

const Runtime::Method* GameMethod(const Runtime::Class& type, std::string_view name, int paramCount) {
  const Runtime::Method* method = type.FindMethod(name, paramCount);
  return method != nullptr && IsGameMethod(*method) ? method : nullptr;
}

const Runtime::Class* NativeBaseOf(const Runtime::Class& type) {
  const Runtime::HostCache& cache = type.Owner().Cache();
  // Starts at the parent, so a facade class is never given as its own native base.
  for (const Runtime::Class* at = type.Parent(); at != nullptr; at = at->Parent())
    if (cache.IsFacadeImage(at->Image())) return at;
  return nullptr;
}

namespace {
struct GuardedCall {
  std::shared_ptr<const bool> live;
  LifeCycleAction inner;
  static void Run(void* context) {
    // The flag is read when the action runs, not when it was wrapped, so work already queued is
    // dropped too.
    const auto& call = *static_cast<const GuardedCall*>(context);
    if (*call.live) call.inner();
  }
};
}  // namespace

LifeCycleAction GuardedAction(std::shared_ptr<const bool> live, LifeCycleAction inner) {
  if (!inner) return inner;
  // Read before the move below, which may leave inner without its tag.
  const void* tag = inner.Tag();
  auto call = std::make_shared<GuardedCall>(GuardedCall{std::move(live), std::move(inner)});
  return LifeCycleAction::Owned(&GuardedCall::Run, std::move(call), tag);
}

}  // namespace Kavra::Core
