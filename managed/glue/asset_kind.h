#pragma once
// How a typed load of Vessa.AssetComponent names the kind of asset it reads (Vessa.AssetKind's constants).

#include <cstdint>

namespace Kavra::Facade {

struct AssetKind {
  enum Number : int32_t { Any = 0, TextFile = 1, Template = 2, Shader = 3 };
};

}  // namespace Kavra::Facade
