// Kavra.Core.Localization and LocalizedText, Framework.i18N.I18NManager and I18NText: the managed face of
// the localisation and the game's phrase tables.

#include <string>
#include <vector>

#include "engine/exception.h"
#include "game/glue/game_icalls.h"
#include "game/localization/i18n_manager.h"
#include "game/localization/i18n_text.h"
#include "game/localization/localization.h"
#include "game/localization/localized_text.h"
#include "runtime/icall.h"
#include "runtime/wrapped_object.h"

namespace Kavra::Game {

namespace {

using Framework::i18N::I18NManager;
using Framework::i18N::I18NText;
using Kavra::Core::Localization;
using Kavra::Core::LocalizedText;
using Runtime::ObjectRef;

// Turns the managed object into its native component of type T, or throws when there is none or it
// has another type. The instance calls below go through it, so none of them works on a null
// component.
template <class T>
T& Native(ObjectRef face) {
  auto* native = dynamic_cast<T*>(Runtime::EngineObjectOf(face));
  if (native == nullptr) throw Engine::Exception::NullReference("The component has been destroyed.");
  return *native;
}

// The functions without an ObjectRef parameter forward to static members of Localization and need
// no component; those that take self work on one text component.
std::string LocalizationLanguage() { return Localization::CurrentLanguage(); }
void LocalizationInit() { Localization::Init(); }
void LocalizationChange(std::string lang) { Localization::ChangeLanguage(lang); }
std::string LocalizationGet(std::string key) { return Localization::GetString(key); }
std::string LocalizationExact(std::string cell) { return Localization::_getExactValue(cell); }

std::string LocalizedKey(ObjectRef self) { return Native<LocalizedText>(self).key; }
// Assigns the key member and does nothing more here: SetText is a separate call, so game code that
// changes the key makes that call itself when the text has to follow.
void LocalizedSetKey(ObjectRef self, std::string key) { Native<LocalizedText>(self).key = std::move(key); }
void LocalizedSetText(ObjectRef self) { Native<LocalizedText>(self).SetText(); }

// I18NManager is reached through its own set of calls, separate from Localization above:
// initialising or changing the language of one does not, in this glue, forward to the other.
std::string I18NLanguage() { return I18NManager::CurrentLanguage(); }
std::vector<std::string> I18NRegions() { return I18NManager::GetRegionNames(); }
void I18NInit() { I18NManager::Init(); }
// InitCode and GetCodeString are forwarded apart from Init and GetString, so game code chooses
// which pair it uses; nothing here calls one on behalf of the other.
void I18NInitCode() { I18NManager::InitCode(); }
void I18NChange(std::string lang) { I18NManager::ChangeLanguage(lang); }
std::string I18NGet(std::string key) { return I18NManager::GetString(key); }
std::string I18NGetCode(std::string key) { return I18NManager::GetCodeString(key); }
std::string I18NExact(std::string cell) { return I18NManager::_getExactValue(cell); }

std::string TextKey(ObjectRef self) { return Native<I18NText>(self).key; }
// Goes through the component's SetKey method, unlike LocalizedSetKey, which writes the member
// directly. Any work that SetKey does therefore also happens for calls from game code.
void TextSetKey(ObjectRef self, std::string id) { Native<I18NText>(self).SetKey(std::move(id)); }
// The two-argument form of SetKey. It has its own function and its own registered name because a
// function pointer given to Icall must name exactly one function.
void TextSetKeyWithParam(ObjectRef self, std::string id, std::vector<std::string> p) {
  Native<I18NText>(self).SetKey(std::move(id), std::move(p));
}
// Passes new parameters without a key, so game code can replace them without naming the phrase
// again. The vector arrives by value and is moved on, which spares a second copy of its strings.
void TextSetParam(ObjectRef self, std::vector<std::string> p) { Native<I18NText>(self).SetParam(std::move(p)); }
void TextSetText(ObjectRef self) { Native<I18NText>(self).SetText(); }

}  // namespace

// Binds each function to a managed class and a method name. The strings must match the managed
// declarations exactly, since the C++ compiler cannot check them; renaming a C++ function here is
// harmless, renaming a string is not.
void RegisterLocalizationIcalls(Runtime::IcallRegistry& registry) {
  using Runtime::Icall;
  registry.Add("Kavra.Core.Localization", {
                                              Icall<&LocalizationLanguage>("GetCurrentLanguage"),
                                              Icall<&LocalizationInit>("Init"),
                                              Icall<&LocalizationChange>("ChangeLanguage"),
                                              Icall<&LocalizationGet>("GetString"),
                                              Icall<&LocalizationExact>("_getExactValue"),
                                          });
  // The names ending in Native differ from the C++ method they lead to: SetTextNative, for
  // example, ends in LocalizedText::SetText.
  registry.Add("Kavra.Core.LocalizedText", {
                                               Icall<&LocalizedKey>("GetKey"),
                                               Icall<&LocalizedSetKey>("SetKey"),
                                               Icall<&LocalizedSetText>("SetTextNative"),
                                           });
  registry.Add("Framework.i18N.I18NManager", {
                                                 Icall<&I18NLanguage>("GetCurrentLanguage"),
                                                 Icall<&I18NRegions>("GetRegionNames"),
                                                 Icall<&I18NInit>("Init"),
                                                 Icall<&I18NInitCode>("InitCode"),
                                                 Icall<&I18NChange>("ChangeLanguage"),
                                                 Icall<&I18NGet>("GetString"),
                                                 Icall<&I18NGetCode>("GetCodeString"),
                                                 Icall<&I18NExact>("_getExactValue"),
                                             });
  // SetKeyNative takes the key alone and SetKeyWithParam takes the key with its parameters, so the
  // two forms stay distinct by name.
  registry.Add("Framework.i18N.I18NText", {
                                              Icall<&TextKey>("GetKey"),
                                              Icall<&TextSetKey>("SetKeyNative"),
                                              Icall<&TextSetKeyWithParam>("SetKeyWithParam"),
                                              Icall<&TextSetParam>("SetParamNative"),
                                              Icall<&TextSetText>("SetTextNative"),
                                          });
}

}  // namespace Kavra::Game
