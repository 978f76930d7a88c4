// Compiled with floating-point contraction off: every product and sum rounds as written.

#include "game/battle/bezier.h"

#include <algorithm>
#include <cmath>

namespace Framework::Utility::Helper {

using Engine::Vector2;
using Engine::Vector3;

namespace {

Vector3 Scale(Vector3 v, float s) { return {v.x * s, v.y * s, v.z * s}; }
Vector3 Add(Vector3 a, Vector3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vector3 Sub(Vector3 a, Vector3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
float Dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }

}  // namespace

Vector3 Bezier::GetPoint(Vector3 p0, Vector3 p1, Vector3 p2, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  const float u = 1.0f - t;
  // The weights u², 2ut and t² add up to 1; at t = 0.5 they are 0.25, 0.5 and 0.25. The grouping
  // of the sums affects rounding, so keep it.
  return Add(Add(Scale(p0, u * u), Scale(p1, 2.0f * u * t)), Scale(p2, t * t));
}

Vector3 Bezier::GetPoint(Vector3 p0, Vector3 p1, Vector3 p2, Vector3 p3, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  const float u = 1.0f - t;
  // At t = 0.5 the weights are 0.125, 0.375, 0.375 and 0.125.
  return Add(Add(Add(Scale(p0, u * u * u), Scale(p1, 3.0f * u * u * t)), Scale(p2, 3.0f * u * t * t)),
             Scale(p3, t * t * t));
}

// Blends the two control edges linearly, so t outside [0, 1] extrapolates. With x values 0, 1, 4
// and t = 0.5 the result is 1 + 3 = 4.
Vector3 Bezier::GetFirstDerivative(Vector3 p0, Vector3 p1, Vector3 p2, float t) {
  const float u = 1.0f - t;
  return Add(Scale(Sub(p1, p0), 2.0f * u), Scale(Sub(p2, p1), 2.0f * t));
}

Vector3 Bezier::GetFirstDerivative(Vector3 p0, Vector3 p1, Vector3 p2, Vector3 p3, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  const float u = 1.0f - t;
  return Add(Add(Scale(Sub(p1, p0), 3.0f * u * u), Scale(Sub(p2, p1), 6.0f * u * t)), Scale(Sub(p3, p2), 3.0f * t * t));
}

float Bezier::CalculateCalculusValue(float t, Vector2 vecA, Vector2 vecB, Vector2 vecC) {
  // The curve is a·t² + b·t + vecA, so its derivative is 2a·t + b. Squaring that length gives A·t²
  // + B·t + C with the coefficients below.
  const Vector2 a{vecA.x + vecC.x - 2.0f * vecB.x, vecA.y + vecC.y - 2.0f * vecB.y};
  const Vector2 b{2.0f * (vecB.x - vecA.x), 2.0f * (vecB.y - vecA.y)};
  const float A = 4.0f * Dot(a, a);
  const float B = 4.0f * Dot(a, b);
  const float C = Dot(b, b);
  // S is the speed at t; the root is taken in double and narrowed at once, like the logarithm
  // below.
  const float S = static_cast<float>(std::sqrt(static_cast<double>(A * t * t + B * t + C)));
  const float rootA = std::sqrt(A);
  // Closed form of the integral of sqrt(A·t² + B·t + C). The integration constant is left out, so
  // a single value means nothing; only the difference of two is a length. A must not be zero,
  // because it is in the divisor.
  return ((2.0f * A * t + B) * 2.0f * rootA * S -
          (B * B - 4.0f * A * C) *
              static_cast<float>(std::log(static_cast<double>(2.0f * A * t + B + 2.0f * rootA * S)))) /
         (8.0f * A * rootA);
}

float Bezier::GetCurveLenght(Vector2 vecA, Vector2 vecB, Vector2 vecC) {
  const Vector2 a{vecA.x + vecC.x - 2.0f * vecB.x, vecA.y + vecC.y - 2.0f * vecB.y};
  // Happens when vecB is the midpoint of vecA and vecC: (0, 0), (1, 0), (2, 0) give b = (2, 0) and
  // length 2.
  if (a.x == 0.0f && a.y == 0.0f) {
    // B(t) = vecA + b·t: constant speed |b| = 2|vecB − vecA|.
    const float dx = 2.0f * (vecB.x - vecA.x), dy = 2.0f * (vecB.y - vecA.y);
    return std::sqrt(dx * dx + dy * dy);
  }
  return CalculateCalculusValue(1, vecA, vecB, vecC) - CalculateCalculusValue(0, vecA, vecB, vecC);
}

}  // namespace Framework::Utility::Helper
