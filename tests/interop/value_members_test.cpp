// The engine's value types in game code: every member of the two- and three-component vectors and the
// quaternion that game code computes with gives, in the facade's C#, exactly the engine's C++ result, and `==`
// uses the same tolerance on both sides.

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/quaternion.h"
#include "engine/vector2.h"
#include "engine/vector3.h"
#include "interop/interop_support.h"
#include "runtime/class.h"
#include "runtime/method.h"

namespace KavraTest {
namespace {

using Engine::Quaternion;
using Engine::Vector2;
using Engine::Vector3;
using Runtime::Arg;

// Nine significant digits tell every float apart, so equal texts mean equal results.
std::string Show(float f) {
  // 32 characters are ample: sign, nine digits, point, exponent and terminator take 16. Comparing
  // texts is also stricter than comparing floats for zeros, since -0 and 0 print differently, and
  // it lets two NaNs match.
  char text[32];
  std::snprintf(text, sizeof text, "%.9g", static_cast<double>(f));
  return text;
}
std::string Show(bool b) { return b ? "true" : "false"; }
std::string Show(Vector2 v) { return Show(v.x) + " " + Show(v.y); }
std::string Show(Vector3 v) { return Show(v.x) + " " + Show(v.y) + " " + Show(v.z); }
std::string Show(Quaternion q) { return Show(q.x) + " " + Show(q.y) + " " + Show(q.z) + " " + Show(q.w); }

class ValueMembers : public ::testing::Test {
 protected:
  // T has to be spelled out at each call, because it appears only in the unboxing and cannot be
  // deduced from the arguments. It must be the method's real return type.
  template <typename T>
  std::string Managed(const char* method, std::initializer_list<Arg> args) {
    // The lookup knows the name and the number of arguments but not their types, which is why the
    // C# helpers carry distinct names such as V2Times and V2TimesLeft instead of being overloads.
    Runtime::Method* m = f.Type("HotUpdateScripts.ValueMembers").FindMethod(method, static_cast<int>(args.size()));
    // A misspelt or missing helper is named in the exception. It leaves Expect and ends the test,
    // so the rows after it do not run.
    if (!m) throw std::runtime_error(std::string("ValueMembers has no ") + method);
    // The null instance means that the helpers are called as static methods.
    return Show(m->Invoke(nullptr, args).Unbox<T>());
  }

  // The native text is computed while the table is being built, whereas the managed call waits in
  // a function until Expect reaches its row. The lambdas capture the test's locals by reference,
  // which holds because Expect runs them before the test returns.
  struct Row {
    const char* member;
    std::function<std::string()> managed;
    std::string native;
  };
  // A mismatch is reported under its member name and the loop goes on, so one run lists every
  // differing member, unless a call throws.
  void Expect(const std::vector<Row>& rows) {
    for (const Row& row : rows) EXPECT_EQ(row.managed(), row.native) << row.member;
  }

