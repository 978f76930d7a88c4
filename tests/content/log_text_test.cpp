/*
 * Pins down the helpers that take log text apart: field splitting, blank tests, trimming, and
 * boolean and number parsing. The tests call them with literals and share no state. Two notions of
 * white space are kept apart: the blank, trim and boolean helpers know Unicode spaces, while the
 * number parser takes ASCII blanks and rejects a no-break space.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/log_text.h"

namespace {

TEST(LogText, SplitKeepsEmptyFields) {
  using V = std::vector<std::string_view>;
  EXPECT_EQ(Vessa::SplitFields("", '|'), V{""});
  // Three separators give four fields: n separators yield n + 1, empty ones included, so even ""
  // is one field.
  EXPECT_EQ(Vessa::SplitFields("a||b|", '|'), (V{"a", "", "b", ""}));
  EXPECT_EQ(Vessa::SplitFields("|", '|'), (V{"", ""}));
}

TEST(LogText, BlankMeansUnicodeWhiteSpaceOnly) {
  for (const char* blank : {"", " ", "\t\r\n\v\f", "\xC2\xA0", "\xC2\x85", "\xE3\x80\x80", "\xE2\x80\x8A \xE2\x80\xA8"})
    EXPECT_TRUE(Vessa::IsBlank(blank)) << blank;
  // A lone "\xC2" is the first byte of an unfinished UTF-8 sequence and counts as text.
  for (const char* text : {"a", " a ", "\xE2\x80\x8B" /* zero-width space is no white space */, "\xC2"})
    EXPECT_FALSE(Vessa::IsBlank(text)) << text;
  EXPECT_EQ(Vessa::TrimWhiteSpace("\xE3\x80\x80 a b\xC2\xA0\r"), "a b");
}

TEST(LogText, BooleanText) {
  EXPECT_EQ(Vessa::TryParseBool("TrUe"), true);
  // The length 9 is passed because the text holds NULs: 1 + 1 + 5 + 1 + 1 characters. Without it
  // the view would end at the first NUL and be empty.
  EXPECT_EQ(Vessa::TryParseBool(std::string_view("\0 false \0", 9)), false);
  EXPECT_EQ(Vessa::TryParseBool("\xC2\xA0true"), true);
  EXPECT_EQ(Vessa::TryParseBool("t"), std::nullopt);
  EXPECT_EQ(Vessa::TryParseBool("true1"), std::nullopt);
}

TEST(LogText, UnsignedFieldsAllowBlanksButNotUnicodeSpaceOrSigns) {
  EXPECT_EQ(Vessa::TryParseUInt32(" 42 "), 42u);
  EXPECT_EQ(Vessa::TryParseUInt32("+42"), 42u);
  EXPECT_EQ(Vessa::TryParseUInt32(std::string_view("42\0\0", 4)), 42u);  // trailing NULs, as the runtime allows
  // The literal is split because a hex escape takes as many hex digits as follow: "\xA042" would
  // be one escape.
  EXPECT_EQ(Vessa::TryParseUInt32("\xC2\xA0"
                                  "42"),
            std::nullopt);  // number blanks are ASCII only
  EXPECT_EQ(Vessa::TryParseUInt32("0x10"), std::nullopt);
  EXPECT_EQ(Vessa::TryParseUInt32("- 1"), std::nullopt);
  // Leading zeros do not count towards overflow; the value is 2^32 - 1, the largest that fits.
  EXPECT_EQ(Vessa::TryParseUInt32("00000000000000000000004294967295"), 4294967295u);
}

}  // namespace
