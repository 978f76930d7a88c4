/*
 * Holds the process-wide application state: flags, folder texts, the quit request and the quitting
 * listeners. Flags are atomics that can be read without a lock, while texts and listeners share
 * one mutex. Changes of pause and focus are broadcast to scene objects on the caller's thread.
 * Quitting has two separate steps: Quit only records the request and its exit code, and
 * NotifyQuitting runs the listeners, once until Reset.
 */
#include "engine/application.h"

#include <algorithm>
#include <any>
#include <atomic>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "engine/log.h"
#include "engine/object_ref.h"
#include "engine/scene_object.h"

namespace Engine {
namespace {

struct State {
  std::atomic<bool> editor{false};
  std::atomic<bool> playing{false};
  std::atomic<int> targetFrameRate{-1};
  std::atomic<bool> quitRequested{false};
  std::atomic<int> quitExitCode{0};
  std::atomic<bool> notifiedQuitting{false};
  std::atomic<bool> paused{false};
  std::atomic<bool> focused{true};

  std::mutex mutex;  // guards the texts and the listeners
  std::string writableDataFolder;
  std::string contentFolder;
  std::string applicationFolder;
  std::string version = "1.0";
  // Starts at 1 so that NotifyQuitting can use 0 as the position before the first listener.
  int nextToken = 1;
  // Ordered by token, which grows with every add.
  std::vector<std::pair<int, std::shared_ptr<Application::QuittingListener>>> listeners;
};

State& S() {
  static State state;
  return state;
}

// Takes the field by reference so that its characters are touched only under the lock; the
// returned copy is complete before the lock is released.
std::string Read(const std::string& field) {
  std::lock_guard lock(S().mutex);
  return field;
}

void Write(std::string& field, std::string value) {
  std::lock_guard lock(S().mutex);
  field = std::move(value);
}

// The message to every component of every object active in the hierarchy; objects that a receiver destroys
// before their turn are skipped.
void Broadcast(std::string_view method, bool value) {
  // The objects are gathered before any message goes out, so receivers may create or destroy
  // objects without disturbing the visit.
  std::vector<ObjectRef<SceneObject>> objects;
  SceneObject::VisitLoaded(false, [&objects](SceneObject& o) {
    objects.emplace_back(&o);
    return true;
  });
  const std::any arg(value);
  for (const auto& ref : objects)
    if (SceneObject* o = ref.Get())
      o->Deliver(SceneObject::Spread::Self, method, MessageArgs(&arg, 1), MessageReceiver::Optional);
}

}  // namespace

bool Application::IsPaused() { return S().paused; }
void Application::SetPaused(bool paused) {
  // exchange gives the old value, so only a real change is broadcast: two calls with true send one
  // message. The new value is already stored when receivers run.
  if (S().paused.exchange(paused) != paused) Broadcast("OnApplicationPause", paused);
}
bool Application::IsFocused() { return S().focused; }
void Application::SetFocused(bool focused) {
  // Focus starts as true, so a first SetFocused(true) sends nothing.
  if (S().focused.exchange(focused) != focused) Broadcast("OnApplicationFocus", focused);
}

bool Application::IsEditor() { return S().editor; }
void Application::SetEditor(bool editor) { S().editor = editor; }
bool Application::IsPlaying() { return S().playing; }
void Application::SetPlaying(bool playing) { S().playing = playing; }

std::string Application::WritableDataFolder() { return Read(S().writableDataFolder); }
void Application::SetWritableDataFolder(std::string folder) { Write(S().writableDataFolder, std::move(folder)); }
std::string Application::ContentFolder() { return Read(S().contentFolder); }
void Application::SetContentFolder(std::string folder) { Write(S().contentFolder, std::move(folder)); }
std::string Application::ApplicationFolder() { return Read(S().applicationFolder); }
void Application::SetApplicationFolder(std::string folder) { Write(S().applicationFolder, std::move(folder)); }
std::string Application::Version() { return Read(S().version); }
void Application::SetVersion(std::string version) { Write(S().version, std::move(version)); }

int Application::TargetFrameRate() { return S().targetFrameRate; }
void Application::SetTargetFrameRate(int framesPerSecond) { S().targetFrameRate = framesPerSecond; }

void Application::Quit(int exitCode) {
  // The code is stored before the flag, so a thread that sees the request also sees its exit code.
  // If Quit is called again, the later code replaces the earlier one.
  S().quitExitCode = exitCode;
  S().quitRequested = true;
}
bool Application::QuitRequested() { return S().quitRequested; }
int Application::QuitExitCode() { return S().quitExitCode; }

int Application::AddQuittingListener(QuittingListener listener) {
  std::lock_guard lock(S().mutex);
  int token = S().nextToken++;
  S().listeners.emplace_back(token, std::make_shared<QuittingListener>(std::move(listener)));
  return token;
}

void Application::RemoveQuittingListener(int token) {
  std::lock_guard lock(S().mutex);
  auto& list = S().listeners;
  // An unknown token changes nothing. The remaining entries keep their token order, which the
  // binary search in NotifyQuitting relies on.
  list.erase(std::remove_if(list.begin(), list.end(), [token](const auto& entry) { return entry.first == token; }),
             list.end());
}

void Application::NotifyQuitting() {
  // Only the first caller gets past this line; later or concurrent calls return at once, perhaps
  // while listeners are still running.
  if (S().notifiedQuitting.exchange(true)) return;
  // Walk by token rather than over a copy, so that removals made by a listener are honoured; the lock is
  // not held while a listener runs, so listeners may add and remove.
  int last = 0;
  for (;;) {
    std::shared_ptr<QuittingListener> next;
    {
      std::lock_guard lock(S().mutex);
      auto& list = S().listeners;
      // Finds the first listener with a token above `last`. With listeners 1, 2 and 3, if 1
      // removes 2 and adds 4, the walk runs 1, 3, 4.
      auto it = std::upper_bound(list.begin(), list.end(), last,
                                 [](int token, const auto& entry) { return token < entry.first; });
      if (it == list.end()) break;
      last = it->first;
      // The shared pointer keeps the function alive even if the listener removes itself while
      // running.
      next = it->second;
    }
    try {
      // An empty listener is skipped, and one that throws is logged without stopping those after
      // it.
      if (*next) (*next)();
    } catch (...) {
      Debug::LogCurrentException();
    }
  }
}

bool Application::HasNotifiedQuitting() { return S().notifiedQuitting; }

void Application::Reset() {
  State& s = S();
  // The flags are written directly and not through the setters, so resetting pause and focus
  // broadcasts nothing. Clearing `notifiedQuitting` lets NotifyQuitting run again.
  s.editor = false;
  s.playing = false;
  s.targetFrameRate = -1;
  s.quitRequested = false;
  s.quitExitCode = 0;
  s.notifiedQuitting = false;
  s.paused = false;
  s.focused = true;
  std::lock_guard lock(s.mutex);
  s.writableDataFolder.clear();
  s.contentFolder.clear();
  s.applicationFolder.clear();
  s.version = "1.0";
  s.listeners.clear();  // tokens keep counting up, so a stale token can never remove a new listener
}

}  // namespace Engine
