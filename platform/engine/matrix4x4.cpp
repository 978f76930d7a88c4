/*
 * Implements the matrix on named float fields, with a table of member pointers standing in for an
 * array. Indexed reads and writes go through a bounds check and then that table, while the
 * builders and point transforms use the fields directly. Vectors are columns on the right of the
 * matrix, so translation sits in the fourth column and the rightmost factor of a product acts
 * first. Determinant and Inverse share one cofactor routine that works in double and narrows its
 * results to float.
 */
#include "engine/matrix4x4.h"

#include <ostream>

#include "engine/exception.h"
#include "engine/fixed_text.h"

namespace Engine {
namespace {

// Column-major order, the order of the fields.
constexpr float Matrix4x4::*kFields[16] = {&Matrix4x4::m00, &Matrix4x4::m10, &Matrix4x4::m20, &Matrix4x4::m30,
                                           &Matrix4x4::m01, &Matrix4x4::m11, &Matrix4x4::m21, &Matrix4x4::m31,
                                           &Matrix4x4::m02, &Matrix4x4::m12, &Matrix4x4::m22, &Matrix4x4::m32,
                                           &Matrix4x4::m03, &Matrix4x4::m13, &Matrix4x4::m23, &Matrix4x4::m33};

int CheckedIndex(int index) {
  if (index < 0 || index >= 16) throw Exception("System.IndexOutOfRangeException", "Invalid matrix index!");
  return index;
}

// Row and column are checked separately because the combined index could hide a mistake: row 4,
// column 0 would give 4, which is the valid element m01. Row 1, column 2 gives 9, which is m12.
int CheckedIndex(int row, int column) {
  if (row < 0 || row >= 4 || column < 0 || column >= 4)
    throw Exception("System.IndexOutOfRangeException", "Invalid matrix index!");
  return row + column * 4;
}

int CheckedVectorIndex(int index) {
  if (index < 0 || index >= 4) throw Exception("System.IndexOutOfRangeException", "Invalid column or row index!");
  return index;
}

}  // namespace

Matrix4x4 Matrix4x4::Translate(Vector3 t) {
  Matrix4x4 m = Identity();
  m.m03 = t.x;
  m.m13 = t.y;
  m.m23 = t.z;
  return m;
}

// With no translation and unit scale, TRS leaves just the rotation terms and the 1 in the corner.
Matrix4x4 Matrix4x4::Rotate(Quaternion q) { return TRS(Vector3::Zero(), q, Vector3::One()); }

Matrix4x4 Matrix4x4::Scale(Vector3 s) {
  // The fields start at zero, so only the diagonal has to be set.
  Matrix4x4 m;
  m.m00 = s.x;
  m.m11 = s.y;
  m.m22 = s.z;
  m.m33 = 1;
  return m;
}

// Expects a unit quaternion: q is not normalized here, and another length would distort the axes.
Matrix4x4 Matrix4x4::TRS(Vector3 t, Quaternion q, Vector3 s) {
  // The rotation's columns are the images of the unit axes, the same terms as Quaternion * Vector3.
  float x2 = q.x * 2, y2 = q.y * 2, z2 = q.z * 2;
  // The doubled components fold the factor 2 into each product. For a quarter turn about z, z and
  // w are about 0.7071, so zz and wz are 1; m00 becomes 0 and m10 becomes 1, which sends the x
  // axis to y.
  float xx = q.x * x2, yy = q.y * y2, zz = q.z * z2;
  float xy = q.x * y2, xz = q.x * z2, yz = q.y * z2;
  float wx = q.w * x2, wy = q.w * y2, wz = q.w * z2;
  Matrix4x4 m;
  // Each scale factor multiplies a whole column, which is the same as scaling the point before
  // rotating it.
  m.m00 = (1 - (yy + zz)) * s.x;
  m.m10 = (xy + wz) * s.x;
  m.m20 = (xz - wy) * s.x;
  m.m01 = (xy - wz) * s.y;
  m.m11 = (1 - (xx + zz)) * s.y;
  m.m21 = (yz + wx) * s.y;
  m.m02 = (xz + wy) * s.z;
  m.m12 = (yz - wx) * s.z;
  m.m22 = (1 - (xx + yy)) * s.z;
  m.m03 = t.x;
  m.m13 = t.y;
  m.m23 = t.z;
  m.m33 = 1;
  return m;
}

float Matrix4x4::operator()(int row, int column) const { return this->*kFields[CheckedIndex(row, column)]; }
float& Matrix4x4::operator()(int row, int column) { return this->*kFields[CheckedIndex(row, column)]; }
float Matrix4x4::operator[](int index) const { return this->*kFields[CheckedIndex(index)]; }
float& Matrix4x4::operator[](int index) { return this->*kFields[CheckedIndex(index)]; }

Vector4 Matrix4x4::GetColumn(int i) const {
  const Matrix4x4& m = *this;
  // Checked here first so that a bad index reports the column or row message instead of the
  // element one from operator().
  i = CheckedVectorIndex(i);
  return {m(0, i), m(1, i), m(2, i), m(3, i)};
}

Vector4 Matrix4x4::GetRow(int i) const {
  const Matrix4x4& m = *this;
  i = CheckedVectorIndex(i);
  return {m(i, 0), m(i, 1), m(i, 2), m(i, 3)};
}

void Matrix4x4::SetColumn(int i, Vector4 c) {
  i = CheckedVectorIndex(i);
  (*this)(0, i) = c.x;
  (*this)(1, i) = c.y;
  (*this)(2, i) = c.z;
  (*this)(3, i) = c.w;
}

void Matrix4x4::SetRow(int i, Vector4 r) {
  i = CheckedVectorIndex(i);
  (*this)(i, 0) = r.x;
  (*this)(i, 1) = r.y;
  (*this)(i, 2) = r.z;
  (*this)(i, 3) = r.w;
}

// The bottom row supplies w. For an affine matrix that row is 0, 0, 0, 1, so w is 1 and the result
// equals MultiplyPoint3x4.
Vector3 Matrix4x4::MultiplyPoint(Vector3 p) const {
  Vector3 r = MultiplyPoint3x4(p);
  float w = m30 * p.x + m31 * p.y + m32 * p.z + m33;
  return r / w;
}

Vector3 Matrix4x4::MultiplyPoint3x4(Vector3 p) const {
  return {m00 * p.x + m01 * p.y + m02 * p.z + m03, m10 * p.x + m11 * p.y + m12 * p.z + m13,
          m20 * p.x + m21 * p.y + m22 * p.z + m23};
}

// Uses the upper-left 3x3 part, so scale still applies and the length of v may change.
Vector3 Matrix4x4::MultiplyVector(Vector3 v) const {
  return {m00 * v.x + m01 * v.y + m02 * v.z, m10 * v.x + m11 * v.y + m12 * v.z, m20 * v.x + m21 * v.y + m22 * v.z};
}

Matrix4x4 Matrix4x4::Transpose() const {
  Matrix4x4 t;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) t(c, r) = (*this)(r, c);
  return t;
}

