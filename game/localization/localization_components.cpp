/*
 * Passes registration on to both text components, each of which adds its own two names.
 */
#include "game/localization/localization_components.h"

#include "game/localization/i18n_text.h"
#include "game/localization/localized_text.h"

namespace Kavra::Core {

void RegisterLocalizationComponents() {
  LocalizedText::Register();
  Framework::i18N::I18NText::Register();
}

}  // namespace Kavra::Core
