// The data tables: cell converters, the text convention, the registry, the three native tables and the
// generator's type tags.

#include <gtest/gtest.h>

#include "game/thrown_type.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/culture.h"
#include "engine/exception.h"
#include "engine/log.h"
#include "game/tables/csv_assistant.h"
#include "game/tables/csv_functions.h"
#include "game/tables/csv_reader.h"
#include "game/tables/customer_config.h"
#include "game/tables/customer_gen_csv.h"
#include "support/comma_locale.h"

namespace {

using Framework::Customer::CustomerConfig;
using Framework::Customer::CustomerGenCsv;
using Framework::Customer::IntGrid;
using Framework::Utility::CsvHelper::BasicCsv;
using Framework::Utility::CsvHelper::CsvFunctions;
using Quillon::Framework::Utility::Readers::CsvReader;

using KavraGameTest::ThrownType;

// The registry and the text source are static and outlive a test, so both are dropped in TearDown.
// The registry is also cleared in SetUp, so that a table left by other code in the same process
// cannot satisfy a lookup here. The log capture is a member, so it is already running when SetUp
// begins.
class TablesTest : public ::testing::Test {
 protected:
  void SetUp() override { CsvFunctions::Clear(); }
  void TearDown() override {
    CsvFunctions::Clear();
    CsvReader::SetTextSource(nullptr);
  }
  // Table texts by key, for InitCsv.
  void Serve(std::map<std::string, std::string> texts) {
    // The closure takes the map by move, because the source is called after Serve has returned. An
    // unknown key gives nullopt, which differs from a table whose text is empty. A second Serve
    // replaces the whole source, so keys from the first call are gone.
    CsvReader::SetTextSource([texts = std::move(texts)](std::string_view key) -> std::optional<std::string> {
      auto it = texts.find(std::string(key));
      if (it == texts.end()) return std::nullopt;
      return it->second;
    });
  }
  // Collects everything logged since the fixture was built. Tests that count entries call Clear
  // first, or they would also count those of earlier steps.
  Engine::ScopedLogCapture log;
};

// ToInt does not throw: a cell that fails to parse gives 0 and one log entry, while a blank cell
// gives 0 silently. The log is therefore what tells a bad cell from an empty one.
TEST_F(TablesTest, ToIntReadsBlanksAsZeroAndLogsWhatDoesNotParse) {
  struct Case {
    const char* cell;
    int32_t value;
    bool logs;
  };
  // The range is checked at both ends: -2147483648 still fits, while 2147483648 is one past the
  // largest int32 and gives 0 with a log entry. White space around the digits is accepted,
  // including the "\r" of a CRLF file, but a blank between digits is not.
  const Case cases[] = {
      {" 12 ", 12, false}, {"", 0, false},    {"   ", 0, false},       {"1.5", 0, true},
      {"-7\r", -7, false}, {"+3", 3, false},  {"2147483648", 0, true}, {"-2147483648", INT32_MIN, false},
      {"1 2", 0, true},    {"0x10", 0, true}, {"\t42\n", 42, false}};
  for (const Case& c : cases) {
    // Clearing per cell makes the count below 0 or 1 for this cell alone.
    log->Clear();
    EXPECT_EQ(CustomerGenCsv::ToInt(c.cell), c.value) << "cell \"" << c.cell << "\"";
    EXPECT_EQ(log->Count("Parse string error: "), c.logs ? 1u : 0u) << "cell \"" << c.cell << "\"";
  }
  // The loop checks just the prefix; this part pins the full entry, with the cell's text followed
  // by the exception's type and message.
  log->Clear();
  CustomerGenCsv::ToInt("1.5");
  EXPECT_TRUE(log->Contains(
      "Parse string error: 1.5 - Exception : System.FormatException: Input string was not in a correct format."));
}

// Bars separate items and underscores separate the components of one item. An empty cell gives an
// empty array and not an array of one blank item, although "a||b" does keep its blank middle item.
// For a single vector or float, the empty cell reads as zero.
TEST_F(TablesTest, ArrayAndVectorConvertersSplitAtBarsAndUnderscores) {
  EXPECT_EQ(CustomerGenCsv::ToIntArray("3|4|5"), (std::vector<int32_t>{3, 4, 5}));
  EXPECT_EQ(CustomerGenCsv::ToIntArray(""), std::vector<int32_t>{});
  EXPECT_EQ(CustomerGenCsv::ToFloatArray("1.5|-2|1e3"), (std::vector<float>{1.5f, -2.0f, 1000.0f}));
  EXPECT_EQ(CustomerGenCsv::ToBoolArray("true|FALSE| True\r"), (std::vector<bool>{true, false, true}));
  EXPECT_EQ(CustomerGenCsv::ToStringArray("a||b"), (std::vector<std::string>{"a", "", "b"}));
  EXPECT_EQ(CustomerGenCsv::ToStringArray(""), std::vector<std::string>{});
  EXPECT_EQ(CustomerGenCsv::ToVector2("1.5_-2"), (Engine::Vector2{1.5f, -2.0f}));
  EXPECT_EQ(CustomerGenCsv::ToVector2(""), (Engine::Vector2{0, 0}));
  EXPECT_EQ(CustomerGenCsv::ToVector2Array("1_2|3_4"), (std::vector<Engine::Vector2>{{1, 2}, {3, 4}}));
  EXPECT_EQ(CustomerGenCsv::ToFloat(""), 0.0f);
  EXPECT_EQ(CustomerGenCsv::ToFloat(" 2.5\r"), 2.5f);

  // Here the converters throw where ToInt would log and give 0, so one bad item costs the whole
  // cell.
  struct Failure {
    const char* what;
    std::function<void()> call;
    const char* type;
  };
  // The exception type separates bad text from bad size: "4.5" is no int text and gives a
  // FormatException, while 4294967296 is well formed but too large for int32, as 1e39 is for a
  // float, whose largest value is about 3.4e38. A missing y is an index error, because the split
  // at "_" yields one part.
  const Failure failures[] = {
      {"an empty item", [] { CustomerGenCsv::ToIntArray("3||5"); }, "System.FormatException"},
      {"a float item", [] { CustomerGenCsv::ToIntArray("3|4.5"); }, "System.FormatException"},
      {"an int beyond the range", [] { CustomerGenCsv::ToIntArray("4294967296"); }, "System.OverflowException"},
      {"a float text", [] { CustomerGenCsv::ToFloat("abc"); }, "System.FormatException"},
      {"a float beyond the range", [] { CustomerGenCsv::ToFloat("1e39"); }, "System.OverflowException"},
      {"a word as boolean", [] { CustomerGenCsv::ToBoolArray("yes"); }, "System.FormatException"},
      {"a vector without y", [] { CustomerGenCsv::ToVector2("1.5"); }, "System.IndexOutOfRangeException"},
      {"a vector item without y", [] { CustomerGenCsv::ToVector2Array("1_2|3"); }, "System.IndexOutOfRangeException"},
  };
  // ThrownType gives "" when nothing is thrown, so a call that wrongly succeeds fails this
  // comparison too.
  for (const Failure& f : failures) EXPECT_EQ(ThrownType(f.call), f.type) << f.what;
}

// Table texts use a point as decimal mark on every machine. The test switches both the locale and
// the engine's culture to a comma, and "1.5" must still read 1.5 while "1,5" is refused.
TEST_F(TablesTest, NumbersReadTheSameUnderACommaDecimalCulture) {
  Engine::ScopedCommaLocale comma;
  Engine::Culture::SetDecimalSeparator(",");
  EXPECT_EQ(CustomerGenCsv::ToFloat("1.5"), 1.5f);
  EXPECT_EQ(CustomerGenCsv::ToVector2("0.25_-0.5"), (Engine::Vector2{0.25f, -0.5f}));
  EXPECT_EQ(ThrownType([] { CustomerGenCsv::ToFloat("1,5"); }), "System.FormatException");
  // The culture is process-wide and the fixture does not restore it, so the test must. The checks
  // above are EXPECT and not ASSERT, which lets a failed one still reach this line.
  Engine::Culture::Reset();
}

TEST_F(TablesTest, GridsPadShortRowsZeroBadCellsAndRefuseWideRows) {
  // Builds the expected grid; the cells are listed row by row.
  auto grid = [](int32_t rows, int32_t columns, std::vector<int32_t> cells) {
    IntGrid g(rows, columns);
    g.cells = std::move(cells);
    return g;
  };
  // Unlike ToIntArray, a bad cell inside a grid becomes 0, here the "x" in the last place. The
  // short row in the next case ends in the same grid, since its absent cell is filled with 0.
  EXPECT_EQ(CustomerGenCsv::ToInt2Array("1_2|3_x"), grid(2, 2, {1, 2, 3, 0}));
  EXPECT_EQ(CustomerGenCsv::ToInt2Array("1_2|3"), grid(2, 2, {1, 2, 3, 0}));
  EXPECT_EQ(CustomerGenCsv::ToInt2Array(""), IntGrid{});
  // The first row fixes the column count. "1" makes it one column, so the second cell of "2_3" has
  // no place and the conversion throws; a shorter later row is padded instead.
  EXPECT_EQ(ThrownType([] { CustomerGenCsv::ToInt2Array("1|2_3"); }), "System.IndexOutOfRangeException");
  // The result holds numbers given by first appearance, not the cell values. In "10_0|30_10", 10
  // is the first cell and becomes 1, 0 stays 0 but uses up number 2, 30 becomes 3, and the second
  // 10 reuses 1.
  EXPECT_EQ(CustomerGenCsv::ToAutoInt2Array("10_0|30_10"), grid(2, 2, {1, 0, 3, 1}));
  // A repeat also uses up a number: the second 5 reuses 1, yet the 7 after it becomes 3 and not 2.
  EXPECT_EQ(CustomerGenCsv::ToAutoInt2Array("5_5|7_0"), grid(2, 2, {1, 1, 3, 0}));
  // An unreadable cell becomes 0 and uses up no number, so 9 gets 2 here. The second row repeats
  // that 2 and is padded to three columns.
  EXPECT_EQ(CustomerGenCsv::ToAutoInt2Array("-4_x_9|9"), grid(2, 3, {1, 0, 2, 2, 0, 0}));
}

// With exactly three lines the result is an empty list, while a final line feed adds one empty
// line after the headers, which the table parser has to skip. The split is at "\n", so a "\r"
// stays on its line. Fewer lines than asked for give no list at all and log the text.
TEST_F(TablesTest, TheSplitterKeepsTheLinesAfterTheHeadersOrRefusesAShortText) {
  EXPECT_EQ(CsvReader::ToListWithDeleteFirstLines("h1\nh2\nh3", 3), std::vector<std::string>{});
  EXPECT_EQ(CsvReader::ToListWithDeleteFirstLines("h1\nh2\nh3\n", 3), std::vector<std::string>{""});
  EXPECT_EQ(CsvReader::ToListWithDeleteFirstLines("h1\r\nh2\r\nh3\r\na,b\r\n", 3),
            (std::vector<std::string>{"a,b\r", ""}));
  EXPECT_FALSE(CsvReader::ToListWithDeleteFirstLines("h1\nh2", 3).has_value());
  EXPECT_TRUE(log->Contains("操作失败，数据行数不足 3 行，请检查。 传入字符串： h1\nh2"));
}

// Three header lines and the rows.
std::string TableText(const std::vector<std::string>& rows, const std::string& eol = "\n", bool finalFeed = true) {
  std::string text = "名字" + eol + "type" + eol + "desc";
  // The line end goes in front of each row, so with finalFeed false the text stops right after the
  // last row's last cell.
  for (const auto& row : rows) text += eol + row;
  if (finalFeed) text += eol;
  return text;
}

// Twelve cells, with multi-part items in the array and vector columns. The expected values in the
// column test are read off this text, so the two change together.
const char* const kMapRow = "1,2,3|4,5|6,1_2|3_4,2_3|1_1,0|0,0|0,forest,60,2,15";
// Seventeen cells; the ninth is empty on purpose, to show that an empty array cell gives an empty
// list.
const char* const kElementRow = "100,Tree,201,301,1,11,2_3,1|2,,7,500,20,5,1,0,0,3";
// Eight cells. The mixed case of the third shows that booleans ignore case, and the last is a text
// cell, so it shows what a CRLF file leaves at the end of a line.
const char* const kRoleRow = "11,tree_res,tRuE,4,green,1,1.2,0_5";

// Both forms of the text must give the same two rows and one call of the action. The second row
// leaves its six array and vector cells empty, which is legal.
TEST_F(TablesTest, ATableParsesWithOrWithoutAFinalLineFeedAndLogsItsProgress) {
  for (bool finalFeed : {false, true}) {
    // After the loop the log holds the second pass alone, so the list below describes one parse
    // and not two.
    log->Clear();
    BattleMapCsv table;
    int done = 0;
    table.Parse(TableText({kMapRow, "2,0,,,,,,,desert,30,0,0"}, "\n", finalFeed), [&] { ++done; });
    EXPECT_EQ(table.Count(), 2u) << "final feed " << finalFeed;
    EXPECT_EQ(done, 1) << "final feed " << finalFeed;
    EXPECT_EQ(log->Count("数据长度不一致, 崩了"), 0u) << "the empty last line is no row";
  }
  const std::string path = "Assets/HotUpdateResources/DynamicCsv/BattleMap.csv";
  std::vector<std::string> warnings;
  for (const auto& e : log->Entries())
    if (e.type == Engine::LogType::Warning) warnings.push_back(e.text);
  // The list is compared as a whole, so an extra, missing or reordered warning fails the test.
  // Another table would show its own path in these texts.
  const std::vector<std::string> expected = {
      "<color=yellow>[主] Path " + path + "  加载完成 1 </color>",
      "<color=yellow>[主] Path " + path + "  加载完成 2 </color>",
      "<color=yellow>[主] Path " + path + "  加载完成 3 长度验证完毕 </color>",
      "<color=yellow>[主] Path 处理 " + path + " 生成数据 start False</color>",
      "<color=yellow>[主] Path 处理 " + path + " 生成数据 end</color>",
      "<color=yellow>[主] Path " + path + "  加载完成 4 </color>",
  };
  EXPECT_EQ(warnings, expected);

  // This is a new table that has parsed nothing. A lookup in it gives null and does not throw.
  auto row = BattleMapCsv().GetRowByKey("1");
  EXPECT_EQ(row, nullptr);
}

// Reads one row of each table through CRLF text. The carriage return sits on the last cell of the
// line: a number cell drops it as white space, but a text cell keeps it.
TEST_F(TablesTest, RowsReadEveryColumnAndACrlfFileKeepsItsCarriageReturnOnTextCells) {
  BattleMapCsv maps;
  // A null action is accepted; the parse then simply has nobody to call.
  maps.Parse(TableText({kMapRow}, "\r\n"), nullptr);
  auto map = maps.GetRowByKey(1);
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(map->WeatherID, 2);
  EXPECT_EQ(map->MapElements, (std::vector<int32_t>{3, 4}));
  EXPECT_EQ(map->MapElementsPos, (std::vector<int32_t>{5, 6}));
  EXPECT_EQ(map->MapElementsTilePoint, (std::vector<Engine::Vector2>{{1, 2}, {3, 4}}));
  EXPECT_EQ(map->XYTileNum, (std::vector<Engine::Vector2>{{2, 3}, {1, 1}}));
  EXPECT_EQ(map->MapName, "forest");
  EXPECT_EQ(map->TileWidth, 60);
  EXPECT_EQ(map->MapDownTile, 2);
  EXPECT_EQ(map->MapTopTile, 15) << "the last cell's \"\\r\" is trailing white space to the number parser";

  MapElementCsv elements;
  elements.Parse(TableText({kElementRow}, "\r\n"), nullptr);
  auto element = elements.GetRowByKey(100);
  ASSERT_NE(element, nullptr);
  EXPECT_EQ(element->EditorName, "Tree");
  EXPECT_EQ(element->Name, 201);
  EXPECT_EQ(element->Sp, 11);
  // This column is text although it looks like a vector, so it arrives unsplit.
  EXPECT_EQ(element->Size, "2_3");
  EXPECT_EQ(element->Skills, (std::vector<int32_t>{1, 2}));
  EXPECT_TRUE(element->Bullets.empty());
  EXPECT_EQ(element->SortOrder, 3);

  RoleSkeletonCsv roles;
  roles.Parse(TableText({kRoleRow}, "\r\n"), nullptr);
  auto role = roles.GetRowByKey(11);
  ASSERT_NE(role, nullptr);
  EXPECT_TRUE(role->IsUI) << "\"tRuE\" reads true";
  EXPECT_EQ(role->ResName, "tree_res");
  EXPECT_EQ(role->Skin, "green");
  EXPECT_EQ(role->RaffleRloeScale, "1.2");
  EXPECT_EQ(role->Raffle_Rloeoffset, "0_5\r") << "a text cell keeps the CRLF file's carriage return";
}

// Rows are stored under the first cell exactly as written, while the ID field holds its parsed
// number. Looking up by int turns the number into its plain digits, so it finds a row whose cell
// is written just that way.
TEST_F(TablesTest, KeysAreTheRawTextOfTheFirstCell) {
  MapElementCsv table;
  table.Parse(TableText({"007,Bond,1,1,1,1,1_1,,,,1,1,1,1,0,0,0", " 8 ,Pad,1,1,1,1,1_1,,,,1,1,1,1,0,0,0",
                         "9,Nine,1,1,1,1,1_1,,,,1,1,1,1,0,0,0"}),
              nullptr);
  ASSERT_NE(table.GetRowByKey("007"), nullptr);
  // The ID is 7 although the key is "007"; the two need not spell the same.
  EXPECT_EQ(table.GetRowByKey("007")->ID, 7);
  EXPECT_EQ(table.GetRowByKey(7), nullptr) << "id 7 looks up \"7\", not \"007\"";
  EXPECT_EQ(table.GetRowByKey(8), nullptr) << "blanks around the digits are part of the key";
  EXPECT_NE(table.GetRowByKey(" 8 "), nullptr);
  // The row list follows the order of the text, not the order of the keys.
  std::vector<std::string> order;
  for (const auto& row : table.GetAllRowList()) order.push_back(row->EditorName);
  EXPECT_EQ(order, (std::vector<std::string>{"Bond", "Pad", "Nine"}));
}

// A failure leaves Parse as an exception and does not undo earlier work: rows added before it
// remain, and the completion action is skipped. A caller that catches the exception therefore
// holds a partly filled table.
TEST_F(TablesTest, AFailingRowEndsTheParseKeepingTheRowsBeforeIt) {
  struct Case {
    const char* what;
    std::function<std::unique_ptr<BasicCsv>()> make;
    std::vector<std::string> rows;
    const char* type;
    // Looks at the table after the failure. It receives the base type, so each case must pair it
    // with the table type that its factory makes.
    std::function<bool(const BasicCsv&)> keptFirst;
  };
  // The cast is unchecked and is valid because this function is used only in cases that build a
  // MapElementCsv.
  auto elementKept = [](const BasicCsv& t) {
    auto& table = static_cast<const MapElementCsv&>(t);
    return table.Count() == 1 && table.GetRowByKey(100)->EditorName == "Tree";
  };
  auto roleKept = [](const BasicCsv& t) { return static_cast<const RoleSkeletonCsv&>(t).Count() == 1; };
  // Each case puts a good row first. The duplicate case adds a valid row 101 after the bad one, so
  // a count of 1 shows that the parse stopped and did not just skip a row. The empty IsUI cell
  // fails because a boolean has no blank default, unlike ToInt.
  const Case cases[] = {
      {"a duplicate key",
       [] { return std::make_unique<MapElementCsv>(); },
       {kElementRow, "100,Other,1,1,1,1,1_1,,,,1,1,1,1,0,0,0", "101,Late,1,1,1,1,1_1,,,,1,1,1,1,0,0,0"},
       "System.ArgumentException",
       elementKept},
      {"a row of 16 cells",
       [] { return std::make_unique<MapElementCsv>(); },
       {kElementRow, "102,Short,1,1,1,1,1_1,,,,1,1,1,1,0,0"},
       "System.IndexOutOfRangeException",
       elementKept},
      {"an empty IsUI cell",
       [] { return std::make_unique<RoleSkeletonCsv>(); },
       {kRoleRow, "12,x,,4,green,1,1,0"},
       "System.FormatException",
       roleKept},
      {"a bad array item",
       [] { return std::make_unique<MapElementCsv>(); },
       {kElementRow, "103,Bad,1,1,1,1,1_1,1||2,,,1,1,1,1,0,0,0"},
       "System.FormatException",
       elementKept},
  };
  for (const Case& c : cases) {
    auto table = c.make();
    bool ran = false;
    EXPECT_EQ(ThrownType([&] { table->Parse(TableText(c.rows), [&] { ran = true; }); }), c.type) << c.what;
    EXPECT_FALSE(ran) << c.what << ": the action does not run";
    EXPECT_TRUE(c.keptFirst(*table)) << c.what << ": the first row stays";
  }
  log->Clear();
  // The two-cell row gets past the column check with a warning and then fails when a cell it lacks
  // is read.
  MapElementCsv unequal;
  EXPECT_EQ(ThrownType([&] {
              unequal.Parse(TableText({kElementRow, "1,2"}), nullptr);
            }),
            "System.IndexOutOfRangeException");
  EXPECT_EQ(log->Count("数据长度不一致, 崩了"), 1u) << "the column check only warns, once per line";
}

// InitCsv fetches the text under the table's own path and parses it before returning, so the count
// can be checked at once. When no usable text is found the action is not run and no exception
// reaches the caller, so code waiting for the action waits for good.
TEST_F(TablesTest, InitCsvReadsTheTextAtItsPathAndAMissingTextNeverCallsBack) {
  Serve({{"Assets/HotUpdateResources/DynamicCsv/BattleMap.csv", TableText({kMapRow})}});
  BattleMapCsv maps;
  int done = 0;
  maps.InitCsv([&] { ++done; });
  EXPECT_EQ(done, 1);
  EXPECT_NE(maps.GetRowByKey(1), nullptr);
  EXPECT_TRUE(log->Contains("加载Csv 进入ReadCsv"));

  // The source knows the battle map alone, so this table's path gives nullopt.
  RoleSkeletonCsv roles;
  roles.InitCsv([&] { ++done; });
  EXPECT_EQ(done, 1);
  EXPECT_TRUE(log->Contains("???????????????????? Assets/HotUpdateResources/DynamicCsv/RoleSkeleton.csv"));

  // Two lines cannot fill three header lines. The splitter gives no list, and the table stays
  // empty without throwing.
  Serve({{"Assets/HotUpdateResources/DynamicCsv/RoleSkeleton.csv", "only\ntwo"}});
  roles.InitCsv([&] { ++done; });
  EXPECT_EQ(done, 1) << "a text of fewer than three lines ends the parse";
  EXPECT_EQ(roles.Count(), 0u);
}

// The registry creates an empty table on the first request and returns that same object
// afterwards. Loading is a separate step for the caller.
TEST_F(TablesTest, TheRegistryMakesTablesOnFirstRequestAndRegistrationReplaces) {
  auto first = CsvAssistant::GetBattleMapCsv();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->Count(), 0u) << "made, not loaded";
  EXPECT_EQ(CsvAssistant::GetBattleMapCsv(), first);
  // The name is registered, but asking for it as another type gives null and not a wrongly typed
  // pointer.
  EXPECT_EQ(CsvFunctions::GetCsv<MapElementCsv>("BattleMapCsv"), nullptr) << "a table of another type";
  auto other = std::make_shared<BattleMapCsv>();
  CsvFunctions::RegisterCsv("BattleMapCsv", other);
  EXPECT_EQ(CsvAssistant::GetBattleMapCsv(), other);
  // Storing null works as a reset: the next request finds no table and makes one. The old table is
  // still held by "other", so its address cannot be reused and the inequality below is reliable.
  CsvFunctions::RegisterCsv("BattleMapCsv", nullptr);
  auto remade = CsvAssistant::GetBattleMapCsv();
  EXPECT_NE(remade, nullptr) << "nothing non-null stored makes a new table";
  EXPECT_NE(remade, other);
  EXPECT_NE(CsvAssistant::GetRoleSkeletonCsv(), nullptr);
  EXPECT_EQ(CsvFunctions::Find("RoleSkeletonCsv")->ClassName(), "RoleSkeletonCsv");
}

