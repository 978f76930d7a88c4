/*
 * Checks the conversion of rich text tags into ANSI escape sequences and their removal, using one
 * table for both functions. A tag counts as markup when it is known, well formed and properly
 * paired; otherwise both functions must leave it as literal text.
 */
#include <gtest/gtest.h>

#include "engine/markup.h"

namespace Engine {
namespace {

TEST(Markup, ToAnsiAndStripped) {
  struct Case {
    const char* input;
    const char* ansi;
    const char* stripped;
  };
  // Hex colours become decimal triples, so #ffa673 gives 255;166;115, and the alpha digits of
  // #DB4259ff are dropped. Size tags vanish from both outputs. ANSI reset clears every style at
  // once, so after an inner tag closes, the outer ones have to be sent again: closing the bold
  // inside green emits the reset and then 32 once more.
  const Case cases[] = {
      {"plain text", "plain text", "plain text"},
      {"<color=red>err</color>", "\x1b[31merr\x1b[0m", "err"},
      {"<color=#ffa673>[W]</color> msg", "\x1b[38;2;255;166;115m[W]\x1b[0m msg", "[W] msg"},
      {"<color=#DB4259ff>x</color>", "\x1b[38;2;219;66;89mx\x1b[0m", "x"},
      {"<color=orange>o</color>", "\x1b[38;2;255;165;0mo\x1b[0m", "o"},
      {"<color=grey>g</color><color=gray>h</color>", "\x1b[90mg\x1b[0m\x1b[90mh\x1b[0m", "gh"},
      {"<COLOR=\"Yellow\">[主] 文本</COLOR>", "\x1b[33m[主] 文本\x1b[0m", "[主] 文本"},
      {"<b>bold</b> <i>it</i>", "\x1b[1mbold\x1b[0m \x1b[3mit\x1b[0m", "bold it"},
      {"<size=20>big</size>", "big", "big"},
      // A closing tag restores the tags still open.
      {"<color=green><b>a</b>b</color>c", "\x1b[32m\x1b[1ma\x1b[0m\x1b[32mb\x1b[0mc", "abc"},
      {"<b><size=12>a</size>b</b>", "\x1b[1mab\x1b[0m", "ab"},
      // Unknown, malformed and unpartnered tags stay as text.
      {"<u>x</u>", "<u>x</u>", "<u>x</u>"},
      {"<color=purple>x</color>", "<color=purple>x</color>", "<color=purple>x</color>"},
      {"<color=#12345>x</color>", "<color=#12345>x</color>", "<color=#12345>x</color>"},
      {"<color=#gg0000>x</color>", "<color=#gg0000>x</color>", "<color=#gg0000>x</color>"},
      {"<color>x</color>", "<color>x</color>", "<color>x</color>"},
      {"<size=abc>x</size>", "<size=abc>x</size>", "<size=abc>x</size>"},
      {"<b=1>x</b>", "<b=1>x</b>", "<b=1>x</b>"},
      {"<color=red>never closed", "<color=red>never closed", "<color=red>never closed"},
      {"stray</b>", "stray</b>", "stray</b>"},
      {"a < b > c <", "a < b > c <", "a < b > c <"},
      {"<<b>x</b>>", "<\x1b[1mx\x1b[0m>", "<x>"},
      // Crossed tags: the outer pair wins, the inner ones are text.
      {"<b><i>x</b></i>", "\x1b[1m<i>x\x1b[0m</i>", "<i>x</i>"},
      {"", "", ""},
  };
  for (const auto& c : cases) {
    // The input is printed on failure because the rows have no names.
    EXPECT_EQ(MarkupToAnsi(c.input), c.ansi) << c.input;
    EXPECT_EQ(StripMarkup(c.input), c.stripped) << c.input;
  }
}

}  // namespace
}  // namespace Engine
