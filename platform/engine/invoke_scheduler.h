#pragma once
// Timed and repeating calls of a component method by name, on scaled game time.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

class Component;

class InvokeScheduler {
 public:
  // interval < 0: once. `frame` is the frame it is asked in; it never runs in that frame.
  void Add(Component& owner, std::string method, double due, double interval, int64_t frame);
  void Cancel(const Component& owner);
  void Cancel(const Component& owner, std::string_view method);
  bool Has(const Component& owner, std::string_view method) const;
  // Calls everything due at `time` that was asked before `frame`; at most once per entry.
  void Run(double time, int64_t frame);
  void Clear();
  size_t Count() const { return entries_.size() - deadCount_; }

 private:
  struct Entry {
    Component* owner;
    std::string method;
    double due;
    double interval;
    int64_t askedFrame;
    bool dead = false;
  };
  void Kill(Entry& entry);
  void Compact();

  std::vector<std::unique_ptr<Entry>> entries_;  // stable while a call runs
  size_t deadCount_ = 0;
  bool running_ = false;
};

}  // namespace Engine