// The two generator functions are checked over the same tags, because the property's declared type
// and the expression that fills it must agree in the generated code.
TEST(TableGenerator, EveryTypeTagGivesItsPropertyTypeAndConversion) {
  struct Group {
    const char* type;
    const char* converter;  // "" : the value itself
    std::vector<const char*> tags;
  };
  // Spelling decides, including case and brackets. Two groups share the type "int[,]" and differ
  // in converter, so the type alone does not tell which conversion is used.
  const Group groups[] = {
      {"int", "ToInt", {":Int", "INT", "Int", "UNI:INT", "UNI:Int", "Uni:INT", "Uni:Int"}},
      {"int[]", "ToIntArray", {":Array:Int", "INT[]", "Int[]", "[INT]", "[Int]"}},
      {"float", "ToFloat", {":FLO", ":float", "FLOAT", "Float"}},
      {"float[]", "ToFloatArray", {":Array:FLO", ":Array:float", "FLOAT[]", "[FLOAT]", "[Float]"}},
      {"bool", "bool.Parse", {":Bool", ":bool", "BOOL", "Bool"}},
      {"bool[]", "ToBoolArray", {":Array:Bool", ":Array:bool", "[BOOL]", "[Bool]"}},
      {"string",
       "",
       {":Str", ":str", "STR", "STRING", "UNI:STR", "UNI:STRING", "UNI:Str", "UNI:String", "Uni:STR", "Uni:STRING",
        "Uni:Str", "Uni:String"}},
      {"string[]", "ToStringArray", {":Array:Str", "STRING[]", "STR[]", "[STRING]", "[STR]", "[Str]"}},
      {"Vector2", "ToVector2", {"V2", "Vec2", "Vector2"}},
      {"Vector2[]", "ToVector2Array", {":array:Vec2", "Vec2[]", "Vector2[]"}},
      {"int[,]", "ToInt2Array", {":Array:Int[]", "INT[][]", "Int[][]", "[[INT]]", "[[Int]]"}},
      {"int[,]", "ToAutoInt2Array", {"AUTOInt[][]"}},
  };
  std::size_t tags = 0;
  for (const Group& g : groups) {
    for (const char* tag : g.tags) {
      ++tags;
      EXPECT_EQ(CustomerGenCsv::GetPropertyType(tag), g.type) << tag;
      // An empty converter name means that the cell expression is used unchanged: "INT" gives
      // "ToInt(row[3])" and "STR" gives "row[3]".
      const std::string conversion = *g.converter ? std::string(g.converter) + "(row[3])" : "row[3]";
      EXPECT_EQ(CustomerGenCsv::GetTransformFunc(tag, "row[3]"), conversion) << tag;
    }
  }
  // Guards the table above against a tag lost in an edit; a new tag needs this number raised.
  EXPECT_EQ(tags, 59u) << "the fixture lists every tag once";
}

