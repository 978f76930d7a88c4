#pragma once
// The components that take part in the per-frame passes, in the order they started. Adding and removing
// are O(1) and safe during a pass: a removed component leaves an empty slot that is compacted after the
// pass; one added during a pass waits for the next pass.

#include <cstddef>
#include <vector>

#include "engine/component.h"
#include "engine/component_access.h"

namespace Engine {

class PassList {
 public:
  void Add(Component& component);
  void Remove(Component& component);
  // Calls `call(component)` for each component in the list whose passes include `pass`.
  template <class Call>
  void Run(FramePass pass, Call&& call);
  size_t Count() const { return items_.size() - holes_; }
  void Clear();

 private:
  static int32_t& IndexOf(Component& c) { return ComponentAccess::PassIndex(c); }
  static FramePass PassesOf(const Component& c) { return ComponentAccess::Passes(c); }
  void Compact();

  std::vector<Component*> items_;
  size_t holes_ = 0;
};

template <class Call>
void PassList::Run(FramePass pass, Call&& call) {
  const size_t count = items_.size();
  for (size_t i = 0; i < count; ++i) {
    Component* c = items_[i];
    if (c != nullptr && HasPass(PassesOf(*c), pass)) call(*c);
  }
  if (holes_ > 0) Compact();
}

}  // namespace Engine
