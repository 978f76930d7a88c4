/*
 * Keeps scene roots in a slot vector where each held root remembers its own slot, so lookup and
 * removal need no search. Removal only empties a slot; CloseUp later squeezes the nulls out and
 * Renumber restores the stored slots. PushBack and Remove put that off while a walk is running,
 * since it would shift slots under the walk's index.
 */
#include "engine/root_list.h"

#include <algorithm>

#include "engine/scene_object.h"

namespace Engine {

// The pointer comparison rejects a stale slot number left from an earlier list or removal.
bool RootList::Holds(const SceneObject& root) const {
  return root.rootSlot_ < slots_.size() && slots_[root.rootSlot_] == &root;
}

void RootList::Renumber(size_t from) {
  for (size_t i = from; i < slots_.size(); ++i)
    if (slots_[i] != nullptr) slots_[i]->rootSlot_ = i;
}

void RootList::CloseUp() {
  slots_.erase(std::remove(slots_.begin(), slots_.end(), nullptr), slots_.end());
  Renumber(0);
}

void RootList::PushBack(SceneObject& root) {
  if (walking_ == 0 && slots_.size() - live_ > live_) CloseUp();
  root.rootSlot_ = slots_.size();
  slots_.push_back(&root);
  ++live_;
}

void RootList::Remove(SceneObject& root) {
  if (!Holds(root)) return;
  slots_[root.rootSlot_] = nullptr;
  // With 10 roots the close-up waits for the 17th empty slot; with 40 roots, for the 41st.
  --live_;
  // A few empty slots are left for the next push; many are closed up, so walks stay proportional to the roots.
  if (walking_ == 0 && slots_.size() - live_ > std::max<size_t>(live_, 16)) CloseUp();
}

std::vector<SceneObject*> RootList::TakeAll() {
  std::vector<SceneObject*> roots;
  roots.reserve(live_);
  AppendTo(roots);
  Clear();
  return roots;
}

void RootList::Clear() {
  slots_.clear();
  live_ = 0;
}

void RootList::AppendTo(std::vector<SceneObject*>& out) const {
  out.reserve(out.size() + live_);
  for (SceneObject* root : slots_)
    if (root != nullptr) out.push_back(root);
}

size_t RootList::IndexOf(const SceneObject& root) const {
  if (!Holds(root)) return 0;
  return static_cast<size_t>(std::count_if(slots_.begin(), slots_.begin() + static_cast<std::ptrdiff_t>(root.rootSlot_),
                                           [](const SceneObject* o) { return o != nullptr; }));
}

void RootList::MoveTo(SceneObject& root, size_t index) {
  if (!Holds(root)) return;
  const size_t from = root.rootSlot_;
  slots_.erase(slots_.begin() + static_cast<std::ptrdiff_t>(from));
  // The slot of the index-th remaining root, or the end.
  size_t at = 0;
  for (size_t seen = 0; at < slots_.size(); ++at)
    if (slots_[at] != nullptr && seen++ == index) break;
  slots_.insert(slots_.begin() + static_cast<std::ptrdiff_t>(at), &root);
  // Slots below both positions did not shift. Moving C to index 1 in [A, null, B, C] gives [A,
  // null, C, B], renumbered from slot 2.
  Renumber(std::min(from, at));
}

}  // namespace Engine
