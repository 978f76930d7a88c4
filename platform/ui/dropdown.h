#pragma once
// Dropdown: a choice of one option (texts) by index. Its caption text shows the chosen option. A click
// or submit opens the option list, cancel closes it; the list is not drawn, only its open state kept.
// OnValueChanged gets the new index whenever it changes, unless set without notification.

#include <string>
#include <vector>

#include "ui/listener_list.h"
#include "ui/selectable.h"
#include "ui/text.h"

namespace Engine::UI {

class Dropdown : public Clonable<Dropdown, Selectable>,
                 public PointerClickHandler,
                 public SubmitHandler,
                 public CancelHandler {
 public:
  const std::vector<std::string>& Options() const { return options_; }
  void AddOptions(const std::vector<std::string>& options);
  // Removes every option; the value becomes 0.
  void ClearOptions();

  int Value() const { return value_; }
  // Clamped to the options (0 when there are none).
  void SetValue(int value) { Set(value, true); }
  void SetValueWithoutNotify(int value) { Set(value, false); }
  ListenerList<int>& OnValueChanged() { return onValueChanged_; }

  Text* CaptionText() const { return captionText_.Get(); }
  void SetCaptionText(Text* text);
  // Shows the chosen option's text in the caption.
  void RefreshShownValue();

  bool IsExpanded() const { return expanded_; }
  void Show();
  void Hide() { expanded_ = false; }

  void OnPointerClick(PointerEventData& eventData) override;
  void OnSubmit(BaseEventData&) override { Show(); }
  void OnCancel(BaseEventData&) override { Hide(); }
  void RemapReferences(const CloneMap& map) override;

 private:
  void Set(int value, bool notify);

  std::vector<std::string> options_;
  int value_ = 0;
  bool expanded_ = false;
  ObjectRef<Text> captionText_;
  ListenerList<int> onValueChanged_;
};

}  // namespace Engine::UI
