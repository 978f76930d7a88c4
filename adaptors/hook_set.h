#pragma once
// HookSet: the hook descriptors of one facade base for the domain its adaptor is bound to. They are made on
// first use and made again when the adaptor is bound into another domain (after a hot reload).
//
//   OverrideFor(host, i)   the game's override of hook i that a call on the hosted object reaches; null when
//                          only facade code implements it, while unbound, or when the facade lacks the base

#include <cstddef>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "core/hot_adaptor.h"

namespace Runtime {
class Domain;
class HookDescriptor;
class Method;
}  // namespace Runtime

namespace Kavra::Adaptors {

struct HookSpec {
  const char* name;  // the metadata name of the virtual member ("KOnDrag", "get_color" …)
  int paramCount;
};

class HookSet {
 public:
  // `hooks` must outlive the set (a static table).
  HookSet(const char* facadeBase, std::span<const HookSpec> hooks);
  HookSet(const HookSet&) = delete;
  HookSet& operator=(const HookSet&) = delete;
  ~HookSet();

  const Runtime::Method* OverrideFor(const Core::IHotAdaptor& host, std::size_t hook) const;
  std::size_t Count() const { return hooks_.size(); }

 private:
  const char* facadeBase_;
  std::span<const HookSpec> hooks_;
  mutable std::vector<std::unique_ptr<Runtime::HookDescriptor>> descriptors_;
  mutable const Runtime::Domain* domain_ = nullptr;
};

}  // namespace Kavra::Adaptors
