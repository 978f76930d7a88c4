#pragma once
// Gradient: a colour along [0, 1] from colour keys and alpha keys, each blended linearly between its two
// neighbouring keys and held constant before the first and after the last. Without colour keys the colour
// is white, without alpha keys the alpha is 1. Times outside [0, 1] (and NaN) are taken as 0 or 1.

#include <vector>

#include "engine/color.h"

namespace Engine {

struct GradientColorKey {
  Color color;
  float time = 0;
};

struct GradientAlphaKey {
  float alpha = 1;
  float time = 0;
};

class Gradient {
 public:
  // Keys are kept sorted by time.
  void SetKeys(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys);
  const std::vector<GradientColorKey>& ColorKeys() const { return colorKeys_; }
  const std::vector<GradientAlphaKey>& AlphaKeys() const { return alphaKeys_; }
  Color Evaluate(float time) const;

 private:
  std::vector<GradientColorKey> colorKeys_;
  std::vector<GradientAlphaKey> alphaKeys_;
};

}  // namespace Engine
