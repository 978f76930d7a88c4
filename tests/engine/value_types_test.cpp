/*
 * Pins down the arithmetic, conventions and text forms of the engine's small value types: vectors,
 * quaternions, matrices, colors, rectangles and layer masks. Memory layout is checked at compile
 * time and the rest by independent tests that share no state and can run in any order. Results are
 * compared in three ways, which are not interchangeable: ExactlyEqual where no rounding is
 * accepted, operator== with the type's own notion of equality, and ExpectNear with a tolerance
 * chosen by the test. The expected values also fix the axes (x right, y up, z forward) and the
 * rule that the right-hand factor of a product acts first.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstddef>
#include <limits>

#include "engine/color.h"
#include "engine/exception.h"
#include "engine/layer_mask.h"
#include "engine/matrix4x4.h"
#include "engine/quaternion.h"
#include "engine/rect.h"
#include "engine/vector2.h"
#include "engine/vector3.h"
#include "engine/vector4.h"
#include "support/comma_locale.h"

namespace Engine {
namespace {

// The managed mirrors rely on these offsets, not only on the sizes.
static_assert(offsetof(Vector3, z) == 8);
// Four-byte floats in the order x, y, z, w put w at 3 * 4 = 12.
static_assert(offsetof(Quaternion, w) == 12);
static_assert(offsetof(Color, a) == 12);
static_assert(offsetof(Rect, width) == 8 && offsetof(Rect, height) == 12);
// Column-major storage: m10 lies directly below m00 at 4, the second column starts at 4 * 4 = 16
// and the fourth at 3 * 16 = 48. A row-major layout would swap the offsets of m10 and m01.
static_assert(offsetof(Matrix4x4, m10) == 4 && offsetof(Matrix4x4, m01) == 16 && offsetof(Matrix4x4, m03) == 48);

// The tolerance bounds each component separately, not the distance between the two points.
void ExpectNear(Vector3 actual, Vector3 expected, float tolerance = 1e-5f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance) << actual << " vs " << expected;
  EXPECT_NEAR(actual.y, expected.y, tolerance) << actual << " vs " << expected;
  EXPECT_NEAR(actual.z, expected.z, tolerance) << actual << " vs " << expected;
}

TEST(Vectors, ArithmeticAndProducts) {
  EXPECT_EQ(Vector2::Dot({1, 2}, {3, 4}), 11);
  EXPECT_EQ(Vector2::Distance({1, 1}, {4, 5}), 5);
  // The order of the operands fixes the sign: up cross right would give back instead of forward.
  EXPECT_TRUE(ExactlyEqual(Vector3::Cross(Vector3::Right(), Vector3::Up()), Vector3::Forward()));
  EXPECT_TRUE(ExactlyEqual(Vector3::Cross({1, 2, 3}, {4, 5, 6}), Vector3(-3, 6, -3)));
  // sqrt(4 + 9 + 36) is exactly 7, so no tolerance is needed.
  EXPECT_EQ(Vector3(2, 3, 6).Magnitude(), 7);
  // Step by step: (-1, 2, -3), doubled to (-2, 4, -6), divided to (-0.5, 1, -1.5), then 1 added to
  // each component.
  EXPECT_TRUE(ExactlyEqual(-Vector3(1, -2, 3) * 2 / 4 + Vector3(1, 1, 1), Vector3(0.5f, 2, -0.5f)));
  EXPECT_EQ(Vector4::Dot({1, 2, 3, 4}, {1, 1, 1, 1}), 10);

  Vector3 fromTwo(1, 2);  // the two-float form sets z to 0
  EXPECT_EQ(fromTwo.z, 0);
  EXPECT_TRUE(ExactlyEqual(Vector3(Vector2(1, 2)), Vector3(1, 2, 0)));
  EXPECT_TRUE(ExactlyEqual(Vector2(Vector3(1, 2, 3)), Vector2(1, 2)));
}

TEST(Vectors, NormalizeLerpAndAngle) {
  ExpectNear(Vector3(0, 3, 4).Normalized(), {0, 0.6f, 0.8f});
  EXPECT_TRUE(ExactlyEqual(Vector3(1e-6f, 0, 0).Normalized(), Vector3::Zero()));  // below the epsilon
  EXPECT_TRUE(ExactlyEqual(Vector2().Normalized(), Vector2()));                   // no NaN from 0/0
  EXPECT_TRUE(ExactlyEqual(Vector3::Lerp({0, 0, 0}, {10, 20, 30}, 0.5f), Vector3(5, 10, 15)));
  EXPECT_TRUE(ExactlyEqual(Vector3::Lerp({0, 0, 0}, {10, 20, 30}, 2), Vector3(10, 20, 30)));  // clamped
  EXPECT_TRUE(ExactlyEqual(Vector2::Lerp({1, 1}, {3, 3}, -1), Vector2(1, 1)));
  EXPECT_TRUE(ExactlyEqual(Vector3::LerpUnclamped({0, 0, 0}, {1, 0, 0}, 2), Vector3(2, 0, 0)));
  EXPECT_NEAR(Vector3::Angle(Vector3::Right(), {1, 1, 0}), 45, 1e-4);
  EXPECT_NEAR(Vector2::Angle({1, 0}, {-1, 0}), 180, 1e-4);
  // A zero vector has no direction, so the angle is defined as 0 instead of coming out as NaN.
  EXPECT_EQ(Vector3::Angle(Vector3::Zero(), Vector3::Up()), 0);
  EXPECT_TRUE(ExactlyEqual(Vector3::MoveTowards({0, 0, 0}, {10, 0, 0}, 3), Vector3(3, 0, 0)));
  EXPECT_TRUE(ExactlyEqual(Vector3::MoveTowards({0, 0, 0}, {1, 0, 0}, 3), Vector3(1, 0, 0)));  // never past
}

TEST(Vectors, EqualityUsesSquaredDistanceTolerance) {
  // Squared distance below 1e-10 counts as equal: an offset of 9e-6 is equal, 1.1e-5 is not.
  EXPECT_TRUE(Vector3(1, 2, 3) == Vector3(1 + 9e-6f, 2, 3));
  EXPECT_FALSE(Vector3(1, 2, 3) == Vector3(1 + 1.1e-5f, 2, 3));
  EXPECT_TRUE(Vector3(1, 2, 3) != Vector3(1, 2, 3.001f));
  // The tolerance applies to the summed squares: 2 * (5e-6)^2 = 5e-11 is below 1e-10, while the
  // next line gives 2e-10. Each offset there would pass on its own.
  EXPECT_TRUE(Vector2(0, 0) == Vector2(5e-6f, 5e-6f));
  EXPECT_FALSE(Vector2(0, 0) == Vector2(1e-5f, 1e-5f));
  EXPECT_TRUE(Vector4(1, 1, 1, 1) == Vector4(1, 1, 1, 1 + 5e-6f));
}

TEST(Quaternions, EulerAppliesZThenXThenY) {
  // The single-axis turns fix the direction of rotation first, so that a failure in the combined
  // cases below points to the order.
  ExpectNear(Quaternion::Euler(0, 90, 0) * Vector3::Forward(), Vector3::Right());
  ExpectNear(Quaternion::Euler(90, 0, 0) * Vector3::Forward(), Vector3::Down());
  ExpectNear(Quaternion::Euler(0, 0, 90) * Vector3::Right(), Vector3::Up());
  // X first then Y sends right to back; Y first then X would send it up.
  ExpectNear(Quaternion::Euler(90, 90, 0) * Vector3::Right(), Vector3::Back());
  // Z first then X: right -> up -> forward.
  ExpectNear(Quaternion::Euler(90, 0, 90) * Vector3::Right(), Vector3::Forward());

  const float angles[][3] = {{30, 45, 60}, {-20, 170, 5}, {75, -120, 33}, {0, 0, 0}};
  for (const auto& a : angles) {
    // The rightmost factor acts first, so this product spells out Z, then X, then Y.
    Quaternion composed = Quaternion::AngleAxis(a[1], Vector3::Up()) * Quaternion::AngleAxis(a[0], Vector3::Right()) *
                          Quaternion::AngleAxis(a[2], Vector3::Forward());
    // Measured as an angle between rotations, so a result with all four signs flipped would still
    // count as the same.
    EXPECT_LT(Quaternion::Angle(Quaternion::Euler(a[0], a[1], a[2]), composed), 1e-2f) << a[0] << " " << a[1];
    EXPECT_TRUE(Quaternion::Euler(Vector3(a[0], a[1], a[2])) == Quaternion::Euler(a[0], a[1], a[2]));
  }
}

TEST(Quaternions, EulerAnglesReadBackInZeroTo360) {
  struct Case {
    Vector3 in;
    Vector3 expected;
  };
  // At x = 90 or -90 the Y and Z turns share one axis and cannot be told apart, so the read-back
  // puts the whole turn in Y and leaves z at 0. Negative input comes back with 360 added, as in
  // -30 to 330.
  const Case cases[] = {
      {{30, 45, 60}, {30, 45, 60}},       {{-30, 10, -10}, {330, 10, 350}}, {{0, 0, 0}, {0, 0, 0}},
      {{89.9f, 20, 10}, {89.9f, 20, 10}}, {{90, 30, 0}, {90, 30, 0}},  // straight down: everything in Y
      {{-90, 30, 0}, {270, 30, 0}},                                    // straight up
      {{0, 360, 720}, {0, 0, 0}},
  };
  for (const auto& c : cases) {
    Vector3 e = Quaternion::Euler(c.in).EulerAngles();
    for (float v : {e.x, e.y, e.z}) {
      // The upper bound is strict. Adding 360 to a tiny negative angle such as -1e-6 rounds to
      // exactly 360 in float, so a plain wrap would fail here.
      EXPECT_GE(v, 0) << c.in;
      EXPECT_LT(v, 360) << c.in;
    }
    auto wrapped = [](float d) { return d > 359.99f ? d - 360 : d; };  // 359.9999 and 0 are the same angle
    ExpectNear({wrapped(e.x), wrapped(e.y), wrapped(e.z)}, c.expected, 2e-3f);
  }
  // Every rotation survives the trip through its angles, including the ones whose x lies outside [-90, 90].
  for (float x = -180; x <= 180; x += 22.5f)
    for (float y = -180; y <= 180; y += 45)
      for (float z = -180; z <= 180; z += 60) {
        // Rotations are compared, not triples, because different triples can describe the same
        // one: (135, 0, 0) reads back as (45, 180, 180). The grid also hits x = 90 and -90
        // exactly.
        Quaternion q = Quaternion::Euler(x, y, z);
        EXPECT_LT(Quaternion::Angle(Quaternion::Euler(q.EulerAngles()), q), 0.02f) << x << " " << y << " " << z;
      }
}

TEST(Quaternions, AngleEqualityAndComposition) {
  Quaternion q = Quaternion::Euler(10, 20, 30);
  EXPECT_NEAR(Quaternion::Angle(Quaternion::Identity(), Quaternion::Euler(0, 90, 0)), 90, 1e-3);
  // The raw difference is 240 degrees; the angle is taken the short way round, 360 - 240 = 120.
  EXPECT_NEAR(Quaternion::Angle(Quaternion::Euler(0, 10, 0), Quaternion::Euler(0, 250, 0)), 120, 1e-3);
  Quaternion negated(-q.x, -q.y, -q.z, -q.w);
  EXPECT_EQ(Quaternion::Angle(q, negated), 0);  // the same rotation
  EXPECT_TRUE(q != negated);                    // equality compares by signed dot
  EXPECT_TRUE(q == Quaternion::Euler(10, 20, 30.0001f));
  // Half a degree gives a dot product of cos(0.25 degrees), about 0.99999, which must already
  // count as different.
  EXPECT_FALSE(q == Quaternion::Euler(10, 20, 30.5f));

  EXPECT_TRUE(q * Quaternion::Inverse(q) == Quaternion::Identity());
  Vector3 v(1, 2, 3);
  ExpectNear(Quaternion::Inverse(q) * (q * v), v);
  // (a * b) rotates by b first.
  Quaternion a = Quaternion::Euler(0, 90, 0), b = Quaternion::Euler(90, 0, 0);
  ExpectNear((a * b) * Vector3::Forward(), a * (b * Vector3::Forward()));
  // b turns forward to down, and a turns about Y, which leaves down where it is. In the other
  // order the result would be right.
  ExpectNear((a * b) * Vector3::Forward(), Vector3::Down());

  EXPECT_TRUE(Quaternion::AngleAxis(90, {0, 0, 5}) == Quaternion::Euler(0, 0, 90));  // axis length ignored
  // A zero axis cannot be normalized, so it yields no rotation.
  EXPECT_TRUE(ExactlyEqual(Quaternion::AngleAxis(45, Vector3::Zero()), Quaternion::Identity()));
  EXPECT_TRUE(ExactlyEqual(Quaternion().Normalized(), Quaternion::Identity()));
}

// Interpolation must take the short way. For 10 and 350 degrees the half angles are 5 and 175, so
// the dot product is cos(170), which is negative, and one end has to be negated before blending.
TEST(Quaternions, DirectionalConstructionAndInterpolation) {
  // Up and down are in the list because they are parallel to the usual up vector, which then
  // cannot supply a sideways axis. As a pair they are also exactly opposite, where the rotation
  // from one to the other has no unique axis. The lengths vary to show that only direction counts.
  const Vector3 directions[] = {{1, 0, 0}, {0, 0, -1}, {1, 2, 3}, {0, 1, 0}, {0, -3, 0}, {-2, 0.5f, 0}};
  for (Vector3 d : directions) {
    Quaternion look = Quaternion::LookRotation(d);
    ExpectNear(look * Vector3::Forward(), d.Normalized());
    // The result must have unit length, or rotating with it would also scale.
    EXPECT_NEAR(Quaternion::Dot(look, look), 1, 1e-5);
    for (Vector3 from : directions)
      ExpectNear(Quaternion::FromToRotation(from, d) * from.Normalized(), d.Normalized(), 2e-5f);
  }
  // Looking sideways keeps the up vector up.
  ExpectNear(Quaternion::LookRotation({1, 0, 1}) * Vector3::Up(), Vector3::Up());
  EXPECT_TRUE(ExactlyEqual(Quaternion::LookRotation(Vector3::Zero()), Quaternion::Identity()));

  Quaternion start = Quaternion::Identity(), end = Quaternion::Euler(0, 90, 0);
  EXPECT_TRUE(Quaternion::Slerp(start, end, 0.5f) == Quaternion::Euler(0, 45, 0));
  EXPECT_TRUE(Quaternion::Slerp(start, end, 3) == end);  // clamped
  // Halfway between the ends, normalized linear blending and Slerp agree by symmetry; at other
  // fractions they differ slightly.
  EXPECT_LT(Quaternion::Angle(Quaternion::Lerp(start, end, 0.5f), Quaternion::Euler(0, 45, 0)), 1e-2f);
  // Shortest path: from 10 to 350 degrees goes through 0, not 180.
  EXPECT_LT(Quaternion::Angle(Quaternion::Slerp(Quaternion::Euler(0, 10, 0), Quaternion::Euler(0, 350, 0), 0.5f),
                              Quaternion::Identity()),
            1e-2f);
}

TEST(Matrices, ColumnMajorTrsAndInverse) {
  Matrix4x4 t = Matrix4x4::Translate({1, 2, 3});
  // The translation sits in the fourth column, so m03, flat index 3 * 4 + 0 = 12 and (row 0,
  // column 3) name the same element.
  EXPECT_EQ(t.m03, 1);
  EXPECT_EQ(t[12], 1);  // column 3, row 0
  EXPECT_EQ(t(2, 3), 3);
  EXPECT_TRUE(Matrix4x4::Identity().IsIdentity());

  Vector3 pos(1, -2, 3), scale(2, 3, 0.5f), p(0.5f, 1, -4);
  Quaternion rot = Quaternion::Euler(20, 40, 60);
  Matrix4x4 trs = Matrix4x4::TRS(pos, rot, scale);
  // Scale acts first, then rotation, then translation. The unequal scale factors make a wrong
  // order show up.
  Vector3 expected = pos + rot * Vector3::Scale(scale, p);
  ExpectNear(trs.MultiplyPoint3x4(p), expected);
  ExpectNear(trs.MultiplyPoint(p), expected);
  // Directions are not moved: the expected value leaves pos out.
  ExpectNear(trs.MultiplyVector(p), rot * Vector3::Scale(scale, p));
  ExpectNear((Matrix4x4::Translate(pos) * Matrix4x4::Rotate(rot) * Matrix4x4::Scale(scale)).MultiplyPoint(p), expected);
  EXPECT_TRUE(trs * trs.Inverse() == Matrix4x4::Identity());
  ExpectNear(trs.Inverse().MultiplyPoint(expected), p, 1e-4f);
  EXPECT_NEAR(trs.Determinant(), 3, 1e-4);  // rotation keeps volume; 2 * 3 * 0.5

  Matrix4x4 general;
  // Filled column by column, so the bottom row is 0, 1, 0, 5 instead of 0, 0, 0, 1. An inverse
  // that assumed an affine matrix would fail on it.
  const float values[16] = {2, 0, 1, 0, 1, 3, 0, 1, 0, 1, 4, 0, 1, 0, 0, 5};
  for (int i = 0; i < 16; ++i) general[i] = values[i];
  EXPECT_TRUE(general * general.Inverse() == Matrix4x4::Identity());
  EXPECT_TRUE(general.Transpose().Transpose() == general);
  EXPECT_TRUE(Matrix4x4::Scale({1, 0, 1}).Inverse() == Matrix4x4::Zero());  // singular

  // Projective point: divides by w.
  Matrix4x4 perspective = Matrix4x4::Identity();
  // With m32 = 1 and m33 = 0 the resulting w equals z. For (2, 4, 2) that is w = 2, and dividing
  // gives (1, 2, 1). The Vector4 product below keeps w and does not divide.
  perspective.m32 = 1;
  perspective.m33 = 0;
  ExpectNear(perspective.MultiplyPoint({2, 4, 2}), {1, 2, 1});
  EXPECT_TRUE(perspective * Vector4(2, 4, 2, 1) == Vector4(2, 4, 2, 2));

  EXPECT_TRUE(trs.GetColumn(3) == Vector4(pos.x, pos.y, pos.z, 1));
  EXPECT_TRUE(trs.GetRow(3) == Vector4(0, 0, 0, 1));
  // Valid indices are 0 to 3 for rows and columns and 0 to 15 for the flat form. Each check here
  // is just outside its range.
  EXPECT_THROW(trs(4, 0), Exception);
  EXPECT_THROW(trs[16], Exception);
  EXPECT_THROW(trs.GetColumn(-1), Exception);
}

TEST(Colors, LerpEqualityAndArithmetic) {
  EXPECT_TRUE(Color::Lerp(Color::Black(), Color::White(), 0.5f) == Color(0.5f, 0.5f, 0.5f, 1));
  EXPECT_TRUE(Color::Lerp(Color::Black(), Color::White(), 7) == Color::White());
  EXPECT_TRUE(Color::Lerp(Color::Red(), Color::Clear(), -1) == Color::Red());
  // Scaling covers alpha too: each half contributes 0.5, and the sum is opaque again.
  EXPECT_TRUE(Color::Red() * 0.5f + Color::Blue() * 0.5f == Color(0.5f, 0, 0.5f, 1));
  EXPECT_TRUE(Color(1, 1, 1) * Color(0.2f, 0.4f, 0.6f, 0.8f) == Color(0.2f, 0.4f, 0.6f, 0.8f));
  EXPECT_EQ(Color(1, 0, 0).a, 1);  // the three-component form is opaque
  EXPECT_TRUE(Color::Gray() == Color::Grey());
}

TEST(Rects, ContainsIsHalfOpenAndOverlapsNeedsArea) {
  Rect r(1, 2, 3, 4);  // x in [1, 4), y in [2, 6)
  struct Case {
    Vector2 point;
    bool inside;
  };
  const Case points[] = {{{1, 2}, true},  {{3.99f, 5.99f}, true}, {{4, 3}, false},
                         {{2, 6}, false}, {{0.99f, 3}, false},    {{2.5f, 4}, true}};
  for (const auto& c : points) EXPECT_EQ(r.Contains(c.point), c.inside) << c.point;
  EXPECT_TRUE(r.Contains(Vector3(2, 3, 100)));  // z ignored

  EXPECT_TRUE(r.Overlaps(Rect(3, 5, 10, 10)));
  EXPECT_FALSE(r.Overlaps(Rect(4, 2, 1, 1)));  // touching edge only
  // No corner of r lies on the other rectangle's edges here; full containment counts as overlap.
  EXPECT_TRUE(r.Overlaps(Rect(0, 0, 100, 100)));
  EXPECT_TRUE(r.Overlaps(Rect(4.5f, 3, -1, 1)));  // negative width reaches back into r

  EXPECT_TRUE(ExactlyEqual(r.Center(), Vector2(2.5f, 4)));
  EXPECT_EQ(Rect::MinMaxRect(1, 2, 4, 6), r);
  // The lower edge is whichever end is smaller, so a width of -3 from x = 4 gives 4 - 3 = 1.
  EXPECT_EQ(Rect(4, 6, -3, -4).XMin(), 1);
}

TEST(LayerMasks, BitsPerLayer) {
  EXPECT_EQ(LayerMask::Of(0).value, 1);
  // Layer 31 is the sign bit of the 32-bit value, so the mask is negative but still valid.
  EXPECT_EQ(LayerMask::Of(31).value, INT_MIN);
  // Shifting a 32-bit integer by 32 or by a negative count is undefined in C++, so the layer must
  // be range-checked before the shift. Such layers give an empty mask.
  EXPECT_EQ(LayerMask::Of(32).value, 0);
  EXPECT_EQ(LayerMask::Of(-1).value, 0);
  LayerMask mask = LayerMask::Of(3) | LayerMask::Of(8);
  EXPECT_TRUE(mask.Contains(3) && mask.Contains(8));
  EXPECT_FALSE(mask.Contains(4));
  EXPECT_TRUE(LayerMask::Everything().Contains(31));
}

TEST(ValueTypeText, FixedDecimalsCultureFree) {
  ScopedCommaLocale comma;  // the process locale must not leak into the text
  EXPECT_EQ(Vector2(1, 2).ToString(), "(1.00, 2.00)");
  EXPECT_EQ(Vector3(1.5f, -0.25f, 1000).ToString(), "(1.50, -0.25, 1000.00)");
  // The argument sets the number of decimals. Without it, vectors use 2, colors 3 and quaternions
  // 5.
  EXPECT_EQ(Vector3(1.005f, 0, 0).ToString(1), "(1.0, 0.0, 0.0)");
  EXPECT_EQ(Vector4(1, 2, 3, 4).ToString(), "(1.00, 2.00, 3.00, 4.00)");
  EXPECT_EQ(Quaternion::Identity().ToString(), "(0.00000, 0.00000, 0.00000, 1.00000)");
  EXPECT_EQ(Color::Red().ToString(), "RGBA(1.000, 0.000, 0.000, 1.000)");
  EXPECT_EQ(Rect(0, 0, 1, 2).ToString(), "(x:0.00, y:0.00, width:1.00, height:2.00)");
  // Elements are separated by tabs, and every row ends in a newline, the last one included.
  EXPECT_EQ(Matrix4x4::Identity().ToString(1),
            "1.0\t0.0\t0.0\t0.0\n0.0\t1.0\t0.0\t0.0\n0.0\t0.0\t1.0\t0.0\n0.0\t0.0\t0.0\t1.0\n");
  // Non-finite values have fixed spellings, unlike the nan and -inf that C formatting would print.
  EXPECT_EQ(Vector2(std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::infinity()).ToString(),
            "(NaN, -Infinity)");
}

}  // namespace
}  // namespace Engine
