/*
 * Connects native dialogs with managed faces through a table keyed by number. ShowNative shows the
 * dialog, finds or creates the calling domain's face for it and installs a callback; when a button
 * answers, Deliver saves the answer and calls the face's Answered method. Managed code passes the
 * id back to the small getters and setters, which look the face up on each call. The table owns
 * neither side, so each access must allow for a dialog or face that has gone.
 */
#include "bridge/message_box_icalls.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "content/message_box.h"
#include "engine/exception.h"
#include "engine/log.h"
#include "engine/scene_object.h"
#include "runtime/class.h"
#include "runtime/domain.h"
#include "runtime/gc_handle.h"
#include "runtime/icall.h"
#include "runtime/managed_exception.h"
#include "runtime/method.h"

namespace Kavra::Core {

namespace {

using Runtime::GcHandle;
using Runtime::ObjectRef;
using Text = std::optional<std::string>;

constexpr const char* FaceClass = "Kavra.Core.MessageBox";

struct Face {
  int64_t id = 0;
  // Weak, so the table does not prolong the dialog's life; once lock() gives null, isOk below is
  // what remains of it.
  std::weak_ptr<MessageBox> box;
  GcHandle managed;   // weak: game code or the dialog's pending callback keeps the face alive
  bool isOk = false;  // the dialog's last answer, still readable once the dialog is disposed
};

struct Faces {
  std::vector<Face> list;
  int64_t lastId = 0;
};

Faces& Table() {
  static Faces faces;
  return faces;
}

// The pointer refers into the vector: Prune or an added face can invalidate it, so look it up
// again by id rather than storing it.
Face* Find(int64_t id) {
  auto& list = Table().list;
  auto it = std::find_if(list.begin(), list.end(), [id](const Face& f) { return f.id == id; });
  return it != list.end() ? &*it : nullptr;
}

// Drops the faces that were collected or whose domain has unloaded.
void Prune() {
  auto& list = Table().list;
  // Only the managed side counts. An entry whose dialog is gone stays while its face lives, so the
  // last answer can still be read.
  std::erase_if(list, [](const Face& f) { return f.managed.Target().IsNull(); });
}

// The native dialog's answer, handed to its face.
void Deliver(int64_t id, const GcHandle& face, MessageBox::EventId answer) {
  try {
    if (Face* entry = Find(id)) {
      // Copied before game code runs, because the handler may dispose the dialog and the answer
      // must still be readable then.
      if (auto box = entry->box.lock()) entry->isOk = box->isOk;
    }
    const Runtime::Domain* domain = face.Owner();
    if (domain == nullptr || domain->IsUnloading()) return;  // game code of an unloaded domain is never called
    Runtime::DomainScope scope(*domain);
    ObjectRef target = face.Target();
    if (target.IsNull()) return;
    const Runtime::Method* answered = domain->ClassOf(target).FindMethod("Answered", 1);
    if (answered == nullptr) throw Engine::Exception::InvalidOperation("Kavra.Core.MessageBox has no Answered(int).");
    // With this argument a managed failure comes back as a value to log; other failures, such as
    // the missing method above, reach the catch.
    std::optional<Runtime::ManagedException> error;
    const Runtime::Arg args[] = {Runtime::Arg(static_cast<int32_t>(answer))};
    answered->Invoke(target, args, error);
    if (error) Engine::Debug::LogException(*error);
  } catch (...) {
    Engine::Debug::LogCurrentException();
  }
}

ObjectRef ShowNative(ObjectRef faceType, Text title, Text content, Text ok, Text no) {
  // The type object is used only to learn which domain is calling; a null one has no owner and
  // becomes the argument error.
  const GcHandle probe = GcHandle::Weak(faceType);
  const Runtime::Domain* domain = probe.Owner();
  if (domain == nullptr)
    throw Engine::Exception("System.ArgumentNullException", "Value cannot be null.\nParameter name: face");
  std::shared_ptr<MessageBox> box =
      MessageBox::Show(title.value_or(""), content.value_or(""), ok.value_or(""), no.value_or(""));
  // Must come before the search, so that a matching entry still has a live object to return.
  Prune();
  ObjectRef face;
  Face* entry = nullptr;
  for (Face& f : Table().list) {
    // Both must match. If two domains show the same dialog, each gets its own face, for example
    // ids 1 and 2 with one shared box.
    if (f.managed.Owner() != domain || f.box.lock() != box) continue;
    face = f.managed.Target();
    entry = &f;
    break;
  }
  if (entry == nullptr) {
    Runtime::Class* type = domain->FindClass(FaceClass);
    if (type == nullptr)
      throw Engine::Exception("System.TypeLoadException", std::string(FaceClass) + " is not loaded.");
    // Ids start at 1 and are not handed out again, so an id kept from a pruned face finds nothing
    // instead of another dialog's face.
    const int64_t id = ++Table().lastId;
    face = type->Instantiate({Runtime::Arg(id)});
    // Added only after the constructor has returned, so one that throws leaves no entry behind.
    // The weak handle suffices here because the local reference still holds the face.
    entry = &Table().list.emplace_back(Face{id, box, GcHandle::Weak(face), false});
  }
  // A reused entry may still carry the answer from the previous showing; this replaces it with the
  // dialog's present state.
  entry->isOk = box->isOk;
  // Held strongly by the callback: a shown dialog keeps its face until it is answered, shown anew or disposed.
  auto strong = std::make_shared<GcHandle>(GcHandle::Strong(face));
  // Captures the id, not the entry pointer, since the vector may move its entries before the
  // answer comes. Assigning also drops the previous callback and its strong hold.
  box->onComplete = [id = entry->id, strong](MessageBox::EventId answer) { Deliver(id, *strong, answer); };
  return face;
}

void CloseAllNative() { MessageBox::CloseAll(); }
void DisposeNative() { MessageBox::Dispose(); }

bool GetIsOk(int64_t id) {
  Face* face = Find(id);
  if (face == nullptr) return false;
  // While the dialog exists its own value wins and refreshes the copy; afterwards the copy is
  // returned.
  if (auto box = face->box.lock()) face->isOk = box->isOk;
  return face->isOk;
}

void SetIsOk(int64_t id, bool value) {
  Face* face = Find(id);
  if (face == nullptr) return;
  face->isOk = value;
  // Both places are written, because GetIsOk would otherwise overwrite the new value with the
  // dialog's old one.
  if (auto box = face->box.lock()) box->isOk = value;
}

// A dialog whose object went with its scene can never be answered, so a routine waiting on it goes on.
bool IsVisible(int64_t id) {
  Face* face = Find(id);
  if (face == nullptr) return false;
  std::shared_ptr<MessageBox> box = face->box.lock();
  return box != nullptr && box->Visible() && box->sceneObject() != nullptr;
}

uint64_t SceneObjectId(int64_t id) {
  Face* face = Find(id);
  std::shared_ptr<MessageBox> box = face != nullptr ? face->box.lock() : nullptr;
  Engine::SceneObject* sceneObject = box != nullptr ? box->sceneObject() : nullptr;
  // Zero covers an unknown id, a dialog that has gone and a dialog without a scene object alike.
  return sceneObject != nullptr ? sceneObject->Id().Packed() : 0;
}

}  // namespace

void RegisterMessageBoxIcalls(Runtime::IcallRegistry& registry) {
  using Runtime::Icall;
  registry.Add(FaceClass, {
                              Icall<&ShowNative>("ShowNative"),
                              Icall<&CloseAllNative>("CloseAllNative"),
                              Icall<&DisposeNative>("DisposeNative"),
                              Icall<&GetIsOk>("GetIsOk"),
                              Icall<&SetIsOk>("SetIsOk"),
                              Icall<&IsVisible>("IsVisible"),
                              Icall<&SceneObjectId>("GetSceneObjectId"),
                          });
}

std::size_t LiveMessageBoxFaces() {
  // Counting changes the table, so a Face pointer obtained earlier must not be used after this
  // call.
  Prune();
  return Table().list.size();
}

}  // namespace Kavra::Core
