/*
 * Resolves a hook index to the hosted object's managed override, building each descriptor on first
 * use and keeping it until a lookup comes with another domain.
 */
#include "adaptors/hook_set.h"

#include "runtime/class.h"
#include "runtime/domain.h"
#include "runtime/hook.h"
#include "runtime/method.h"

namespace Kavra::Adaptors {

HookSet::HookSet(const char* facadeBase, std::span<const HookSpec> hooks) : facadeBase_(facadeBase), hooks_(hooks) {}

HookSet::~HookSet() = default;

const Runtime::Method* HookSet::OverrideFor(const Core::IHotAdaptor& host, std::size_t hook) const {
  Runtime::ObjectRef self = host.HotInstance();
  const Runtime::Domain* domain = host.HotDomain();
  // With three hooks, index 3 returns null before any slot is touched.
  if (self.IsNull() || domain == nullptr || hook >= hooks_.size()) return nullptr;
  if (domain_ != domain) {
    // The old descriptors were built from the previous domain's class.
    descriptors_.clear();
    descriptors_.resize(hooks_.size());
    domain_ = domain;
  }
  auto& descriptor = descriptors_[hook];
  if (!descriptor) {
    const Runtime::Class* base = domain->FindClass(facadeBase_);
    // The slot stays empty, so a later call searches again.
    if (base == nullptr) return nullptr;
    descriptor = std::make_unique<Runtime::HookDescriptor>(*base, hooks_[hook].name, hooks_[hook].paramCount);
  }
  return descriptor->OverrideFor(self);
}

}  // namespace Kavra::Adaptors
