/*
 * Checks when a bindable value tells its two listeners about a write and what they receive. A
 * write is compared with the stored value first; a differing one is stored, then passed to
 * OnChange and after that to OnChangeWithOldVal. The cases cover equality at the edges of the
 * number types, writes from inside a listener, a listener that throws, silent clearing and
 * culture-dependent text.
 */
#include "core/bindable_property.h"

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>
#include <vector>

#include "engine/culture.h"

namespace Kavra::Core {
namespace {

// Writes once to a property built with the initial value and returns, in call order, what both
// listeners received. The listeners are attached after construction, so the initial value leaves
// no note.
template <typename T>
std::vector<std::string> Events(T initial, T written, T* stored = nullptr) {
  BindableProperty<T> property(initial);
  std::vector<std::string> events;
  property.OnChange = [&](const T& v) { events.push_back("change " + BindableProperty<T>(v).ToString()); };
  property.OnChangeWithOldVal = [&](const T& o, const T& n) {
    events.push_back("old " + BindableProperty<T>(o).ToString() + " new " + BindableProperty<T>(n).ToString());
  };
  property.SetValue(written);
  if (stored) *stored = property.Value();
  return events;
}

TEST(BindableProperty, RaisesOnlyWhenTheValueReallyChanges) {
  using V = std::vector<std::string>;
  EXPECT_EQ(Events<int>(3, 5), (V{"change 5", "old 3 new 5"}));
  EXPECT_EQ(Events<int>(3, 3), V{});
  EXPECT_EQ(Events<uint64_t>(0, std::numeric_limits<uint64_t>::max()),
            (V{"change 18446744073709551615", "old 0 new 18446744073709551615"}));
  EXPECT_EQ(Events<int8_t>(-1, -1), V{});
  EXPECT_EQ(Events<bool>(false, true), (V{"change True", "old False new True"}));
  EXPECT_EQ(Events<char16_t>(u'a', u'中'), (V{"change 中", "old a new 中"}));

  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Under == a NaN differs from itself, so a plain comparison would raise both events here.
  EXPECT_EQ(Events<double>(nan, nan), V{}) << "NaN equals NaN";
  EXPECT_EQ(Events<float>(std::numeric_limits<float>::quiet_NaN(), 1.0f), (V{"change 1", "old NaN new 1"}));
  float stored = 1;
  EXPECT_EQ(Events<float>(0.0f, -0.0f, &stored), V{}) << "0 equals -0";
  EXPECT_FALSE(std::signbit(stored)) << "the stored +0 is kept";
}

TEST(BindableProperty, ANestedWriteReachesTheSecondListenerAsTheNewestValue) {
  BindableProperty<int> property(1);
  std::vector<std::pair<int, int>> seen;
  property.OnChange = [&](const int& v) {
    if (v == 2) property.SetValue(7);
  };
  property.OnChangeWithOldVal = [&](const int& o, const int& n) { seen.emplace_back(o, n); };
  // 2 is stored, the first listener writes 7, the inner call compares 7 with 2 and notifies both
  // listeners, and only then does the outer call reach its second listener.
  property.SetValue(2);
  EXPECT_EQ(property.Value(), 7);
  // The inner write reports (2, 7) first; the outer one then reports its old value with the newest one.
  EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{2, 7}, {1, 7}}));
}

TEST(BindableProperty, AThrowingListenerLeavesTheValueChangedAndSkipsTheSecondEvent) {
  BindableProperty<int> property(1);
  bool second = false;
  property.OnChange = [](const int&) { throw std::runtime_error("listener"); };
  property.OnChangeWithOldVal = [&](const int&, const int&) { second = true; };
  EXPECT_THROW(property.SetValue(4), std::runtime_error);
  EXPECT_EQ(property.Value(), 4);
  EXPECT_FALSE(second);
}

TEST(BindableProperty, ClearIsSilentAndSoIsWritingTheDefaultAfterIt) {
  BindableProperty<double> property(2.5);
  int events = 0;
  property.OnChange = [&](const double&) { ++events; };
  property.Clear();
  // Clear left 0.0 behind, so this write changes nothing.
  property.SetValue(0.0);
  EXPECT_EQ(events, 0);
  EXPECT_EQ(static_cast<double>(property), 0.0);
}

TEST(BindableProperty, TextFollowsTheCurrentCultureForFractionsOnly) {
  Engine::Culture::SetDecimalSeparator(",");
  EXPECT_EQ(BindableProperty<double>(1.5).ToString(), "1,5");
  EXPECT_EQ(BindableProperty<int>(-12).ToString(), "-12");
  // The separator is shared state, so it is put back before the float check and later tests.
  Engine::Culture::Reset();
  EXPECT_EQ(BindableProperty<float>(0.1f).ToString(), "0.1");
}

}  // namespace
}  // namespace Kavra::Core
