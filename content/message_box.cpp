/*
 * Builds two-button dialogs from a scene template and recycles them between a showed and a hidden
 * pool. Show takes a closed dialog or creates one, and Init fills in its texts and enters it in
 * the showed pool. A button press runs Answer, which closes the dialog into the hidden pool before
 * it calls the callback. The pools hold shared pointers and so keep dialogs alive, while the scene
 * objects can vanish on their own, so most uses of a reference first check it for null.
 */
#include "content/message_box.h"

#include <algorithm>

#include "engine/exception.h"
#include "engine/scene_object.h"
#include "engine/transform.h"
#include "ui/builtin_resources.h"
#include "ui/button.h"
#include "ui/text.h"

namespace Kavra::Core {
namespace {

struct Pools {
  std::vector<std::shared_ptr<MessageBox>> showed;
  std::vector<std::shared_ptr<MessageBox>> hidden;
};

// The one pair of pools, built on first use and shared by all dialogs; nothing here locks it.
Pools& GetPools() {
  static Pools pools;
  return pools;
}

// The component must sit on the object at path itself. A missing child and a missing component
// raise the same exception, so callers get a non-null pointer.
template <class T>
T* Child(Engine::SceneObject& root, std::string_view path) {
  Engine::Transform* child = root.GetTransform().Find(path);
  T* found = child != nullptr ? child->Owner().GetComponent<T>() : nullptr;
  if (found == nullptr)
    throw Engine::Exception::InvalidOperation("The dialog template has no " + std::string(path) + ".");
  return found;
}

std::string TextOf(const Engine::ObjectRef<Engine::UI::Text>& text) {
  Engine::UI::Text* t = text.Get();
  return t != nullptr ? t->GetText() : std::string();
}

void SetText(const Engine::ObjectRef<Engine::UI::Text>& text, std::string_view value) {
  if (Engine::UI::Text* t = text.Get()) t->SetText(std::string(value));
}

}  // namespace

const std::vector<std::shared_ptr<MessageBox>>& MessageBox::Showed() { return GetPools().showed; }
const std::vector<std::shared_ptr<MessageBox>>& MessageBox::Hidden() { return GetPools().hidden; }

// All seven references must still resolve. SetText silently skips a missing text, so without this
// test a damaged dialog could be shown with parts absent.
bool MessageBox::IsUsable() const {
  return object_.Get() != nullptr && _title.Get() != nullptr && _content.Get() != nullptr && _textOk.Get() != nullptr &&
         _textNo.Get() != nullptr && okButton_.Get() != nullptr && noButton_.Get() != nullptr;
}

std::shared_ptr<MessageBox> MessageBox::Show(std::string_view title, std::string_view content, std::string_view ok,
                                             std::string_view no) {
  auto& hidden = GetPools().hidden;
  while (!hidden.empty()) {
    // The dialog closed longest ago comes first. It leaves the pool before the usability test, so
    // an unusable one is dropped for good and the loop ends.
    std::shared_ptr<MessageBox> reused = hidden.front();
    hidden.erase(hidden.begin());
    if (!reused->IsUsable()) continue;  // its object went with its scene
    // Close and CloseAll leave onComplete in place, so a dialog closed without an answer may still
    // carry its old callback here.
    reused->onComplete = nullptr;
    reused->Init(title, content, ok, no);
    reused->object_->SetActive(true);
    return reused;
  }
  std::shared_ptr<MessageBox> box = Create(title);
  box->Init(title, content, ok, no);
  return box;
}

std::shared_ptr<MessageBox> MessageBox::Create(std::string_view title) {
  Engine::SceneObject* object = Engine::UI::BuiltinResources::Instantiate(TemplateName);
  if (object == nullptr)
    throw Engine::Exception::InvalidOperation("There is no \"" + std::string(TemplateName) + "\" template.");
  object->SetName(std::string(title));
  // make_shared needs a public constructor; the private Token still keeps other code from making
  // dialogs directly.
  auto box = std::make_shared<MessageBox>(Token{});
  box->_visible = true;
  box->object_ = object;
  // A template without one of these parts would leave a half-built dialog in the scene, so its
  // object is destroyed before the exception goes on.
  try {
    box->_title = Child<Engine::UI::Text>(*object, "Title");
    box->_content = Child<Engine::UI::Text>(*object, "Content/Text");
    box->_textOk = Child<Engine::UI::Text>(*object, "Buttons/Ok/Text");
    box->_textNo = Child<Engine::UI::Text>(*object, "Buttons/No/Text");
    box->okButton_ = Child<Engine::UI::Button>(*object, "Buttons/Ok");
    box->noButton_ = Child<Engine::UI::Button>(*object, "Buttons/No");
  } catch (...) {
    Engine::Object::DestroyNow(object);
    throw;
  }
  // The handlers hold weak pointers, so a button does not keep its dialog alive, and a press after
  // the dialog is gone does nothing.
  std::weak_ptr<MessageBox> weak = box;
  box->okButton_->OnClick().Add([weak] {
    if (auto b = weak.lock()) b->Answer(EventId::Ok);
  });
  box->noButton_->OnClick().Add([weak] {
    if (auto b = weak.lock()) b->Answer(EventId::No);
  });
  return box;
}

// Adds to the showed pool without looking for a duplicate. Show passes only dialogs that are new
// or just taken from the hidden pool, and a new caller must do the same.
void MessageBox::Init(std::string_view title, std::string_view content, std::string_view ok, std::string_view no) {
  SetText(_title, title);
  SetText(_content, content);
  SetText(_textOk, ok);
  SetText(_textNo, no);
  GetPools().showed.push_back(shared_from_this());
  _visible = true;
  isOk = false;
}

void MessageBox::Answer(int32_t id) {
  // Checked before anything changes, so a wrong id leaves the dialog open and its callback in
  // place.
  if (id != static_cast<int32_t>(EventId::Ok) && id != static_cast<int32_t>(EventId::No)) {
    throw Engine::Exception("System.ArgumentOutOfRangeException",
                            "Specified argument was out of the range of valid values.\nParameter name: id\n"
                            "Actual value was " +
                                std::to_string(id) + ".");
  }
  std::shared_ptr<MessageBox> keep = shared_from_this();  // the pools may drop it inside the callback
  Close();
  isOk = id == static_cast<int32_t>(EventId::Ok);
  // The callback may call Show and get this same dialog back, since it is already in the hidden
  // pool. The member is therefore emptied before the call, not after, which would erase a callback
  // set meanwhile. The explicit null is needed because a moved-from std::function has no specified
  // content.
  std::function<void(EventId)> complete = std::move(onComplete);
  onComplete = nullptr;
  if (complete) complete(static_cast<EventId>(id));
}

void MessageBox::Close() {
  Hide();
  auto& pools = GetPools();
  // Holds the dialog between leaving one pool and entering the other, when no pool may own it.
  // Both moves look first, so closing twice neither fails nor adds a second hidden entry.
  std::shared_ptr<MessageBox> self = shared_from_this();
  auto it = std::find(pools.showed.begin(), pools.showed.end(), self);
  if (it != pools.showed.end()) pools.showed.erase(it);
  if (std::find(pools.hidden.begin(), pools.hidden.end(), self) == pools.hidden.end()) pools.hidden.push_back(self);
}

// Leaves the pools alone: a dialog hidden this way stays in the showed pool until Close or
// CloseAll, though a routine waiting on it already ends.
void MessageBox::Hide() {
  if (Engine::SceneObject* object = object_.Get()) object->SetActive(false);
  _visible = false;
}

void MessageBox::CloseAll() {
  auto& pools = GetPools();
  // The list is taken out first, so a change to the showed pool during the loop cannot disturb the
  // iteration.
  std::vector<std::shared_ptr<MessageBox>> showed = std::move(pools.showed);
  pools.showed.clear();
  for (const auto& box : showed) {
    box->Hide();
    pools.hidden.push_back(box);
  }
}

void MessageBox::Dispose() {
  auto& pools = GetPools();
  // The local lists keep the dialogs alive during destruction while the pools are already empty. A
  // dialog still held elsewhere survives without its object and reads as not visible, so a routine
  // waiting on it ends; callbacks are not called.
  std::vector<std::shared_ptr<MessageBox>> hidden = std::move(pools.hidden);
  std::vector<std::shared_ptr<MessageBox>> showed = std::move(pools.showed);
  pools.hidden.clear();
  pools.showed.clear();
  for (auto* list : {&hidden, &showed}) {
    for (const auto& box : *list) {
      box->_visible = false;
      if (Engine::SceneObject* object = box->object_.Get()) Engine::Object::DestroyNow(object);
      box->object_.Reset();
    }
  }
}

std::string MessageBox::Title() const { return TextOf(_title); }
std::string MessageBox::Content() const { return TextOf(_content); }
std::string MessageBox::OkText() const { return TextOf(_textOk); }
std::string MessageBox::NoText() const { return TextOf(_textNo); }

}  // namespace Kavra::Core
