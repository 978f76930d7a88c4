#pragma once
// Makes LocalizedText ("Kavra.Core.LocalizedText") and I18NText ("Framework.i18N.I18NText") placeable in
// scene files; call at start-up and after every reset of the engine's state.

namespace Kavra::Core {

void RegisterLocalizationComponents();

}  // namespace Kavra::Core
