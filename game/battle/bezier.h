#pragma once
// Curve helpers of the battle's flights: points and first derivatives of quadratic and cubic Bezier
// curves (single precision, per component), and the length of a quadratic curve in the plane.

#include "engine/vector2.h"
#include "engine/vector3.h"

namespace Framework::Utility::Helper {

class Bezier {
 public:
  Bezier() = delete;

  // t is clamped to [0, 1].
  static Engine::Vector3 GetPoint(Engine::Vector3 p0, Engine::Vector3 p1, Engine::Vector3 p2, float t);
  static Engine::Vector3 GetPoint(Engine::Vector3 p0, Engine::Vector3 p1, Engine::Vector3 p2, Engine::Vector3 p3,
                                  float t);
  // The quadratic form does not clamp t; the cubic one does.
  static Engine::Vector3 GetFirstDerivative(Engine::Vector3 p0, Engine::Vector3 p1, Engine::Vector3 p2, float t);
  static Engine::Vector3 GetFirstDerivative(Engine::Vector3 p0, Engine::Vector3 p1, Engine::Vector3 p2,
                                            Engine::Vector3 p3, float t);

  // The antiderivative of the speed of the quadratic curve through vecA, vecB, vecC at t.
  static float CalculateCalculusValue(float t, Engine::Vector2 vecA, Engine::Vector2 vecB, Engine::Vector2 vecC);
  // The curve's length over [0, 1]. When the a-term is zero the curve is the straight line vecA + b·t with
  // constant speed |b| (b = 2(vecB − vecA)), and its length is |b|; the antiderivative would divide by zero.
  static float GetCurveLenght(Engine::Vector2 vecA, Engine::Vector2 vecB, Engine::Vector2 vecC);
};

}  // namespace Framework::Utility::Helper
