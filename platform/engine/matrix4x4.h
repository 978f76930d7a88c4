#pragma once
// 4x4 float matrix, column-major fields (m00, m10, m20, m30 are column 0), mrc = row r, column c. The
// managed mirror has the same sixteen fields in the same order and is passed by value.

#include <iosfwd>
#include <string>
#include <type_traits>

#include "engine/quaternion.h"
#include "engine/vector3.h"
#include "engine/vector4.h"

namespace Engine {

struct Matrix4x4 {
  float m00 = 0, m10 = 0, m20 = 0, m30 = 0;
  float m01 = 0, m11 = 0, m21 = 0, m31 = 0;
  float m02 = 0, m12 = 0, m22 = 0, m32 = 0;
  float m03 = 0, m13 = 0, m23 = 0, m33 = 0;

  static constexpr Matrix4x4 Zero() { return {}; }
  static constexpr Matrix4x4 Identity() {
    Matrix4x4 m;
    m.m00 = m.m11 = m.m22 = m.m33 = 1;
    return m;
  }
  static Matrix4x4 Translate(Vector3 t);
  static Matrix4x4 Rotate(Quaternion q);
  static Matrix4x4 Scale(Vector3 s);
  // Translation * rotation * scale: scales, then rotates, then moves a point.
  static Matrix4x4 TRS(Vector3 translation, Quaternion rotation, Vector3 scale);

  // Element access; an index out of range throws Engine::Exception (System.IndexOutOfRangeException).
  float operator()(int row, int column) const;
  float& operator()(int row, int column);
  float operator[](int index) const;  // column-major: index = row + 4 * column
  float& operator[](int index);
  Vector4 GetColumn(int index) const;
  Vector4 GetRow(int index) const;
  void SetColumn(int index, Vector4 column);
  void SetRow(int index, Vector4 row);

  // Full projective transform: divides by the resulting w.
  Vector3 MultiplyPoint(Vector3 point) const;
  // Affine transform (ignores the bottom row); the usual choice for TRS matrices.
  Vector3 MultiplyPoint3x4(Vector3 point) const;
  // Direction transform: no translation.
  Vector3 MultiplyVector(Vector3 vector) const;

  Matrix4x4 Transpose() const;
  float Determinant() const;
  // The inverse; the zero matrix when this one is singular.
  Matrix4x4 Inverse() const;
  bool IsIdentity() const;

  // Four tab-separated rows, each ending in a line break; culture-free.
  std::string ToString(int decimals = 5) const;
};

Matrix4x4 operator*(const Matrix4x4& a, const Matrix4x4& b);
Vector4 operator*(const Matrix4x4& m, Vector4 v);
// Column by column with the vector tolerance.
bool operator==(const Matrix4x4& a, const Matrix4x4& b);
inline bool operator!=(const Matrix4x4& a, const Matrix4x4& b) { return !(a == b); }

std::ostream& operator<<(std::ostream& out, const Matrix4x4& m);

static_assert(sizeof(Matrix4x4) == 64 && std::is_standard_layout_v<Matrix4x4> &&
              std::is_trivially_copyable_v<Matrix4x4>);

}  // namespace Engine