  InteropDomain f = LoadInteropFixture("values");
};

TEST_F(ValueMembers, TwoComponentVectorsComputeAsTheEngine) {
  // The components are mostly fractions without an exact float form and differ widely in size, so
  // a different order of operations or precision is likely to show in the last digits. tiny moves
  // x by 1e-6 per unit: nine units give a squared distance of about 8.1e-11, eleven about
  // 1.21e-10, and the two equality rows are meant to fall on either side of the tolerance. It is
  // also normalised itself, as a vector of length 1e-6.
  const Vector2 a(0.1f, -3.7f), b(2.25f, 1e-3f), tiny(1e-6f, 0);
  const Vector3 wide(4.5f, -0.3f, 7);
  // Rows take their expected text from the engine, so they prove agreement and not correctness.
  // The exception is the dot product of (1, 2) and (3, 4), whose 11 is worked out by hand as 1*3 +
  // 2*4.
  const float d = 0.3f;
  // clang-format off
  Expect({
      {"constructor", [&] { return Managed<Vector2>("V2New", {0.1f, -3.7f}); }, Show(Vector2(0.1f, -3.7f))},
      {"+", [&] { return Managed<Vector2>("V2Add", {a, b}); }, Show(a + b)},
      {"-", [&] { return Managed<Vector2>("V2Subtract", {a, b}); }, Show(a - b)},
      {"v * f", [&] { return Managed<Vector2>("V2Times", {a, d}); }, Show(a * d)},
      {"f * v", [&] { return Managed<Vector2>("V2TimesLeft", {d, a}); }, Show(d * a)},
      {"/", [&] { return Managed<Vector2>("V2Divide", {a, d}); }, Show(a / d)},
      {"unary -", [&] { return Managed<Vector2>("V2Negate", {a}); }, Show(-a)},
      {"== within tolerance", [&] { return Managed<bool>("V2Equal", {a, a + tiny * 9}); }, Show(a == a + tiny * 9)},
      {"== beyond tolerance", [&] { return Managed<bool>("V2Equal", {a, a + tiny * 11}); }, Show(a == a + tiny * 11)},
      {"!=", [&] { return Managed<bool>("V2Unequal", {a, b}); }, Show(a != b)},
      {"widened", [&] { return Managed<Vector3>("V2Widen", {a}); }, Show(Vector3(a))},
      {"narrowed", [&] { return Managed<Vector2>("V2Narrow", {wide}); }, Show(static_cast<Vector2>(wide))},
      {"Dot", [&] { return Managed<float>("V2Dot", {a, b}); }, Show(Vector2::Dot(a, b))},
      {"Dot of (1, 2) and (3, 4)", [&] { return Managed<float>("V2Dot", {Vector2(1, 2), Vector2(3, 4)}); }, "11"},
      {"Distance", [&] { return Managed<float>("V2Distance", {a, b}); }, Show(Vector2::Distance(a, b))},
      {"magnitude", [&] { return Managed<float>("V2Magnitude", {a}); }, Show(a.Magnitude())},
      {"squared magnitude", [&] { return Managed<float>("V2SqrMagnitude", {a}); }, Show(a.SqrMagnitude())},
      {"normalized", [&] { return Managed<Vector2>("V2Normalized", {a}); }, Show(a.Normalized())},
      {"normalized of almost zero", [&] { return Managed<Vector2>("V2Normalized", {tiny}); }, Show(tiny.Normalized())},
      {"one", [&] { return Managed<Vector2>("V2One", {}); }, Show(Vector2::One())},
      {"zero", [&] { return Managed<Vector2>("V2Zero", {}); }, Show(Vector2::Zero())},
  });
  // clang-format on
}

TEST_F(ValueMembers, ThreeComponentVectorsComputeAsTheEngine) {
  // a is also the expected value of the constructor row, so its components must stay equal to the
  // three floats passed to V3New. tiny changes x alone because floats near 0.1 lie about 7.5e-9
  // apart and keep a shift of 9e-6 nearly exact, while near 12.5 they lie about 9.5e-7 apart and
  // would distort it.
  const Vector3 a(0.1f, -3.7f, 12.5f), b(2.25f, 1e-3f, -0.6f), tiny(1e-6f, 0, 0);
  // In the row for the two-float constructor the expected text has three numbers, so a z kept from
  // the value's earlier content would show up as a difference.
  const float d = 0.3f;
  // clang-format off
  Expect({
      {"constructor", [&] { return Managed<Vector3>("V3New", {0.1f, -3.7f, 12.5f}); }, Show(a)},
      {"two-float constructor on an existing value", [&] { return Managed<Vector3>("V3NewOnExisting", {1.5f, 2.5f}); },
       Show(Vector3(1.5f, 2.5f))},
      {"+", [&] { return Managed<Vector3>("V3Add", {a, b}); }, Show(a + b)},
      {"-", [&] { return Managed<Vector3>("V3Subtract", {a, b}); }, Show(a - b)},
      {"v * f", [&] { return Managed<Vector3>("V3Times", {a, d}); }, Show(a * d)},
      {"f * v", [&] { return Managed<Vector3>("V3TimesLeft", {d, a}); }, Show(d * a)},
      {"/", [&] { return Managed<Vector3>("V3Divide", {a, d}); }, Show(a / d)},
      {"unary -", [&] { return Managed<Vector3>("V3Negate", {a}); }, Show(-a)},
      {"== within tolerance", [&] { return Managed<bool>("V3Equal", {a, a + tiny * 9}); }, Show(a == a + tiny * 9)},
      {"== beyond tolerance", [&] { return Managed<bool>("V3Equal", {a, a + tiny * 11}); }, Show(a == a + tiny * 11)},
      {"!=", [&] { return Managed<bool>("V3Unequal", {a, b}); }, Show(a != b)},
      {"Dot", [&] { return Managed<float>("V3Dot", {a, b}); }, Show(Vector3::Dot(a, b))},
      {"Cross", [&] { return Managed<Vector3>("V3Cross", {a, b}); }, Show(Vector3::Cross(a, b))},
      {"Distance", [&] { return Managed<float>("V3Distance", {a, b}); }, Show(Vector3::Distance(a, b))},
      {"magnitude", [&] { return Managed<float>("V3Magnitude", {a}); }, Show(a.Magnitude())},
      {"squared magnitude", [&] { return Managed<float>("V3SqrMagnitude", {a}); }, Show(a.SqrMagnitude())},
      {"normalized", [&] { return Managed<Vector3>("V3Normalized", {a}); }, Show(a.Normalized())},
      {"one", [&] { return Managed<Vector3>("V3One", {}); }, Show(Vector3::One())},
      {"zero", [&] { return Managed<Vector3>("V3Zero", {}); }, Show(Vector3::Zero())},
  });
  // clang-format on
}

TEST_F(ValueMembers, QuaternionsComputeAsTheEngine) {
  // p is built from the same angles as degrees below. Its components are passed one by one to
  // QNew, which checks the order x, y, z, w as well as the values.
  const Quaternion p = Quaternion::Euler(30, -45, 10), q = Quaternion::Euler(-5, 120, 77);
  // Both neighbours differ from p in x alone, by 1e-4 and by 3e-3, and are not normalised again
  // here. The rows expect whatever the engine's own == answers for them.
  const Quaternion nearP(p.x + 1e-4f, p.y, p.z, p.w), farP(p.x + 3e-3f, p.y, p.z, p.w);
  // The round trip is compared with the engine's round trip and not with (30, -45, 10), so
  // rounding, or an equivalent angle such as 315 for -45, is no failure as long as both sides give
  // the same.
  const Vector3 v(0.1f, -3.7f, 12.5f), degrees(30, -45, 10);
  // clang-format off
  Expect({
      {"constructor", [&] { return Managed<Quaternion>("QNew", {p.x, p.y, p.z, p.w}); }, Show(p)},
      {"q * q", [&] { return Managed<Quaternion>("QCompose", {p, q}); }, Show(p * q)},
      {"q * v", [&] { return Managed<Vector3>("QRotate", {p, v}); }, Show(p * v)},
      {"== within tolerance", [&] { return Managed<bool>("QEqual", {p, nearP}); }, Show(p == nearP)},
      {"== beyond tolerance", [&] { return Managed<bool>("QEqual", {p, farP}); }, Show(p == farP)},
      {"!=", [&] { return Managed<bool>("QUnequal", {p, q}); }, Show(p != q)},
      {"Dot", [&] { return Managed<float>("QDot", {p, q}); }, Show(Quaternion::Dot(p, q))},
      {"Angle", [&] { return Managed<float>("QAngle", {p, q}); }, Show(Quaternion::Angle(p, q))},
      {"Euler of a vector", [&] { return Managed<Quaternion>("QEulerOf", {degrees}); }, Show(Quaternion::Euler(degrees))},
      {"Euler of three floats", [&] { return Managed<Quaternion>("QEuler", {30.0f, -45.0f, 10.0f}); },
       Show(Quaternion::Euler(30, -45, 10))},
      {"eulerAngles", [&] { return Managed<Vector3>("QEulerAngles", {q}); }, Show(q.EulerAngles())},
      {"Euler and eulerAngles round trip", [&] { return Managed<Vector3>("QEulerRoundTrip", {degrees}); },
       Show(Quaternion::Euler(degrees).EulerAngles())},
      {"identity", [&] { return Managed<Quaternion>("QIdentity", {}); }, Show(Quaternion::Identity())},
  });
  // clang-format on
}

// The equality rows above only probe points at some distance from the limit, so a slightly
// different constant in C# would pass them. Comparing the constants to nine digits closes that
// gap.
TEST_F(ValueMembers, EqualityUsesTheEnginesToleranceConstants) {
  EXPECT_EQ(Managed<float>("V2Tolerance", {}), Show(Vector2::kEqualSqrDistance));
  EXPECT_EQ(Managed<float>("V3Tolerance", {}), Show(Vector3::kEqualSqrDistance));
  EXPECT_EQ(Managed<float>("QTolerance", {}), Show(Quaternion::kEqualDot));
}

}  // namespace
}  // namespace KavraTest
