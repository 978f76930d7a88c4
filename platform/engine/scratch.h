#pragma once
// Reusable vectors for walks that run callbacks (activation, destruction, messages): the walk first lists
// its targets, then calls them, so callbacks may change the hierarchy safely. Nested walks take nested
// vectors; capacity is kept, so a steady frame allocates nothing. Main thread only.

#include <memory>
#include <vector>

namespace Engine {

template <class T>
class ScratchVector {
 public:
  ScratchVector() {
    Pool& pool = GetPool();
    if (pool.depth == pool.vectors.size()) pool.vectors.push_back(std::make_unique<std::vector<T>>());
    items_ = pool.vectors[pool.depth++].get();
    items_->clear();
  }
  ~ScratchVector() {
    items_->clear();
    --GetPool().depth;
  }
  ScratchVector(const ScratchVector&) = delete;
  ScratchVector& operator=(const ScratchVector&) = delete;

  std::vector<T>& operator*() { return *items_; }
  std::vector<T>* operator->() { return items_; }

 private:
  struct Pool {
    std::vector<std::unique_ptr<std::vector<T>>> vectors;
    size_t depth = 0;
  };
  static Pool& GetPool() {
    static Pool pool;
    return pool;
  }
  std::vector<T>* items_;
};

}  // namespace Engine
