#pragma once
// InputField: an editable single text. Selecting it (a press, or the event system) starts editing;
// Type() then adds characters as a keyboard would, each one reported to OnValueChanged. Editing ends on
// deselect, on submit or by DeactivateInputField(), and OnEndEdit gets the text. A character limit (in
// code points; 0 for none) cuts typed and set text. The text component shows the text.

#include <string>
#include <string_view>

#include "ui/listener_list.h"
#include "ui/selectable.h"
#include "ui/text.h"

namespace Engine::UI {

class InputField : public Clonable<InputField, Selectable>, public PointerClickHandler, public SubmitHandler {
 public:
  const std::string& GetText() const { return text_; }
  // Sets the text (cut to the limit); OnValueChanged when it changed.
  void SetText(std::string text) { Set(std::move(text), true); }
  void SetTextWithoutNotify(std::string text) { Set(std::move(text), false); }
  int CharacterLimit() const { return characterLimit_; }
  void SetCharacterLimit(int limit);
  ListenerList<const std::string&>& OnValueChanged() { return onValueChanged_; }
  ListenerList<const std::string&>& OnEndEdit() { return onEndEdit_; }
  Text* TextComponent() const { return textComponent_.Get(); }
  void SetTextComponent(Text* text);

  bool IsFocused() const { return focused_; }
  void ActivateInputField();
  void DeactivateInputField();
  // Adds the characters one by one while focused and interactable, up to the limit; "\b" removes the last
  // character. Returns false when not editing.
  bool Type(std::string_view characters);

  void OnSelect(BaseEventData& eventData) override;
  void OnDeselect(BaseEventData& eventData) override;
  void OnPointerClick(PointerEventData&) override { ActivateInputField(); }
  void OnSubmit(BaseEventData&) override { DeactivateInputField(); }
  void RemapReferences(const CloneMap& map) override;

 protected:
  void OnDisabled() override;

 private:
  void Set(std::string text, bool notify);
  void Show() const;

  std::string text_;
  int characterLimit_ = 0;
  bool focused_ = false;
  ObjectRef<Text> textComponent_;
  ListenerList<const std::string&> onValueChanged_;
  ListenerList<const std::string&> onEndEdit_;
};

}  // namespace Engine::UI
