#pragma once

#include <cstdint>

namespace Vessa {

// Where content comes from.
enum class AssetLoadMode : int32_t {
  Develop = 0,  // editor work: no packages are initialised, nothing is loaded from bundles
  Local = 1,    // shipped content only, no update
  Build = 2,    // shipped and downloaded content: the update check and download run
};

}  // namespace Vessa
