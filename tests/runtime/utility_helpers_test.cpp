// The game library's utility helpers from C#: digests and encodings, generic-type tests and derived-type
// discovery over the game's assembly, deep copies of cyclic graphs, the serialisers with their type allow-list,
// the comparer base, the merge, and the file and folder chores.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/engine_state.h"
#include "engine/log.h"
#include "engine/render/render_components.h"
#include "engine/scene_object.h"
#include "engine/transform.h"
#include "runtime/class.h"
#include "runtime/fixture_support.h"
#include "runtime/method.h"
#include "support/temp_folder.h"
#include "ui/screen.h"

namespace Runtime::Testing {
namespace {

// Runs the C# helper class of the "utility" fixture and compares the text it returns. Most calls
// pack several results into one string with bars between them, so one comparison covers a whole
// group. Split takes such a string apart where fields need their own checks: n bars give n + 1
// parts, empty ones included. The fixture's log capture shows what the helpers report besides
// their result.
std::vector<std::string> Split(const std::string& text) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t bar; (bar = text.find('|', start)) != std::string::npos; start = bar + 1)
    parts.push_back(text.substr(start, bar - start));
  parts.push_back(text.substr(start));
  return parts;
}

class UtilityHelpers : public ::testing::Test {
 protected:
  void SetUp() override { Engine::EngineState::Reset(); }
  void TearDown() override {
    // The log capture is a member, so it is still active while the domain unloads and ends only
    // when the fixture is destroyed.
    f.domain->Unload();
    Engine::EngineState::Reset();
  }
  std::string Call(const char* method, std::initializer_list<Arg> args = {}) {
    return calls.FindMethod(method, static_cast<int>(args.size()))->Invoke(nullptr, args).Utf8();
  }

  FixtureDomain f = LoadFixture("utility");
  Class& calls = f.Type("HotUpdateScripts.UtilityCalls");
  Engine::ScopedLogCapture log;
};

TEST_F(UtilityHelpers, DigestsAndEncodings) {
  EXPECT_EQ(Call("Digests"),
            "0x0376E6E7|0xFFFFFFFF|d41d8cd98f00b204e9800998ecf8427e|900150983cd24fb0d6963f7d28e17f72|"
            "900150983cd24fb0d6963f7d28e17f72|True|aMOpbGxv|héllo|a");
  // Each text breaks a Base64 rule: a length that is no multiple of four ("a", "YQ="), too much
  // padding ("Y==="), data after padding ("YQ=a", "YQ==YQ==") or a character outside the alphabet
  // ("Y*Q=").
  for (const char* bad : {"a", "YQ=", "Y===", "YQ=a", "Y*Q=", "YQ==YQ=="}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(Call("BadBase64", {bad}), "FormatException");
  }
}

TEST_F(UtilityHelpers, GenericTestsAndDerivedTypes) {
  EXPECT_EQ(Call("Generics"), "1,1,1,1,1,0,0,0") << "object itself is never matched";
  // Three lookups must find the same types in the same order.
  EXPECT_EQ(Call("Derived"), "Tile,Ring|Tile,Ring|Tile,Ring");
}

TEST_F(UtilityHelpers, DeepCopyKeepsTheGraphsShapeAndLeavesStaticsAlone) {
  EXPECT_EQ(Call("Copies"), "False|a|b|True|False|1,2|2|7|changed|text|5");
  EXPECT_EQ(Call("NullCopy"), "NullReferenceException");
}

TEST_F(UtilityHelpers, SerialisersRoundTripAndRefuseForeignTypes) {
  const std::string result = Call("Serialised");
  // The last field is cut off here and only checked for not being "0" below. The expected text
  // still ends with a bar, so the field before it is empty.
  EXPECT_EQ(result.substr(0, result.rfind('|')), "3,ayla,4,2.5|refused|none|");
  EXPECT_NE(result.substr(result.rfind('|') + 1), "0") << "mscorlib types may be written";
  EXPECT_TRUE(log->Contains("is not allowed")) << "the refused type is logged";
  KavraTest::TempFolder folder;
  EXPECT_EQ(Call("Xml", {(folder.Path() / "sample.xml").string()}), "9,ok");
}

TEST_F(UtilityHelpers, MergeAndComparer) {
  EXPECT_EQ(Call("Merged"), "1=a,2=c");
  EXPECT_EQ(Call("Sorted"), "a,bb,ccc|0");
  EXPECT_EQ(Call("Lines"), "a,b|True");
}

TEST_F(UtilityHelpers, CameraSizesFollowTheScreensAspect) {
  auto& holder = Engine::SceneObject::Create("Main Camera");
  auto& camera = holder.AddComponent<Engine::Camera>();
  holder.GetTransform().SetPosition({3, 4, 5});
  struct Case {
    int width, height;
    float autoSize, byWidth;
  };
  // 1600 × 1080 is narrower than the 1920 × 1080 design, so the width decides: 1920 / (1600 / 1080) × 0.005,
  // the aspect taken in single precision.
  const float narrow = 1920.0f / (1600.0f / 1080.0f) * 0.5f / 100.0f;
  // 2340 × 1080 has an aspect of 2.17, wider than the design's 1.78, so the height decides: 1080 ×
  // 0.005 = 5.4, while by width it would be about 4.43. 1536 × 2048 has 0.75, so the width
  // decides: 1920 / 0.75 = 2560, and 2560 × 0.005 = 12.8.
  const Case cases[] = {{2340, 1080, 5.4f, 1920.0f / (2340.0f / 1080.0f) * 0.5f / 100.0f},
                        {1536, 2048, 12.8f, 12.8f},
                        {1600, 1080, narrow, narrow}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    Engine::UI::Screen::SetSize(c.width, c.height);
    const std::string result = Call("CameraSizes", {"Main Camera"});
    const auto fields = Split(result);
    // The fields are indexed below, so a wrong count has to end the test here, with the whole text
    // shown.
    ASSERT_EQ(fields.size(), 5u) << result;
    EXPECT_EQ(fields[0].substr(0, 5), "True:");
    // The number starts after the five characters of "True:".
    EXPECT_FLOAT_EQ(std::stof(fields[0].substr(5)), c.autoSize);
    // The size by height is 5.4 in every case, because it comes from the design height and not
    // from the screen.
    EXPECT_FLOAT_EQ(std::stof(fields[1]), 5.4f);
    EXPECT_FLOAT_EQ(std::stof(fields[2]), c.byWidth);
    EXPECT_EQ(fields[3], "True");
    EXPECT_EQ(fields[4], "-10");
  }
  EXPECT_TRUE(camera.orthographic);
  // The screen size is global and would otherwise keep the last case's value.
  Engine::UI::Screen::Reset();
}

TEST_F(UtilityHelpers, FileAndFolderChores) {
  KavraTest::TempFolder folder;
  EXPECT_EQ(Call("Files", {folder.Path().string()}), "7|228|一,二|3|null|keep.txt");
  EXPECT_TRUE(log->Contains("读取文件失败： "));
  // Exactly two deletions must be logged. Only the message's opening words are given, so what
  // follows them does not matter.
  EXPECT_EQ(log->Count("删除文件 "), 2u);
}

}  // namespace
}  // namespace Runtime::Testing
