#pragma once
// One message delivered to many components in one go.
//
//   DeliverMessage      one message to a list of components, in order, as SceneObject::SendMessage delivers it
//   MessageRequest      the message on its way, with what a layer worked out about it once for all receivers
//   MessageBatch        delivers a run of components' messages in one call (code behind them, a managed loop)
//   MessageBatchEntry   what a component answers Component::BatchEntryFor: its batch and its number there
//
// A component whose message can go with others names a batch for it (Component::BatchEntryFor); consecutive
// components naming the same batch are handed to it as one run, and components that say they ignore the message
// are passed over without breaking it. Everything else gets Component::ReceiveMessage on its own. Components being
// destroyed when their turn comes are skipped, a failure is logged with the component as context (the text and trace of
// a failure of ReceiveMessage) and delivery goes on. The run is made ahead, so a batch hands back after any component
// during whose message Engine::PassChanges::count moved (a destruction, an activity change, a layer's own change) and
// what follows is looked at again.
//
// @warning Main thread only.

#include <cstddef>
#include <cstdint>
#include <exception>
#include <span>
#include <string_view>

#include "engine/message.h"

namespace Engine {

class Component;

struct MessageRequest {
  std::string_view method;
  MessageArgs args;
  // A layer's own number for `method` (its index in the layer's message table), set by the first receiver that
  // needs it; `resolvedBy` says whose it is.
  const void* resolvedBy = nullptr;
  int32_t resolved = -1;
};

class MessageBatch {
 public:
  MessageBatch(const MessageBatch&) = delete;
  MessageBatch& operator=(const MessageBatch&) = delete;

  // Delivers the messages of `numbers` (what the batch keeps of each component's), in order, and stops early
  // after one that failed (`failure` is then its exception) or during whose delivery PassChanges::count moved.
  // Returns how many it delivered, a failing one included; 0 when it can deliver none now (each component then
  // gets ReceiveMessage on its own).
  virtual std::size_t DeliverRun(std::span<const int32_t> numbers, std::exception_ptr& failure) = 0;

  // The batch's number among the live ones (what components' remembered answers keep); 0 when it has none.
  uint16_t Number() const { return number_; }
  static MessageBatch* OfNumber(uint16_t number);

 protected:
  MessageBatch();
  ~MessageBatch();

 private:
  uint16_t number_ = 0;
};

struct MessageBatchEntry {
  MessageBatch* batch = nullptr;  // none: the component gets ReceiveMessage on its own, unless it ignores it
  int32_t number = -1;
  bool ignores = false;  // ReceiveMessage would do nothing and answer false: no call is made
  // The same answer stands for an argument-less message of this name until PassChanges::count moves (the
  // engine then asks no more until it does).
  bool remember = false;
};

// Delivers `method` with `args` to each of `targets` in order; true when some component handled it (a failing one
// counts as handled). Logs nothing when none did (SceneObject's sends say "no receiver").
bool DeliverMessage(std::span<Component* const> targets, std::string_view method, MessageArgs args);

}  // namespace Engine
