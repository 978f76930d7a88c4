#pragma once
// MessageBox: the two-button dialog, made from the engine's built-in "MessageBox" template ("Title",
// "Content/Text", "Buttons/Ok", "Buttons/No", each button with a child "Text"). Dialogs live in two pools:
// the ones on screen, in the order they were shown, and the closed ones kept for reuse by the next Show.
//
// Pressing a button answers the dialog: it closes, isOk tells whether the answer was Ok, and onComplete
// runs once with the answer. A dialog is also a routine enumerator that stays running while the dialog is
// visible, so a routine that waits on it (Yield::Nested, or StartRoutine with the dialog) resumes once it
// is closed, at once when it is closed already.
//
// Show clears onComplete (set it after Show), so a reused dialog never fires the callback of an earlier
// use. Dialogs whose objects died with their scene are dropped from the pools, never reused.
//
// @warning Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/object_ref.h"
#include "engine/routine.h"
#include "engine/scene_object.h"
#include "ui/button.h"
#include "ui/text.h"

namespace Kavra::Core {

class MessageBox final : public Engine::Routine, public std::enable_shared_from_this<MessageBox> {
  struct Token {};

 public:
  enum class EventId : int32_t { Ok = 0, No = 1 };
  static constexpr std::string_view TemplateName = "MessageBox";

  // A shown dialog: the first reusable closed one, else a new one named title. Throws Engine::Exception
  // (System.InvalidOperationException) when the template cannot be had.
  static std::shared_ptr<MessageBox> Show(std::string_view title, std::string_view content, std::string_view ok,
                                          std::string_view no);
  // Hides every shown dialog into the reuse pool; their callbacks are not called.
  static void CloseAll();
  // Destroys every dialog, shown or closed, and empties both pools.
  static void Dispose();

  static const std::vector<std::shared_ptr<MessageBox>>& Showed();
  static const std::vector<std::shared_ptr<MessageBox>>& Hidden();

  // The callback for the next answer; none calls nothing.
  std::function<void(EventId)> onComplete;
  // The last answer was Ok.
  bool isOk = false;

  // The dialog's object; null once destroyed.
  Engine::SceneObject* sceneObject() const { return object_.Get(); }
  bool Visible() const { return _visible; }

  // What a button press does: Close, isOk, then onComplete once (taken out before it runs, so a callback
  // may Show again and set a new one). Throws Engine::Exception (System.ArgumentOutOfRangeException) for
  // an id other than 0 and 1.
  void Answer(int32_t id);
  void Answer(EventId id) { Answer(static_cast<int32_t>(id)); }
  // Hides the dialog and moves it from the shown pool to the reuse pool.
  void Close();
  // Deactivates the dialog's object.
  void Hide();

  // What the dialog shows ("" once its object is gone).
  std::string Title() const;
  std::string Content() const;
  std::string OkText() const;
  std::string NoText() const;
  // The two buttons (null once the object is gone).
  Engine::UI::Button* OkButton() const { return okButton_.Get(); }
  Engine::UI::Button* NoButton() const { return noButton_.Get(); }

  // The enumerator: running while visible; it waits a frame at a time and cannot be rewound.
  bool MoveNext() override { return _visible; }
  Engine::Yield Current() const override { return {}; }
  void Reset() {}

  explicit MessageBox(Token) {}

 private:
  static std::shared_ptr<MessageBox> Create(std::string_view title);
  void Init(std::string_view title, std::string_view content, std::string_view ok, std::string_view no);
  bool IsUsable() const;

  Engine::ObjectRef<Engine::UI::Text> _content, _textNo, _textOk, _title;
  Engine::ObjectRef<Engine::UI::Button> okButton_, noButton_;
  Engine::ObjectRef<Engine::SceneObject> object_;
  bool _visible = true;
};

}  // namespace Kavra::Core
