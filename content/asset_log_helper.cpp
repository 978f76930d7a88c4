/*
 * Brings messages and exceptions to text and hands them to the engine's log. Both exception
 * overloads end in the string overload of LogError, so error output leaves through one call.
 */
#include "content/asset_log_helper.h"

#include <string>

#include "engine/log.h"

namespace Vessa {

void AssetLogHelper::Log(std::string_view message) { Engine::Debug::Log(message); }

void AssetLogHelper::LogError(std::string_view message) { Engine::Debug::LogError(message); }

std::string AssetLogHelper::ExceptionText(const Engine::Exception& e) {
  std::string text = e.Describe();
  if (!e.StackTrace().empty()) text += "\n" + e.StackTrace();
  return text;
}

void AssetLogHelper::LogError(const Engine::Exception& e) {
  for (const auto& [key, value] : e.Data()) {
    if (key == "StackTrace") {
      LogError(value.value_or(std::string()) + "\n" + ExceptionText(e));
      return;
    }
  }
  LogError(ExceptionText(e));
}

void AssetLogHelper::LogError(const std::exception& e) {
  // Chooses by runtime type: an Engine::Exception caught as std::exception still gets its data
  // trace and stack logged.
  if (const auto* engine = dynamic_cast<const Engine::Exception*>(&e)) return LogError(*engine);
  LogError(std::string_view(e.what()));
}

}  // namespace Vessa
