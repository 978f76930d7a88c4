#pragma once

namespace Vessa {

struct ValueHelper {
  // value2 when value1 > value2, otherwise value1.
  static float GetMinValue(float value1, float value2) { return value1 > value2 ? value2 : value1; }
};

}  // namespace Vessa
