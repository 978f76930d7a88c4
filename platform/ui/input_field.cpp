/*
 * Routes typed and assigned text through one private setter that cuts, stores, displays and then
 * reports it. Focus decides whether typing is accepted, and selection, submit and disabling switch
 * it. Text is UTF-8, so cutting and deleting work on whole code points.
 */
#include "ui/input_field.h"

#include "ui/text.h"

namespace Engine::UI {
namespace {

// UTF-8 continuation bytes have the form 10xxxxxx.
bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Byte length of the first `limit` code points of `s`.
size_t PrefixOfCodePoints(const std::string& s, int limit) {
  // For "éa" and limit 1, the two bytes of "é" are passed together and the result is 2.
  size_t i = 0;
  for (int n = 0; i < s.size(); ++n) {
    if (n == limit) return i;
    ++i;
    while (i < s.size() && IsContinuation(s[i])) ++i;
  }
  return s.size();
}

}  // namespace

void InputField::Set(std::string text, bool notify) {
  // Cut before comparing, so typing at the limit yields the same text and reports nothing.
  if (characterLimit_ > 0) text.resize(PrefixOfCodePoints(text, characterLimit_));
  if (text == text_) return;
  text_ = std::move(text);
  // The display is updated before listeners run, so they find it current.
  Show();
  if (notify) onValueChanged_.Invoke(text_);
}

void InputField::SetCharacterLimit(int limit) {
  characterLimit_ = limit > 0 ? limit : 0;
  Set(text_, true);
}

void InputField::SetTextComponent(Text* text) {
  textComponent_ = text;
  Show();
}

void InputField::Show() const {
  if (Text* t = textComponent_.Get()) t->SetText(text_);
}

void InputField::ActivateInputField() {
  if (IsInteractable()) focused_ = true;
}

void InputField::DeactivateInputField() {
  if (!focused_) return;
  // Cleared before the callback, so ending the edit again from a listener, or by a deselect after
  // submit, reports nothing twice.
  focused_ = false;
  onEndEdit_.Invoke(text_);
}

bool InputField::Type(std::string_view characters) {
  if (!focused_ || !IsInteractable()) return false;
  // Focus is checked for each character, because a value listener may end editing midway; the rest
  // is then dropped.
  for (size_t i = 0; i < characters.size() && focused_;) {
    size_t end = i + 1;
    while (end < characters.size() && IsContinuation(characters[end])) ++end;
    std::string next = text_;
    if (characters[i] == '\b') {
      // Steps back over continuation bytes, then drops the lead byte too; on empty text nothing
      // happens.
      size_t cut = next.size();
      while (cut > 0 && IsContinuation(next[cut - 1])) --cut;
      next.resize(cut > 0 ? cut - 1 : 0);
    } else {
      next.append(characters.substr(i, end - i));
    }
    Set(std::move(next), true);
    i = end;
  }
  return true;
}

void InputField::OnSelect(BaseEventData& eventData) {
  Selectable::OnSelect(eventData);
  ActivateInputField();
}

void InputField::OnDeselect(BaseEventData& eventData) {
  Selectable::OnDeselect(eventData);
  DeactivateInputField();
}

void InputField::OnDisabled() {
  Selectable::OnDisabled();
  DeactivateInputField();
}

void InputField::RemapReferences(const CloneMap& map) {
  Selectable::RemapReferences(map);
  // Points a clone at the text component the map gives for the source's one.
  textComponent_ = map.Map(textComponent_);
}

}  // namespace Engine::UI