namespace {

// Inverse by cofactors in double; returns the determinant, 0 leaving `out` untouched.
double InvertInto(const Matrix4x4& m, Matrix4x4* out) {
  // Working on a copy widens the elements to double and lets `out` refer to the same matrix as
  // `m`.
  double a[16];
  for (int i = 0; i < 16; ++i) a[i] = m[i];  // a[row + 4 * column]
  auto e = [&](int r, int c) { return a[r + 4 * c]; };
  // 2x2 determinants of the top two rows (s) and the bottom two rows (c), over column pairs.
  double s0 = e(0, 0) * e(1, 1) - e(1, 0) * e(0, 1);
  // Suffixes 0 to 5 stand for the column pairs 01, 02, 03, 12, 13, 23, in both the s and the c
  // group.
  double s1 = e(0, 0) * e(1, 2) - e(1, 0) * e(0, 2);
  double s2 = e(0, 0) * e(1, 3) - e(1, 0) * e(0, 3);
  double s3 = e(0, 1) * e(1, 2) - e(1, 1) * e(0, 2);
  double s4 = e(0, 1) * e(1, 3) - e(1, 1) * e(0, 3);
  double s5 = e(0, 2) * e(1, 3) - e(1, 2) * e(0, 3);
  double c5 = e(2, 2) * e(3, 3) - e(3, 2) * e(2, 3);
  double c4 = e(2, 1) * e(3, 3) - e(3, 1) * e(2, 3);
  double c3 = e(2, 1) * e(3, 2) - e(3, 1) * e(2, 2);
  double c2 = e(2, 0) * e(3, 3) - e(3, 0) * e(2, 3);
  double c1 = e(2, 0) * e(3, 2) - e(3, 0) * e(2, 2);
  double c0 = e(2, 0) * e(3, 1) - e(3, 0) * e(2, 1);
  // Each s is multiplied by the c of the two other columns, so the suffixes add up to 5. For a
  // diagonal of 2, 3, 4, 1, s0 is 6 and c5 is 4, giving 24.
  double det = s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
  // The zero test is exact: a nearly singular matrix is still inverted and may yield very large
  // elements.
  if (out == nullptr || det == 0) return det;
  double k = 1 / det;
  double inv[16];
  // Takes the cofactor already transposed to its place in the inverse. In the diagonal example
  // put(0, 0) receives 3 * 4 = 12, and 12 / 24 is 0.5, the inverse of 2.
  auto put = [&](int r, int c, double v) { inv[r + 4 * c] = v * k; };
  put(0, 0, e(1, 1) * c5 - e(1, 2) * c4 + e(1, 3) * c3);
  put(0, 1, -e(0, 1) * c5 + e(0, 2) * c4 - e(0, 3) * c3);
  put(0, 2, e(3, 1) * s5 - e(3, 2) * s4 + e(3, 3) * s3);
  put(0, 3, -e(2, 1) * s5 + e(2, 2) * s4 - e(2, 3) * s3);
  put(1, 0, -e(1, 0) * c5 + e(1, 2) * c2 - e(1, 3) * c1);
  put(1, 1, e(0, 0) * c5 - e(0, 2) * c2 + e(0, 3) * c1);
  put(1, 2, -e(3, 0) * s5 + e(3, 2) * s2 - e(3, 3) * s1);
  put(1, 3, e(2, 0) * s5 - e(2, 2) * s2 + e(2, 3) * s1);
  put(2, 0, e(1, 0) * c4 - e(1, 1) * c2 + e(1, 3) * c0);
  put(2, 1, -e(0, 0) * c4 + e(0, 1) * c2 - e(0, 3) * c0);
  put(2, 2, e(3, 0) * s4 - e(3, 1) * s2 + e(3, 3) * s0);
  put(2, 3, -e(2, 0) * s4 + e(2, 1) * s2 - e(2, 3) * s0);
  put(3, 0, -e(1, 0) * c3 + e(1, 1) * c1 - e(1, 2) * c0);
  put(3, 1, e(0, 0) * c3 - e(0, 1) * c1 + e(0, 2) * c0);
  put(3, 2, -e(3, 0) * s3 + e(3, 1) * s1 - e(3, 2) * s0);
  put(3, 3, e(2, 0) * s3 - e(2, 1) * s1 + e(2, 2) * s0);
  for (int i = 0; i < 16; ++i) (*out)[i] = static_cast<float>(inv[i]);
  return det;
}

}  // namespace

