/*
 * Captures the engine log and checks what the asset log helper writes there. Text lines keep their
 * wording and level. An engine exception becomes one entry that joins its StackTrace data, its
 * type and message, and its native trace, in that order, while a standard exception gives only its
 * message.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "content/asset_log_helper.h"
#include "engine/log.h"

namespace {

using Vessa::AssetLogHelper;

TEST(AssetLogHelper, LinesGoToTheEngineLogAtTheirLevel) {
  Engine::ScopedLogCapture capture;
  AssetLogHelper::Log("加载完成");
  AssetLogHelper::LogError("下载失败");
  const auto entries = capture->Entries();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].type, Engine::LogType::Log);
  EXPECT_EQ(entries[0].text, "加载完成");
  EXPECT_EQ(entries[1].type, Engine::LogType::Error);
  EXPECT_EQ(entries[1].text, "下载失败");
}

TEST(AssetLogHelper, ExceptionsLeadWithTheirInterpretedTrace) {
  Engine::ScopedLogCapture capture;
  Engine::Exception plain("System.IO.IOException", "disk full");
  AssetLogHelper::LogError(plain);

  Engine::Exception traced("System.Exception", "boom");
  traced.SetData("other", "x");
  traced.SetData("StackTrace", "at Game.Run () in Game.cs:12");
  traced.SetStackTrace("at native ()");
  AssetLogHelper::LogError(traced);

  // A StackTrace entry without a value still adds its line break, so the text opens with an empty
  // line; the plain exception above, which has no such entry, gets none.
  Engine::Exception nullTrace("System.Exception", "no trace text");
  nullTrace.SetData("StackTrace", std::nullopt);
  AssetLogHelper::LogError(nullTrace);

  AssetLogHelper::LogError(std::runtime_error("native failure"));

  const auto texts = capture->Texts();
  ASSERT_EQ(texts.size(), 4u);
  EXPECT_EQ(texts[0], "System.IO.IOException: disk full");
  EXPECT_EQ(texts[1], "at Game.Run () in Game.cs:12\nSystem.Exception: boom\nat native ()");
  EXPECT_EQ(texts[2], "\nSystem.Exception: no trace text");
  EXPECT_EQ(texts[3], "native failure");
}

}  // namespace
