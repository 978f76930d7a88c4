/*
 * Holds messages in one mutex-guarded queue that posting threads fill and Deliver empties. Deliver
 * takes the whole batch out under the lock, then looks up and calls each target with the lock
 * released.
 */
#include "engine/posted_messages.h"

#include <any>
#include <mutex>
#include <vector>

#include "engine/guarded_call.h"
#include "engine/log.h"
#include "engine/scene_object.h"

namespace Engine {

namespace {

struct Posted {
  std::string objectName;
  std::string method;
  std::optional<std::string> arg;
};

struct Queue {
  std::mutex mutex;
  std::vector<Posted> messages;
};

Queue& TheQueue() {
  static Queue queue;
  return queue;
}

}  // namespace

void PostedMessages::Post(std::string objectName, std::string method, std::optional<std::string> arg) {
  Queue& q = TheQueue();
  std::lock_guard lock(q.mutex);
  q.messages.push_back({std::move(objectName), std::move(method), std::move(arg)});
}

void PostedMessages::Deliver() {
  std::vector<Posted> due;
  {
    Queue& q = TheQueue();
    std::lock_guard lock(q.mutex);
    // After the swap a receiver can call Post without deadlocking on this mutex; what it posts
    // waits for the next Deliver, and Clear no longer reaches this batch.
    due.swap(q.messages);
  }
  for (const Posted& m : due) {
    SceneObject* target = SceneObject::Find(m.objectName);
    if (target == nullptr) {
      Debug::LogWarning("SendMessage: no object named " + m.objectName + " for " + m.method + ".");
      continue;
    }
    GuardedCall(target, [&] {
      // Tests presence, not content: an empty text is still sent as an argument.
      if (m.arg)
        target->SendMessage(m.method, std::any(*m.arg));
      else
        target->SendMessage(m.method);
    });
  }
}

void PostedMessages::Clear() {
  Queue& q = TheQueue();
  std::lock_guard lock(q.mutex);
  q.messages.clear();
}

}  // namespace Engine
