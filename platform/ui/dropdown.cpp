/*
 * Keeps the chosen index within the options and the caption in step with both.
 */
#include "ui/dropdown.h"

#include <algorithm>

#include "ui/text.h"

namespace Engine::UI {

void Dropdown::AddOptions(const std::vector<std::string>& options) {
  options_.insert(options_.end(), options.begin(), options.end());
  RefreshShownValue();
}

void Dropdown::ClearOptions() {
  options_.clear();
  value_ = 0;
  RefreshShownValue();
}

void Dropdown::Set(int value, bool notify) {
  // With three options, 7 becomes 2 and -1 becomes 0. An empty list bypasses clamp, whose upper
  // bound would be -1.
  value = options_.empty() ? 0 : std::clamp(value, 0, static_cast<int>(options_.size()) - 1);
  // Compared after clamping, so an out-of-range request that lands on the current index notifies
  // nobody.
  if (value == value_) return;
  value_ = value;
  RefreshShownValue();
  if (notify) onValueChanged_.Invoke(value);
}

void Dropdown::SetCaptionText(Text* text) {
  captionText_ = text;
  RefreshShownValue();
}

void Dropdown::RefreshShownValue() {
  if (Text* caption = captionText_.Get())
    caption->SetText(options_.empty() ? std::string() : options_[static_cast<size_t>(value_)]);
}

void Dropdown::Show() {
  if (IsInteractable()) expanded_ = true;
}

void Dropdown::OnPointerClick(PointerEventData& eventData) {
  if (eventData.button == PointerButton::Left) Show();
}

void Dropdown::RemapReferences(const CloneMap& map) {
  Selectable::RemapReferences(map);
  // Mapped so that a clone can refer to its own caption instead of the original's.
  captionText_ = map.Map(captionText_);
}

}  // namespace Engine::UI
