#pragma once
// Start-up and reset of the interface system.
//
// RegisterUiComponents() registers every interface component type with the engine's ComponentRegistry,
// so scene files can place them; call it at start-up and after each engine reset. Their settings:
//   "UiTransform"  anchorMin, anchorMax, pivot, sizeDelta, anchoredPosition: [x, y]
//   "Canvas"       sortingOrder
//   "Image"        color: [r, g, b] | [r, g, b, a], material, raycastTarget, sprite
//   "Text"         text, fontSize, font, lineSpacing, wrap, and the settings of "Image" but sprite
//   "Button"       interactable, targetGraphic: the file id of an object with a graphic
//   "Toggle"       interactable, targetGraphic, isOn, checkmark: file id
//   "Slider"       interactable, targetGraphic, minValue, maxValue, wholeNumbers, value
//   "Dropdown"     interactable, targetGraphic, options: [text …], value, captionText: file id
//   "InputField"   interactable, targetGraphic, text, characterLimit, textComponent: file id
//   "EventTrigger", "InputModule"  no settings
// Values set by settings do not notify listeners.

namespace Engine::UI {

void RegisterUiComponents();
// The interface system's own state back to its start: the event system, the input stand-in, the screen.
void ResetUiState();

}  // namespace Engine::UI
