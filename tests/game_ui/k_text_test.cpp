// KText: which characters count as punctuation, spaces kept as no-break spaces, and the correction of line
// starts after a layout, run by the frame loop: a line starting with a mark takes the previous ordinary
// character down with it, line feeds of the text do not survive, and a settled text is left alone.

#include <gtest/gtest.h>

#include <string>

#include "engine/engine_fixture.h"
#include "engine/scene_object.h"
#include "game/ui/k_text.h"
#include "ui/canvas.h"
#include "ui/ui_transform.h"

namespace {

class KTextTest : public Engine::Testing::EngineTest {
 protected:
  // A KText of font size 10 in a rect `width` wide: five CJK or ten ASCII characters a line.
  KText& Make(float width, const std::string& text) {
    Engine::SceneObject& canvas = Engine::SceneObject::Create("Canvas");
    canvas.AddComponent<Engine::UI::UiTransform>();
    canvas.AddComponent<Engine::UI::Canvas>();
    Engine::SceneObject& o = Engine::SceneObject::Create("Label");
    o.GetTransform().SetParent(&canvas.GetTransform(), false);
    o.AddComponent<Engine::UI::UiTransform>().SetSizeDelta({width, 100});
    KText& k = o.AddComponent<KText>();
    k.SetFontSize(10);
    k.SetText(text);
    return k;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Step(0.02f);
  }
};

TEST_F(KTextTest, PunctuationIsOneCharacterOfThePattern) {
  for (char16_t c : std::u16string(u"！？，。：；“”‘、￥·;+-#<>"))
    EXPECT_TRUE(KText::IsPunctuation(c)) << static_cast<int>(c);
  for (char16_t c : std::u16string(u"!?,.:—’a中 \u00A0")) EXPECT_FALSE(KText::IsPunctuation(c)) << static_cast<int>(c);
}

TEST_F(KTextTest, CorrectionMovesTheLastOrdinaryCharacterDown) {
  struct Case {
    const char* what;
    const char* text;
    const char* corrected;
  };
  const Case cases[] = {
      {"a line starting with ， ends one character earlier", "你好世界你，好", "你好世界\n你，好"},
      {"with 。 too", "你好世界你。好", "你好世界\n你。好"},
      {"a run of marks moves the character before the whole run", "你好世界，。！好", "你好世\n界，。！好"},
      {"a no-break space counts", "aaaaaaaaaa\u00A0bbb", "aaaaaaaaa\na\u00A0bbb"},
      {"every wrapped line is looked at", "一二三四五，六七八九。十", "一二三四\n五，六七八\n九。十"},
      {"a single line is unchanged", "你好，世界", "你好，世界"},
      {"nothing ordinary before the run", "，，，，，，", "，，，，，，"},
      {"the first character is not moved away from nothing", "你，，，，，，", "你，，，，，，"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KText& k = Make(50, "");
    EXPECT_EQ(KText::CorrectLineStarts(c.text, k.LayoutLines(c.text)), c.corrected);
  }
  EXPECT_EQ(KText::CorrectLineStarts("ab，", {{0, 10, 0}, {-4, 10, -10}, {99, 10, -20}}), "ab，")
      << "starts out of range";
}

TEST_F(KTextTest, SpacesBecomeNoBreakSpacesAndKeepTheWordTogether) {
  KText& k = Make(50, "a b");
  Frames(1);
  EXPECT_EQ(k.GetText(), "a\u00A0b");
  k.SetText("aaaa bbbbbb");  // ten wide without the space: one word, broken only where it must be
  Frames(2);
  EXPECT_EQ(k.GetText(), "aaaa\u00A0bbbbbb");
  EXPECT_EQ(k.Lines().size(), 2u);
}

TEST_F(KTextTest, TheFrameLoopCorrectsTheTextOnceAndThenLeavesItAlone) {
  KText& k = Make(50, "你好世界你，好");
  Frames(3);
  EXPECT_EQ(k.GetText(), "你好世界\n你，好");
  ASSERT_EQ(k.Lines().size(), 2u);
  EXPECT_EQ(k.Lines()[1].startCharIdx, 5);
  const uint64_t builds = k.GeometryBuilds();
  Frames(10);
  EXPECT_EQ(k.GeometryBuilds(), builds) << "a settled text is not rebuilt again";
  EXPECT_EQ(k.GetText(), "你好世界\n你，好");
}

TEST_F(KTextTest, LineFeedsOfTheTextDoNotSurviveTheEndOfTheFrame) {
  KText& k = Make(200, "你\n好");
  Frames(1);
  EXPECT_EQ(k.GetText(), "你好") << "a single line gets no line feed, its own are removed";
  Frames(5);
  EXPECT_EQ(k.GetText(), "你好");
}

}  // namespace