float Matrix4x4::Determinant() const { return static_cast<float>(InvertInto(*this, nullptr)); }

Matrix4x4 Matrix4x4::Inverse() const {
  // Starts as all zeros, which is what the caller gets when InvertInto finds a zero determinant
  // and writes nothing.
  Matrix4x4 result;
  InvertInto(*this, &result);
  return result;
}

// Compares floats exactly, unlike operator==, so a product that is the identity apart from
// rounding gives false.
bool Matrix4x4::IsIdentity() const {
  for (int i = 0; i < 16; ++i)
    if ((*this)[i] != Identity()[i]) return false;
  return true;
}

std::string Matrix4x4::ToString(int decimals) const {
  std::string text;
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      if (c > 0) text += '\t';
      text += FormatFixed((*this)(r, c), decimals);
    }
    text += '\n';
  }
  return text;
}

// (a * b) * v equals a * (b * v) up to rounding, so b acts first; swapping the operands generally
// changes the result.
Matrix4x4 operator*(const Matrix4x4& a, const Matrix4x4& b) {
  Matrix4x4 m;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) m(r, c) = a(r, 0) * b(0, c) + a(r, 1) * b(1, c) + a(r, 2) * b(2, c) + a(r, 3) * b(3, c);
  return m;
}

// Keeps w and does not divide by it: w = 1 applies the translation in full, w = 0 leaves it out.
Vector4 operator*(const Matrix4x4& m, Vector4 v) {
  return {m.m00 * v.x + m.m01 * v.y + m.m02 * v.z + m.m03 * v.w, m.m10 * v.x + m.m11 * v.y + m.m12 * v.z + m.m13 * v.w,
          m.m20 * v.x + m.m21 * v.y + m.m22 * v.z + m.m23 * v.w, m.m30 * v.x + m.m31 * v.y + m.m32 * v.z + m.m33 * v.w};
}

bool operator==(const Matrix4x4& a, const Matrix4x4& b) {
  for (int i = 0; i < 4; ++i)
    if (a.GetColumn(i) != b.GetColumn(i)) return false;
  return true;
}

std::ostream& operator<<(std::ostream& out, const Matrix4x4& m) { return out << m.ToString(); }

}  // namespace Engine
