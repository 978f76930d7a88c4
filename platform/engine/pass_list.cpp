/*
 * Keeps each component's slot index with the component itself, so a second Add is a no-op and
 * Remove needs no search.
 */
#include "engine/pass_list.h"

namespace Engine {

void PassList::Add(Component& component) {
  int32_t& index = IndexOf(component);
  if (index >= 0) return;
  index = static_cast<int32_t>(items_.size());
  items_.push_back(&component);
}

void PassList::Remove(Component& component) {
  int32_t& index = IndexOf(component);
  if (index < 0) return;
  // Erasing here would shift later components under a Run in progress.
  items_[static_cast<size_t>(index)] = nullptr;
  index = -1;
  ++holes_;
}

void PassList::Compact() {
  size_t kept = 0;
  for (Component* c : items_) {
    if (c == nullptr) continue;
    // [A, null, C] becomes [A, C], with C renumbered from 2 to 1.
    IndexOf(*c) = static_cast<int32_t>(kept);
    items_[kept++] = c;
  }
  items_.resize(kept);
  holes_ = 0;
}

void PassList::Clear() {
  items_.clear();
  holes_ = 0;
}

}  // namespace Engine
