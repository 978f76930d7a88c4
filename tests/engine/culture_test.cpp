/*
 * Checks that number formatting and parsing follow the one decimal separator set for the whole
 * process. Because that setting is static, the fixture resets it after each case so that a comma
 * cannot leak into other tests.
 */
#include <gtest/gtest.h>

#include "engine/culture.h"

namespace Engine {
namespace {

class CultureTest : public ::testing::Test {
 protected:
  void TearDown() override { Culture::Reset(); }
};

TEST_F(CultureTest, InvariantByDefaultAndCommaWhenSet) {
  EXPECT_EQ(Culture::DecimalSeparator(), ".");
  EXPECT_EQ(Culture::FormatFloat(1.5f), "1.5");
  EXPECT_EQ(Culture::FormatFixed(2.345, 2), "2.35");
  // Spaces around the number are accepted.
  EXPECT_EQ(Culture::ParseFloat(" 2.5 "), 2.5f);

  Culture::SetDecimalSeparator(",");
  EXPECT_EQ(Culture::FormatFloat(1.5f), "1,5");
  EXPECT_EQ(Culture::FormatDouble(-0.25), "-0,25");
  EXPECT_EQ(Culture::FormatFixed(3, 2), "3,00");
  // There is no decimal mark in this form, so the separator changes nothing.
  EXPECT_EQ(Culture::FormatFloat(1e20f), "1e+20");
  EXPECT_EQ(Culture::ParseFloat("2,5"), 2.5f);
  EXPECT_EQ(Culture::ParseDouble("-7"), -7.0);
  EXPECT_FALSE(Culture::ParseFloat("2.5").has_value());  // the device would refuse the invariant form
  EXPECT_FALSE(Culture::ParseFloat("2,5,0").has_value());

  Culture::SetDecimalSeparator("");  // refused
  // The refused value leaves the previous separator in place and does not fall back to the
  // default.
  EXPECT_EQ(Culture::DecimalSeparator(), ",");
  Culture::SetName("zh-CN");
  EXPECT_EQ(Culture::Name(), "zh-CN");
  Culture::Reset();
  EXPECT_EQ(Culture::DecimalSeparator(), ".");
  EXPECT_EQ(Culture::Name(), "en-US");
}

}  // namespace
}  // namespace Engine
