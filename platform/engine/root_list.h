#pragma once
// The root objects of one scene, in order. Removing a root takes constant time (amortised): its slot is
// emptied, and the slots are closed up once the empty ones outnumber the roots, never during a walk, so a walk
// by position stays right while its visits add and remove roots.

#include <cstddef>
#include <vector>

namespace Engine {

class SceneObject;

class RootList {
 public:
  size_t Size() const { return live_; }
  bool Empty() const { return live_ == 0; }

  // At the end.
  void PushBack(SceneObject& root);
  // Nothing when `root` is not in this list.
  void Remove(SceneObject& root);
  // Every root in order, the list left empty.
  std::vector<SceneObject*> TakeAll();
  void Clear();

  void AppendTo(std::vector<SceneObject*>& out) const;
  // The root's position among the roots; 0 when it is not in this list.
  size_t IndexOf(const SceneObject& root) const;
  // Moves the root to `index` among the others (the end when beyond it).
  void MoveTo(SceneObject& root, size_t index);

  // The first root in order that `match` accepts; null when none.
  template <class Match>
  SceneObject* FindFirst(Match&& match) const {
    for (SceneObject* root : slots_)
      if (root != nullptr && match(*root)) return root;
    return nullptr;
  }

  // Visits the roots in order, roots added by a visit included; stops when `visit` returns false (then false).
  template <class Visit>
  bool Walk(Visit&& visit) {
    ++walking_;
    bool completed = true;
    for (size_t i = 0; i < slots_.size() && completed; ++i)
      if (SceneObject* root = slots_[i]) completed = visit(*root);
    --walking_;
    return completed;
  }

 private:
  bool Holds(const SceneObject& root) const;
  void Renumber(size_t from);
  void CloseUp();

  std::vector<SceneObject*> slots_;  // null: a removed root's slot
  size_t live_ = 0;
  int walking_ = 0;
};

}  // namespace Engine
