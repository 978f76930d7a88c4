#include "engine/quaternion.h"

#include <cmath>
#include <limits>
#include <ostream>

#include "engine/angle_math.h"
#include "engine/fixed_text.h"

namespace Engine {
namespace {

Quaternion FromDoubles(double x, double y, double z, double w) {
  return {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z), static_cast<float>(w)};
}

// The rotation whose matrix has the given orthonormal columns (Shepperd's method, stable for every trace).
Quaternion FromBasis(Vector3 right, Vector3 up, Vector3 forward) {
  double m00 = right.x, m10 = right.y, m20 = right.z;
  double m01 = up.x, m11 = up.y, m21 = up.z;
  double m02 = forward.x, m12 = forward.y, m22 = forward.z;
  double trace = m00 + m11 + m22;
  if (trace > 0) {
    double s = std::sqrt(trace + 1) * 2;
    return FromDoubles((m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, s / 4);
  }
  if (m00 > m11 && m00 > m22) {
    double s = std::sqrt(1 + m00 - m11 - m22) * 2;
    return FromDoubles(s / 4, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s);
  }
  if (m11 > m22) {
    double s = std::sqrt(1 + m11 - m00 - m22) * 2;
    return FromDoubles((m01 + m10) / s, s / 4, (m12 + m21) / s, (m02 - m20) / s);
  }
  double s = std::sqrt(1 + m22 - m00 - m11) * 2;
  return FromDoubles((m02 + m20) / s, (m12 + m21) / s, s / 4, (m10 - m01) / s);
}

}  // namespace

float Quaternion::Angle(Quaternion a, Quaternion b) {
  float dot = std::fabs(Dot(a, b));
  if (dot > kEqualDot) return 0;
  return AngleMath::AcosDegrees(dot) * 2;
}

Quaternion Quaternion::Euler(float x, float y, float z) {
  double hx = x * AngleMath::kDeg2Rad / 2, hy = y * AngleMath::kDeg2Rad / 2, hz = z * AngleMath::kDeg2Rad / 2;
  double sx = std::sin(hx), cx = std::cos(hx);
  double sy = std::sin(hy), cy = std::cos(hy);
  double sz = std::sin(hz), cz = std::cos(hz);
  // Y * X * Z, multiplied out.
  return FromDoubles(cy * sx * cz + sy * cx * sz, sy * cx * cz - cy * sx * sz, cy * cx * sz - sy * sx * cz,
                     cy * cx * cz + sy * sx * sz);
}

Vector3 Quaternion::EulerAngles() const {
  double qx = x, qy = y, qz = z, qw = w;
  double norm = qx * qx + qy * qy + qz * qz + qw * qw;
  if (norm == 0 || !std::isfinite(norm)) return Vector3::Zero();
  double k = 2 / norm;  // a non-unit quaternion reads as the rotation it stands for
  double m00 = 1 - k * (qy * qy + qz * qz), m01 = k * (qx * qy - qw * qz), m02 = k * (qx * qz + qw * qy);
  double m10 = k * (qx * qy + qw * qz), m11 = 1 - k * (qx * qx + qz * qz), m12 = k * (qy * qz - qw * qx);
  double m20 = k * (qx * qz - qw * qy), m21 = k * (qy * qz + qw * qx), m22 = 1 - k * (qx * qx + qy * qy);
  // R = Ry * Rx * Rz, so m12 = -sin x and the cosine of x is the length of (m10, m11).
  double sinX = -m12, cosX = std::sqrt(m10 * m10 + m11 * m11);
  double ex, ey, ez;
  if (cosX < 1e-6) {
    // Straight up or down: Y and Z turn about the same axis; all of it goes to Y.
    ex = sinX > 0 ? AngleMath::kPi / 2 : -AngleMath::kPi / 2;
    ey = std::atan2(-m20, m00);
    ez = 0;
  } else {
    ex = std::atan2(sinX, cosX);
    ey = std::atan2(m02, m22);
    // Z from Ry(-y) * R = Rx * Rz, whose first row is (cos z, -sin z, 0): taking Z given the Y just chosen
    // keeps the three angles one rotation even where Y is poorly determined near the poles.
    double cy = std::cos(ey), sy = std::sin(ey);
    ez = std::atan2(-(cy * m01 - sy * m21), cy * m00 - sy * m20);
  }
  return {AngleMath::Wrap360(static_cast<float>(ex * AngleMath::kRad2Deg)),
          AngleMath::Wrap360(static_cast<float>(ey * AngleMath::kRad2Deg)),
          AngleMath::Wrap360(static_cast<float>(ez * AngleMath::kRad2Deg))};
}

Quaternion Quaternion::AngleAxis(float degrees, Vector3 axis) {
  double ax = axis.x, ay = axis.y, az = axis.z;
  double length = std::sqrt(ax * ax + ay * ay + az * az);
  if (length < 1e-20) return Identity();
  double half = degrees * AngleMath::kDeg2Rad / 2;
  double s = std::sin(half) / length;
  return FromDoubles(ax * s, ay * s, az * s, std::cos(half));
}

Quaternion Quaternion::FromToRotation(Vector3 from, Vector3 to) {
  Vector3 f = from.Normalized(), t = to.Normalized();
  if (f == Vector3::Zero() || t == Vector3::Zero()) return Identity();
  float d = Vector3::Dot(f, t);
  if (d > 1 - 1e-6f) return Identity();
  if (d < -1 + 1e-6f) {
    // Opposite directions: half a turn about any axis perpendicular to `from`.
    Vector3 axis = Vector3::Cross(Vector3::Right(), f);
    if (axis.SqrMagnitude() < 1e-6f) axis = Vector3::Cross(Vector3::Up(), f);
    return AngleAxis(180, axis);
  }
  Vector3 c = Vector3::Cross(f, t);
  return Quaternion(c.x, c.y, c.z, 1 + d).Normalized();
}

Quaternion Quaternion::LookRotation(Vector3 forward, Vector3 up) {
  Vector3 f = forward.Normalized();
  if (f == Vector3::Zero()) return Identity();
  Vector3 r = Vector3::Cross(up, f);
  if (r.SqrMagnitude() < 1e-12f) return FromToRotation(Vector3::Forward(), f);  // up parallel to forward
  r = r.Normalized();
  return FromBasis(r, Vector3::Cross(f, r), f);
}

Quaternion Quaternion::Inverse(Quaternion q) {
  float norm = Dot(q, q);
  if (norm == 0) return {};
  return {-q.x / norm, -q.y / norm, -q.z / norm, q.w / norm};
}

Quaternion Quaternion::Normalized() const {
  float m = std::sqrt(Dot(*this, *this));
  if (!(m >= std::numeric_limits<float>::min())) return Identity();  // zero, denormal or NaN
  return {x / m, y / m, z / m, w / m};
}

Quaternion Quaternion::Lerp(Quaternion a, Quaternion b, float t) {
  t = AngleMath::Clamp(t, 0, 1);
  if (Dot(a, b) < 0) b = {-b.x, -b.y, -b.z, -b.w};
  return Quaternion(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t)
      .Normalized();
}

Quaternion Quaternion::Slerp(Quaternion a, Quaternion b, float t) {
  t = AngleMath::Clamp(t, 0, 1);
  a = a.Normalized();
  b = b.Normalized();
  double cosine = Dot(a, b);
  if (cosine < 0) {
    b = {-b.x, -b.y, -b.z, -b.w};
    cosine = -cosine;
  }
  if (cosine > 0.9995) return Lerp(a, b, t);  // nearly the same rotation: the sine below would vanish
  double theta = std::acos(cosine);
  double s = std::sin(theta);
  double wa = std::sin((1 - t) * theta) / s, wb = std::sin(t * theta) / s;
  return FromDoubles(wa * a.x + wb * b.x, wa * a.y + wb * b.y, wa * a.z + wb * b.z, wa * a.w + wb * b.w);
}

std::string Quaternion::ToString(int decimals) const {
  return "(" + FormatFixed(x, decimals) + ", " + FormatFixed(y, decimals) + ", " + FormatFixed(z, decimals) + ", " +
         FormatFixed(w, decimals) + ")";
}

std::ostream& operator<<(std::ostream& out, Quaternion q) { return out << q.ToString(6); }

}  // namespace Engine
