/*
 * Gives AdaptorFactories one maker per bridge adaptor, keyed by the adaptor's own kAdaptorName;
 * each call of a maker yields a fresh component owned by the caller.
 */
#include "bridge/bridge_adaptors.h"

#include <memory>

#include "bridge/adaptor_factories.h"
#include "bridge/class_bind_plain_adapter.h"
#include "bridge/hot_component_adapter.h"

namespace Kavra::Core {

void AddBridgeAdaptorFactories() {
  AdaptorFactories::Add(HotComponentAdapter::kAdaptorName,
                        [] { return std::make_unique<HotComponentAdapter::Adaptor>(); });
  AdaptorFactories::Add(DO_NOT_USE::ClassBindPlainAdapter::kAdaptorName,
                        [] { return std::make_unique<DO_NOT_USE::ClassBindPlainAdapter::Adaptor>(); });
}

}  // namespace Kavra::Core