// Tags must match exactly. "vec2[]" and "int" differ from known tags in case, and "Int " in a
// trailing blank.
TEST(TableGenerator, AnUnknownTagThrowsWithTheToolsTexts) {
  for (const char* tag : {"vec2[]", "int", "", "Int "}) {
    try {
      CustomerGenCsv::GetPropertyType(tag);
      // Reached when nothing was thrown. It records a failure without throwing, so the remaining
      // tags are still tried.
      ADD_FAILURE() << "\"" << tag << "\" is no tag";
    } catch (const Engine::Exception& e) {
      EXPECT_EQ(e.Message(), std::string("转换CSV属性类型错误，值: ") + tag);
    }
    try {
      CustomerGenCsv::GetTransformFunc(tag, "row[3]");
      ADD_FAILURE() << "\"" << tag << "\" is no tag";
    } catch (const Engine::Exception& e) {
      // This message also carries the cell expression, which the property type message does not.
      EXPECT_EQ(e.Message(), std::string("转换CSV数据类型错误，指定类型： ") + tag + ", 值: row[3]");
    }
  }
}

// The sample path contains "Assets" twice, once inside "AssetsTeam", so a plain replacement of the
// word would damage the parent folder. Some results end in a slash and others do not, and code
// that appends a file name depends on which.
TEST(TableConfig, ToolChainPathsFollowTheDataFolder) {
  auto c = CustomerConfig::For("/p/AssetsTeam/Assets");
  EXPECT_EQ(c.GameDataPath, "/p/AssetsTeam/Assets/Editor/GameData/");
  EXPECT_EQ(c.ExcelPath, "/p/AssetsTeam/Assets/Editor/GameData/ExcelData");
  EXPECT_EQ(c.DynamicCsvPath, "/p/AssetsTeam/Assets/Editor/GameData/CsvData/DynamicCsv");
  EXPECT_EQ(c.ConstCsvPath, "/p/AssetsTeam/Assets/Editor/GameData/CsvData/ConstCsv");
  EXPECT_EQ(c.ResourcesCsvPath, "/p/AssetsTeam/Assets/HotUpdateResources/DynamicCsv");
  EXPECT_EQ(c.ConfigPath, "/p/AssetsTeam/Assets/Editor/GameData/Configs/");
  EXPECT_EQ(c.CsvConfigFullName, "/p/AssetsTeam/Assets/Editor/GameData/Configs/CsvConfig");
  EXPECT_EQ(c.HotSpriptPath, "/p/AssetsTeam/HotUpdateScripts") << "only the data folder itself is renamed";
  EXPECT_EQ(c.GenerateCsPath, "/p/AssetsTeam/HotUpdateScripts/Scripts/GenerateCs/Csv/");
  EXPECT_EQ(CustomerConfig::DesignWidth, 1920);
  EXPECT_EQ(CustomerConfig::DesignHeight, 1080);
}

}  // namespace
