// The data tables as game code uses them: the converters and the generator from C#, a table class of game
// code derived from BasicCsv and loaded through InitCsv, GetCsv<T>, RegisterCsv and AsPlus<T>.

#include <gtest/gtest.h>

#include "engine/application.h"
#include "engine/log.h"
#include "game/tables/csv_functions.h"
#include "game/tables/csv_reader.h"
#include "game/tables/table_rows.h"
#include "game_managed/game_facade.h"

namespace KavraGameTest {
namespace {

using Framework::Utility::CsvHelper::CsvFunctions;
using Quillon::Framework::Utility::Readers::CsvReader;

class TablesFacade : public ::testing::Test {
 protected:
  // The table registry is static and outlives the GameCode of a test, so it is cleared before and
  // after each test to keep tables from leaking between them.
  void SetUp() override { CsvFunctions::Clear(); }
  void TearDown() override {
    CsvFunctions::Clear();
    // Drops the lambda that a test may have installed, so its texts don't answer in a later test.
    CsvReader::SetTextSource(nullptr);
  }
  Engine::ScopedLogCapture log;
};

TEST_F(TablesFacade, ConvertersAndTheGeneratorFromGameCode) {
  GameCode game;
  EXPECT_EQ(game.Text("HotUpdateScripts.Tables.TableUse", "Converters"),
            "12 0 0 0\n"
            "[3,4,5][]System.FormatException\n"
            "2.5 System.FormatException\n"
            "1.5/-2 System.IndexOutOfRangeException\n"
            "2 4\n"
            "2x2:1 2 3 0 0x0: System.IndexOutOfRangeException\n"
            "2x2:1 0 3 1\n"
            "[True,False] [0.5,-1] 3 True\n"
            "Vector2[] ToAutoInt2Array(row[3]) row[3] bool.Parse(row[3])\n"
            "System.Exception: 转换CSV属性类型错误，值: vec2[]");
  // The failed conversion is logged as well as reported in the text above, and exactly once.
  EXPECT_EQ(log->Count("Parse string error: 1.5"), 1u);
}

TEST_F(TablesFacade, GetCsvMakesStoresAndTypesTablesOfGameCode) {
  CsvFunctions::RegisterCsv("BattleMapCsv", std::make_shared<BattleMapCsv>());
  GameCode game;
  EXPECT_EQ(game.Text("HotUpdateScripts.Tables.TableUse", "Registry"),
            "True True 0\n"
            "True True\n"
            "True System.InvalidCastException\n"
            "True True");
  EXPECT_EQ(CsvFunctions::Find("HeroCsv")->ClassName(), "HotUpdateScripts.Tables.HeroCsvPlus");
  EXPECT_NE(CsvFunctions::Find("BattleMapCsv"), nullptr) << "a native table stays";
  game.Unload();
  // Unloading the domain does not remove the registry entry: HeroCsv is still found under its
  // name.
  EXPECT_NE(CsvFunctions::Find("HeroCsv"), nullptr);
  GameCode next("next");
  // Twelve characters are the whole first line with its line break. It equals the first line of
  // the fresh run above, although an entry from the unloaded domain is still registered.
  EXPECT_EQ(next.Text("HotUpdateScripts.Tables.TableUse", "Registry").substr(0, 12), "True True 0\n")
      << "a table of an unloaded domain counts as nothing stored";
}

TEST_F(TablesFacade, InitCsvHandsGameCodeTheRowsOfItsText) {
  // Set before the fixture runs because the last expected line holds a path that begins with this
  // folder.
  Engine::Application::SetApplicationFolder("/games/demo");
  CsvReader::SetTextSource([](std::string_view key) -> std::optional<std::string> {
    if (key == "Assets/HotUpdateResources/DynamicCsv/Hero.csv")
      return "id,name,skills,spot\nint,string,int[],V2\n说明\n007,Bond,1|2|3,0_7\n2,Tall,4,1_2\n";
    // Three header lines come before the data, as in the hero table, and the id 1 appears on two
    // rows.
    if (key == "broken") return "h\nh\nh\n1,a,1,1_1\n1,b,1,1_1\n3,c,1,1_1\n";
    // Any other key has no text, which the fixture sees as a FileNotFoundException.
    return std::nullopt;
  });
  GameCode game;
  EXPECT_EQ(game.Text("HotUpdateScripts.Tables.TableUse", "Load"),
            "1 Bond|Tall 7 3\n"
            "System.ArgumentException 1 1\n"
            "1 0\n"
            "3 True\n"
            "System.IO.FileNotFoundException\n"
            "HeroRow 1920x1080 /games/demo/HotUpdateScripts/Scripts/GenerateCs/Csv/ TrueFalse");
  EXPECT_TRUE(log->Contains("Path 处理 Assets/HotUpdateResources/DynamicCsv/Hero.csv 生成数据 end"));
  EXPECT_TRUE(log->Contains("???????????????????? missing"));
  EXPECT_TRUE(log->Contains("HeroRow"));
}

}  // namespace
}  // namespace KavraGameTest
