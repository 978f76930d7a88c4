// The texts the update road shows.

#include <cmath>

#include "content/updater.h"
#include "core/tools.h"
#include "engine/application.h"
#include "engine/culture.h"

namespace Kavra::Core {

std::string Updater::FormatPercent(float percent) {
  double value = percent;
  if (std::isfinite(value) && std::fabs(value) < 1e15) {
    // Two decimals, ties to even, as the scaled value rounds; independent of the floating-point mode.
    const double scaled = value * 100.0;
    double whole = std::floor(scaled);
    const double rest = scaled - whole;
    if (rest > 0.5 || (rest == 0.5 && std::fmod(whole, 2.0) != 0.0)) whole += 1.0;
    value = whole / 100.0;
  }
  return Engine::Culture::FormatDouble(value);
}

std::string Updater::SilentProgressText(float percent) { return "解压资源中...进度：" + FormatPercent(percent) + "%"; }

std::string Updater::AskedProgressText(int32_t speed, float percent) {
  return "解压资源..." + Tools::GetDisplaySize(static_cast<float>(speed)) + "/s, 进度：" + FormatPercent(percent) + "%";
}

std::string Updater::VersionText(int32_t remote) {
  return "资源版本号: v" + Engine::Application::Version() + "res" + std::to_string(remote);
}

}  // namespace Kavra::Core
