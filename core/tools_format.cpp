// Tools: formatting helpers.

#include <chrono>

#include "core/tools.h"
#include "engine/culture.h"

namespace Kavra::Core {

// Counted from the Unix epoch in UTC; the cast drops the fraction of a second.
int64_t Tools::TimeStamp() {
  using namespace std::chrono;
  return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

// The units are binary and MB is the largest: 1536 is shown as 1.5 KB with two decimals,
// 2147483648 as 2048 MB.
std::string Tools::GetDisplaySize(float downloadSpeed) {
  if (downloadSpeed >= 1048576.0f) return Engine::Culture::FormatFixed(downloadSpeed / 1048576.0f, 2) + "MB";
  if (downloadSpeed >= 1024.0f) return Engine::Culture::FormatFixed(downloadSpeed / 1024.0f, 2) + "KB";
  return Engine::Culture::FormatFixed(downloadSpeed, 2) + "B";
}

void Tools::EnsureEndWith(std::string& source, std::string_view endWith) {
  if (!source.ends_with(endWith)) source += endWith;
}

}  // namespace Kavra::Core
