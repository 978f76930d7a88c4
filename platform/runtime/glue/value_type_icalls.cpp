// The value structs' native maths: the managed structs keep their operators in C# and reach these for
// everything that should give exactly the native results (trigonometry, text forms, matrix algebra).

#include "engine/color.h"
#include "engine/matrix4x4.h"
#include "engine/quaternion.h"
#include "engine/rect.h"
#include "engine/vector2.h"
#include "engine/vector3.h"
#include "engine/vector4.h"
#include "runtime/glue/engine_icalls.h"
#include "runtime/icall.h"

namespace Runtime {

namespace {
using namespace Engine;

// One template covers the text form of the seven structs registered below. T needs a ToString that
// accepts the number of decimals; another struct with such a member needs just a new table entry.
// Being a template, it must be bound with its type spelled out, as in ToText<Vector2>.
template <typename T>
std::string ToText(T value, int32_t decimals) {
  return value.ToString(decimals);
}

// The C++ names carry the struct's name because all these functions share one namespace. The
// tables drop it, so Vector2Angle and Vector3Angle are both "Angle" under their own class.
float Vector2Angle(Vector2 a, Vector2 b) { return Vector2::Angle(a, b); }
float Vector3Angle(Vector3 a, Vector3 b) { return Vector3::Angle(a, b); }
// The step limit goes to the native function unchecked, so the result for a zero or negative
// maxDelta is decided there.
Vector3 Vector3MoveTowards(Vector3 current, Vector3 target, float maxDelta) {
  return Vector3::MoveTowards(current, target, maxDelta);
}
// Argument order matters: v is the vector being projected and onNormal the direction it is
// projected on.
Vector3 Vector3Project(Vector3 v, Vector3 onNormal) { return Vector3::Project(v, onNormal); }

float QuaternionAngle(Quaternion a, Quaternion b) { return Quaternion::Angle(a, b); }
// The angles arrive as three floats, while QuaternionEulerAngles returns them packed in one
// Vector3.
Quaternion QuaternionEuler(float x, float y, float z) { return Quaternion::Euler(x, y, z); }
Vector3 QuaternionEulerAngles(Quaternion q) { return q.EulerAngles(); }
Quaternion QuaternionAngleAxis(float degrees, Vector3 axis) { return Quaternion::AngleAxis(degrees, axis); }
Quaternion QuaternionFromTo(Vector3 from, Vector3 to) { return Quaternion::FromToRotation(from, to); }
Quaternion QuaternionLook(Vector3 forward, Vector3 up) { return Quaternion::LookRotation(forward, up); }
Quaternion QuaternionInverse(Quaternion q) { return Quaternion::Inverse(q); }
// Works on a copy and returns the result; the caller's quaternion stays as it was until managed
// code stores the returned value. QuaternionInverse behaves the same way.
Quaternion QuaternionNormalize(Quaternion q) { return q.Normalized(); }
// Lerp and Slerp share a signature, so the compiler would not notice if their bindings were
// swapped. The factor t is passed on unclamped.
Quaternion QuaternionLerp(Quaternion a, Quaternion b, float t) { return Quaternion::Lerp(a, b, t); }
Quaternion QuaternionSlerp(Quaternion a, Quaternion b, float t) { return Quaternion::Slerp(a, b, t); }

Matrix4x4 MatrixTranslate(Vector3 t) { return Matrix4x4::Translate(t); }
Matrix4x4 MatrixRotate(Quaternion q) { return Matrix4x4::Rotate(q); }
Matrix4x4 MatrixScale(Vector3 s) { return Matrix4x4::Scale(s); }
// The order is translation, rotation, scale. The first and last are both Vector3, so exchanging
// them would compile and give a wrong matrix.
Matrix4x4 MatrixTRS(Vector3 t, Quaternion r, Vector3 s) { return Matrix4x4::TRS(t, r, s); }
// The three point and vector multiplications have the same signature but call different native
// operations; keep each tied to its own member.
Vector3 MatrixMultiplyPoint(Matrix4x4 m, Vector3 p) { return m.MultiplyPoint(p); }
Vector3 MatrixMultiplyPoint3x4(Matrix4x4 m, Vector3 p) { return m.MultiplyPoint3x4(p); }
Vector3 MatrixMultiplyVector(Matrix4x4 m, Vector3 v) { return m.MultiplyVector(v); }
Matrix4x4 MatrixTranspose(Matrix4x4 m) { return m.Transpose(); }
float MatrixDeterminant(Matrix4x4 m) { return m.Determinant(); }
// No test for a zero determinant is made here; what a matrix without an inverse yields is up to
// Matrix4x4::Inverse. Managed code can ask for the determinant first.
Matrix4x4 MatrixInverse(Matrix4x4 m) { return m.Inverse(); }
bool MatrixIsIdentity(Matrix4x4 m) { return m.IsIdentity(); }
// Matrix products depend on order, so a must stay on the left. With a moving x by 3 and b scaling
// by 2, a * b takes x = 1 to 2 * 1 + 3 = 5, whereas b * a takes it to 2 * (1 + 3) = 8.
Matrix4x4 MatrixMultiply(Matrix4x4 a, Matrix4x4 b) { return a * b; }
Vector4 MatrixMultiplyVector4(Matrix4x4 m, Vector4 v) { return m * v; }
// Uses the native operator, so managed equality follows the same rule as native code, including
// any tolerance that operator applies.
bool MatrixEqual(Matrix4x4 a, Matrix4x4 b) { return a == b; }

}  // namespace

void RegisterValueTypeIcalls(IcallRegistry& registry) {
  registry.Add("Engine.Vector2", {Icall<&ToText<Vector2>>("ToText"), Icall<&Vector2Angle>("Angle")});
  registry.Add("Engine.Vector3", {
                                     Icall<&ToText<Vector3>>("ToText"),
                                     Icall<&Vector3Angle>("Angle"),
                                     Icall<&Vector3MoveTowards>("MoveTowards"),
                                     Icall<&Vector3Project>("Project"),
                                 });
  registry.Add("Engine.Vector4", {Icall<&ToText<Vector4>>("ToText")});
  // The registered string need not follow the C++ name: QuaternionEulerAngles is bound as
  // "ToEulerAngles". Managed declarations must match the string.
  registry.Add("Engine.Quaternion", {
                                        Icall<&ToText<Quaternion>>("ToText"),
                                        Icall<&QuaternionAngle>("Angle"),
                                        Icall<&QuaternionEuler>("Euler"),
                                        Icall<&QuaternionEulerAngles>("ToEulerAngles"),
                                        Icall<&QuaternionAngleAxis>("AngleAxis"),
                                        Icall<&QuaternionFromTo>("FromToRotation"),
                                        Icall<&QuaternionLook>("LookRotation"),
                                        Icall<&QuaternionInverse>("Inverse"),
                                        Icall<&QuaternionNormalize>("Normalize"),
                                        Icall<&QuaternionLerp>("Lerp"),
                                        Icall<&QuaternionSlerp>("Slerp"),
                                    });
  // Several strings differ from the native member names, such as "Inverted" for Inverse and
  // "MultiplyPointOf" for MultiplyPoint, so look up a managed name here before changing it.
  registry.Add("Engine.Matrix4x4", {
                                       Icall<&ToText<Matrix4x4>>("ToText"),
                                       Icall<&MatrixTranslate>("Translate"),
                                       Icall<&MatrixRotate>("Rotate"),
                                       Icall<&MatrixScale>("Scale"),
                                       Icall<&MatrixTRS>("TRS"),
                                       Icall<&MatrixMultiplyPoint>("MultiplyPointOf"),
                                       Icall<&MatrixMultiplyPoint3x4>("MultiplyPoint3x4Of"),
                                       Icall<&MatrixMultiplyVector>("MultiplyVectorOf"),
                                       Icall<&MatrixTranspose>("Transposed"),
                                       Icall<&MatrixDeterminant>("DeterminantOf"),
                                       Icall<&MatrixInverse>("Inverted"),
                                       Icall<&MatrixIsIdentity>("IsIdentityMatrix"),
                                       Icall<&MatrixMultiply>("Multiply"),
                                       Icall<&MatrixMultiplyVector4>("MultiplyVector4"),
                                       Icall<&MatrixEqual>("AreEqual"),
                                   });
  // For Color and Rect, the text form is the one operation bound here.
  registry.Add("Engine.Color", {Icall<&ToText<Color>>("ToText")});
  registry.Add("Engine.Rect", {Icall<&ToText<Rect>>("ToText")});
}

}  // namespace Runtime
