/*
 * Keeps the process-wide separator and culture name behind one mutex, and converts number text
 * between that culture and the invariant form. Formatting runs the invariant formatter and then
 * swaps in the separator; parsing swaps it back and hands the result to the invariant parser.
 */
#include "engine/culture.h"

#include <mutex>
#include <utility>

#include "engine/fixed_text.h"
#include "engine/number_text.h"

namespace Engine {
namespace {

struct State {
  std::mutex mutex;
  std::string separator = ".";
  std::string name = "en-US";
};

State& S() {
  // Built on first use, so it is ready even for calls made during static initialisation.
  static State state;
  return state;
}

std::string Localize(std::string text) {
  // A copy taken under the lock, so the text work below runs unlocked.
  std::string separator = Culture::DecimalSeparator();
  if (separator == ".") return text;
  size_t dot = text.find('.');
  if (dot != std::string::npos) text.replace(dot, 1, separator);
  return text;
}

// Turns current-culture text into invariant text, or none when it cannot be a number of this culture.
std::optional<std::string> Delocalize(std::string_view text) {
  std::string separator = Culture::DecimalSeparator();
  std::string invariant(text);
  if (separator == ".") return invariant;
  // Checked before the replacement, since a period left in place would pass the invariant parser
  // as a decimal point.
  if (invariant.find('.') != std::string::npos) return std::nullopt;
  size_t at = invariant.find(separator);
  if (at != std::string::npos) {
    invariant.replace(at, separator.size(), ".");
    // A second separator means no number: under ",", "1,5,2" becomes "1.5,2" and is refused.
    if (invariant.find(separator, at + 1) != std::string::npos) return std::nullopt;
  }
  return invariant;
}

}  // namespace

std::string Culture::DecimalSeparator() {
  std::lock_guard lock(S().mutex);
  return S().separator;
}

void Culture::SetDecimalSeparator(std::string separator) {
  if (separator.empty()) return;
  std::lock_guard lock(S().mutex);
  S().separator = std::move(separator);
}

std::string Culture::Name() {
  std::lock_guard lock(S().mutex);
  return S().name;
}

void Culture::SetName(std::string name) {
  std::lock_guard lock(S().mutex);
  S().name = std::move(name);
}

void Culture::Reset() {
  std::lock_guard lock(S().mutex);
  // Set directly, because the setters lock the same non-recursive mutex.
  S().separator = ".";
  S().name = "en-US";
}

// The Engine:: prefix matters: without it the name finds this member, which would call itself
// forever.
std::string Culture::FormatFloat(float value) { return Localize(Engine::FormatFloat(value)); }
std::string Culture::FormatDouble(double value) { return Localize(Engine::FormatDouble(value)); }
std::string Culture::FormatFixed(double value, int decimals) { return Localize(Engine::FormatFixed(value, decimals)); }

std::optional<float> Culture::ParseFloat(std::string_view text) {
  auto invariant = Delocalize(text);
  return invariant ? Engine::ParseFloat(*invariant) : std::nullopt;
}

std::optional<double> Culture::ParseDouble(std::string_view text) {
  auto invariant = Delocalize(text);
  return invariant ? Engine::ParseDouble(*invariant) : std::nullopt;
}

}  // namespace Engine
