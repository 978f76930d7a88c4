/*
 * Turns a time into a colour from two separate key lists, one for RGB and one for alpha, which
 * share a single lookup template. SetKeys sorts both lists, and the binary search behind Evaluate
 * relies on that order.
 */
#include "ui/gradient.h"

#include <algorithm>

namespace Engine {

namespace {

template <class Key, class Value, class Get>
Value Blend(const std::vector<Key>& keys, float t, Value none, Get get) {
  if (keys.empty()) return none;
  if (t <= keys.front().time) return get(keys.front());
  if (t >= keys.back().time) return get(keys.back());
  // The end checks leave t strictly between the first and last key, so `next` is neither begin nor
  // end. Keys at 0.2 and 0.6 with t = 0.3 give f = 0.1 / 0.4 = 0.25.
  auto next = std::upper_bound(keys.begin(), keys.end(), t, [](float v, const Key& k) { return v < k.time; });
  const Key& before = *(next - 1);
  const float span = next->time - before.time;
  const float f = span > 0 ? (t - before.time) / span : 1.0f;
  return get(before) + (get(*next) - get(before)) * f;
}

}  // namespace

void Gradient::SetKeys(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys) {
  // Stable, so keys sharing a time keep the caller's order, and the value jumps there.
  std::stable_sort(colorKeys.begin(), colorKeys.end(), [](const auto& a, const auto& b) { return a.time < b.time; });
  std::stable_sort(alphaKeys.begin(), alphaKeys.end(), [](const auto& a, const auto& b) { return a.time < b.time; });
  colorKeys_ = std::move(colorKeys);
  alphaKeys_ = std::move(alphaKeys);
}

Color Gradient::Evaluate(float time) const {
  const float t = time > 0 ? (time < 1 ? time : 1.0f) : 0.0f;  // NaN is taken as 0
  const Vector4 rgb =
      Blend(colorKeys_, t, Vector4(1, 1, 1, 1), [](const GradientColorKey& k) { return Vector4(k.color); });
  const float alpha = Blend(alphaKeys_, t, 1.0f, [](const GradientAlphaKey& k) { return k.alpha; });
  return {rgb.x, rgb.y, rgb.z, alpha};
}

}  // namespace Engine
