// The engine's value structs and their managed mirrors: same layout on both sides, crossing internal calls by
// value, boxed and unboxed, and the C# operators agreeing with the native ones.

#include <gtest/gtest.h>

#include "engine/color.h"
#include "engine/layer_mask.h"
#include "engine/matrix4x4.h"
#include "engine/quaternion.h"
#include "engine/rect.h"
#include "engine/vector2.h"
#include "engine/vector3.h"
#include "engine/vector4.h"
#include "runtime/class.h"
#include "runtime/fixture_support.h"
#include "runtime/marshal.h"
#include "runtime/member.h"
#include "runtime/method.h"

namespace Runtime::Testing {
namespace {

// Walks the mirror's instance fields and the native field table by the same index, so order has to
// match as well as names and offsets. A failed ASSERT returns from this helper alone; the caller
// goes on with its next struct.
template <typename T>
void ExpectSameLayout(const Domain& domain) {
  SCOPED_TRACE(std::string(ManagedMirror<T>::Name));
  Class* klass = domain.Cache().Mirror(ManagedMirror<T>::Name);
  ASSERT_NE(klass, nullptr);
  EXPECT_TRUE(klass->IsValueType());
  // sizeof counts tail padding, so a mirror with matching fields but a different total size still
  // fails here.
  EXPECT_EQ(klass->ValueSize(), static_cast<int>(sizeof(T)));
  std::vector<Field*> instanceFields;
  // Static fields take no room in a value; leaving them in would shift the indexes compared below.
  for (Field* field : klass->Fields())
    if (!field->IsStatic()) instanceFields.push_back(field);
  // Has to be fatal: with more managed fields than native entries, the loop would read past the
  // end of the table.
  ASSERT_EQ(instanceFields.size(), std::size(ManagedMirror<T>::Fields));
  for (std::size_t i = 0; i < instanceFields.size(); ++i) {
    EXPECT_EQ(instanceFields[i]->Name(), ManagedMirror<T>::Fields[i].name);
    EXPECT_EQ(instanceFields[i]->ValueOffset(), static_cast<int>(ManagedMirror<T>::Fields[i].offset))
        << instanceFields[i]->Name();
  }
}

TEST(ValueLayout, ManagedMirrorsMatchTheNativeStructs) {
  auto domain = Domain::Create("layout");
  ExpectSameLayout<Engine::Vector2>(*domain);
  ExpectSameLayout<Engine::Vector3>(*domain);
  ExpectSameLayout<Engine::Vector4>(*domain);
  ExpectSameLayout<Engine::Quaternion>(*domain);
  ExpectSameLayout<Engine::Matrix4x4>(*domain);
  ExpectSameLayout<Engine::Color>(*domain);
  ExpectSameLayout<Engine::Rect>(*domain);
  ExpectSameLayout<Engine::LayerMask>(*domain);
}

TEST(ValueLayout, StructsCrossInternalCallsByValue) {
  FixtureDomain f = LoadFixture();
  Class& mirrors = f.Type("HotUpdateScripts.Mirrors");
  Engine::Vector3 v =
      mirrors.FindMethod("Echo3", 1)->Invoke(nullptr, {Engine::Vector3(1, 2, 3)}).Unbox<Engine::Vector3>();
  // 1, 2, 3 must come back as 2, 3, 4, so handing back the argument unchanged would fail.
  EXPECT_TRUE(ExactlyEqual(v, Engine::Vector3(2, 3, 4)));

  Engine::Matrix4x4 m;
  // Sixteen different values, 1 to 16, so that a swapped pair of elements shows.
  for (int i = 0; i < 16; ++i) m[i] = static_cast<float>(i + 1);
  Engine::Matrix4x4 t = mirrors.FindMethod("EchoMatrix", 1)->Invoke(nullptr, {m}).Unbox<Engine::Matrix4x4>();
  // The result is expected transposed: t(0, 1) must equal m(1, 0). A plain copy would match on the
  // diagonal and fail elsewhere.
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_EQ(t(r, c), m(c, r));

  Engine::Color c =
      mirrors.FindMethod("EchoColor", 3)
          ->Invoke(nullptr, {Engine::Color(0.5f, 0.25f, 0.125f, 1), Engine::Rect(1, 2, 3, 4), Engine::LayerMask(8)})
          .Unbox<Engine::Color>();
  // Three structs travel in one call. The expected channels are colour plus rect, 0.5 + 1, 0.25 +
  // 2 and 0.125 + 3, and the last adds the mask as well: 1 + 4 + 8 = 13. These values are exact in
  // binary, so plain equality will do.
  EXPECT_EQ(c.r, 1.5f);
  EXPECT_EQ(c.g, 2.25f);
  EXPECT_EQ(c.b, 3.125f);
  EXPECT_EQ(c.a, 13.0f);
  EXPECT_FALSE(mirrors.FindMethod("Negate", 1)->Invoke(nullptr, {true}).Unbox<bool>());
  EXPECT_TRUE(mirrors.FindMethod("Negate", 1)->Invoke(nullptr, {false}).Unbox<bool>());
}

TEST(ValueLayout, FacadeOperatorsAgreeWithTheNativeOnes) {
  FixtureDomain f = LoadFixture();
  Engine::Vector3 v(1.5f, -2, 0.25f);
  Engine::Quaternion q = Engine::Quaternion::Euler(10, 20, 30);
  Engine::Matrix4x4 m = Engine::Matrix4x4::TRS({1, 2, 3}, Engine::Quaternion::Euler(0, 45, 0), {2, 2, 2});
  Engine::Color c(0.1f, 0.2f, 0.3f, 0.4f);
  Engine::Rect r(1, 2, 3, 4);
  Engine::LayerMask mask = Engine::LayerMask::Of(3);
  std::string managed =
      f.Type("HotUpdateScripts.Maths").FindMethod("Facade", 6)->Invoke(nullptr, {v, q, m, c, r, mask}).Utf8();
  // The pieces follow the order of the managed string, one space apart. "True" is the way .NET
  // prints a bool.
  std::string native = v.ToString() + " " + (q * Engine::Vector3::Forward()).ToString() + " " +
                       m.MultiplyPoint3x4(Engine::Vector3::One()).ToString() + " " + c.ToString() + " " +
                       r.Center().ToString() + " True " + Engine::Quaternion::Euler(0, 90, 0).EulerAngles().ToString();
  EXPECT_EQ(managed, native);
}

TEST(ValueLayout, BoxesAndUnboxesMirroredValues) {
  auto domain = Domain::Create("boxes");
  DomainScope scope(*domain);
  ObjectRef boxed = Marshal::Box(Engine::Vector3(1, 2, 3));
  EXPECT_EQ(boxed.ClassName(), "Engine.Vector3");
  EXPECT_TRUE(ExactlyEqual(boxed.Unbox<Engine::Vector3>(), Engine::Vector3(1, 2, 3)));
  EXPECT_EQ(boxed.ToString(), "(1.00, 2.00, 3.00)");
  EXPECT_EQ(Marshal::Box(int32_t{7}).Unbox<int32_t>(), 7);
  try {
    (void)boxed.Unbox<Engine::Vector2>();
    FAIL() << "a Vector3 unboxed as a Vector2";
  } catch (const Engine::Exception& e) {
    EXPECT_EQ(e.Type(), "System.InvalidCastException");
  }
  // Unboxing does not widen: an int32 box refuses int64 even though the value would fit.
  EXPECT_THROW((void)Marshal::Box(int32_t{7}).Unbox<int64_t>(), Engine::Exception);
}

}  // namespace
}  // namespace Runtime::Testing
