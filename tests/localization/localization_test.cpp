// The framework's localisation over a table shipped in a real content package: the language fallback with
// its log line, the stored setting, the cells, damaged and missing tables, and registered texts refreshed
// 100 ms after a change.

#include <gtest/gtest.h>

#include <cctype>

#include "engine/scene_object.h"
#include "game/localization/localized_text.h"
#include "localization/table_package.h"
#include "ui/text.h"

namespace content_test {
namespace {

using Kavra::Core::Localization;

class LocalizationTable : public TablePackage {};

// One start situation and what must follow from it. The language after the first request and the
// stored setting are expected to be equal, so a fallback overwrites what the player had stored.
struct FallbackCase {
  const char* what;
  const char* stored;  // null: none stored, the culture applies
  const char* table;
  const char* answer;
  const char* fallbackLine;  // null: none logged
  const char* language;      // afterwards, also the stored setting
};
// The column order matters in the fr-fr case: en-us stands first, so the answer shows that zh-cn
// is chosen by name and not by position. When zh-cn itself is missing there is nothing left to
// switch to, so no line is logged. With fr-fr and no zh-cn column, the switch is logged and
// stored, and the lookup still fails.
const FallbackCase kFallbacks[] = {
    {"the same region goes first", "zh-tw", "key,zh-cn,en-us\ngreet,中,E", "中", "不存在语言zh-tw，自动替换为zh-cn",
     "zh-cn"},
    {"a region of the same language", "en-gb", "key,zh-cn,en-us\ngreet,中,E", "E", "不存在语言en-gb，自动替换为en-us",
     "en-us"},
    {"else zh-cn", "fr-fr", "key,en-us,zh-cn\ngreet,E,中", "中", "不存在语言fr-fr，自动替换为zh-cn", "zh-cn"},
    {"zh-cn itself missing", "zh-cn", "key,en-us\ngreet,E", "[invalid language: zh-cn]", nullptr, "zh-cn"},
    {"the replacement missing too", "fr-fr", "key,en-us\ngreet,E", "[invalid language: zh-cn]",
     "不存在语言fr-fr，自动替换为zh-cn", "zh-cn"},
    {"a stored setting is lower-cased", "ZH-CN", "key,zh-cn,en-us\ngreet,中,E", "中", nullptr, "zh-cn"},
    {"header codes are lower-cased", "en-us", "key,ZH-CN,EN-US\ngreet,中,E", "E", nullptr, "en-us"},
    {"the culture without a setting", nullptr, "key,zh-cn,en-us\ngreet,中,E", "E", nullptr, "en-us"},
};

class LanguageFallback : public TablePackage, public ::testing::WithParamInterface<FallbackCase> {};

TEST_P(LanguageFallback, AMissingLanguageFallsBackWithItsLogLine) {
  const FallbackCase& c = GetParam();
  if (c.stored) StoreLanguage(c.stored);
  // Set in every case, though it decides only the one without a stored setting. The others show
  // that a stored language wins over the culture.
  Engine::Culture::SetName("en-US");
  ShipLocalization(c.table);
  EXPECT_EQ(Localization::GetString("greet"), c.answer);
  // Counts by the part that the fallback lines share, so a case that expects none fails on any
  // replacement, whatever its languages.
  EXPECT_EQ(CountLogged("不存在语言"), c.fallbackLine ? 1u : 0u);
  if (c.fallbackLine) {
    EXPECT_TRUE(Logged(c.fallbackLine));
  }
  EXPECT_EQ(Localization::CurrentLanguage(), c.language);
  EXPECT_EQ(StoredLanguage(), c.language);
  EXPECT_EQ(Localization::GetString("greet"), c.answer) << "the second call answers the same";
  // The fixture's TearDown does not reset the culture, so the test does it. The checks above are
  // EXPECTs, which do not return early and skip this line.
  Engine::Culture::Reset();
}

INSTANTIATE_TEST_SUITE_P(Cases, LanguageFallback, ::testing::ValuesIn(kFallbacks), [](const auto& info) {
  std::string name = info.param.what;
  // GoogleTest accepts only letters, digits and underscores in these names, so "else zh-cn"
  // becomes "else_zh_cn". The descriptions must stay distinct after this replacement. The cast is
  // needed because isalnum is undefined for negative char values.
  for (char& ch : name)
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return name;
});

TEST_F(LocalizationTable, CellsKeepQuotedCommasQuotesAndEmptyTextsOverEveryLineEnd) {
  StoreLanguage("en-us");
  // Mixes the line ends within one table: CR LF, a lone CR after the list row, a lone LF, and CR
  // LF at the end.
  ShipLocalization(
      "key,zh-cn,en-us\r\nlist,\"一，二\",\"one, two\"\rquote,\"说\"\"好\"\"\",\"say "
      "\"\"yes\"\"\"\nempty,空,\nlast,末,end\r\n");
  EXPECT_EQ(Localization::GetString("list"), "one, two");
  EXPECT_EQ(Localization::GetString("quote"), "say \"yes\"");
  // The row ends in a comma, so its English cell exists and is empty. That is a valid answer,
  // unlike the unknown key below.
  EXPECT_EQ(Localization::GetString("empty"), "");
  EXPECT_EQ(Localization::GetString("last"), "end");
  EXPECT_EQ(Localization::GetString("nope"), "[invalid key: nope]");
  ASSERT_NE(Localization::Table(), nullptr);
  EXPECT_EQ(Localization::Table()->Languages(), (std::vector<std::string>{"zh-cn", "en-us"}));
  EXPECT_EQ(Localization::Table()->Find("zh-cn")->size(), 4u) << "the final line break gives no empty key";
  EXPECT_EQ(Localization::_getExactValue("\"a,b\""), "a,b");
}

TEST_F(LocalizationTable, ADamagedTableIsLoggedAndReadAsFarAsItIsSound) {
  StoreLanguage("en-us");
  // The header names zh-cn twice, so x, y and z in the fourth column must not reach any answer.
  // The row "short" has two of four cells and lacks the English one.
  ShipLocalization("key,zh-cn,en-us,zh-cn\nshort,短\ntwice,一,first,x\ntwice,二,second,y\nfine,好,good,z\n");
  EXPECT_EQ(Localization::GetString("short"), "") << "a short line's missing cells are empty";
  EXPECT_EQ(Localization::GetString("twice"), "first") << "the first of a repeated key stays";
  EXPECT_EQ(Localization::GetString("fine"), "good");
  EXPECT_TRUE(Logged("line 2 has 2 cells, the header 4"));
  EXPECT_TRUE(Logged("the key twice is given twice"));
  EXPECT_TRUE(Logged("the language zh-cn is given twice; column 4 is skipped"));
  EXPECT_EQ(Localization::Table()->Find("zh-cn")->at("fine"), "好") << "the first column of a repeated language stays";
}

TEST_F(LocalizationTable, AMissingOrEmptyTableLeavesAnEmptyTableThatIsNotReadAgain) {
  StoreLanguage("zh-cn");
  Ship({{"Assets/HotUpdateResources/TextAsset/Other.csv", "key,zh-cn\na,b\n"}});
  // The first request finds no table and keeps an empty one. The second must answer from that,
  // which the single log line confirms.
  EXPECT_EQ(Localization::GetString("a"), "[invalid language: zh-cn]");
  EXPECT_EQ(Localization::GetString("a"), "[invalid language: zh-cn]");
  EXPECT_EQ(CountLogged("Localization模块无效，因为没有获取到表格文件"), 1u);
}

TEST_F(LocalizationTable, AnEmptyTableHasNoHeader) {
  StoreLanguage("zh-cn");
  // Here the file is found but has no content, so the log names the missing header and not a
  // missing file.
  ShipLocalization("");
  EXPECT_EQ(Localization::GetString("a"), "[invalid language: zh-cn]");
  EXPECT_TRUE(Logged("Localization.csv has no header line"));
}

TEST_F(LocalizationTable, RegisteredTextsShowTheirPhrase100MsAfterAChange) {
  StoreLanguage("en-us");
  ShipLocalization("key,zh-cn,en-us\ntitle,标题,Title\n");
  // Replaces the stored en-us before anything is loaded. The setting changes at once, and reading
  // the table is left to the first request.
  Localization::ChangeLanguage("zh-cn");
  EXPECT_EQ(Localization::Table(), nullptr) << "a change before any request reads no table";
  EXPECT_EQ(StoredLanguage(), "zh-cn") << "every change is stored";

  Engine::SceneObject& label = Engine::SceneObject::Create("Label");
  auto& text = label.AddComponent<Engine::UI::Text>();
  text.SetText("(unset)");
  auto& localized = label.AddComponent<Kavra::Core::LocalizedText>();
  // The key has to be in place before the first frame, in which the component starts.
  localized.key = "title";
  Frame(0.01f);  // starts, and waits
  // 0.09 s after the start is short of the 100 ms; the next frame makes it 0.11 s and the phrase
  // appears.
  Frame(0.09f);
  EXPECT_EQ(text.GetText(), "(unset)");
  Frame(0.02f);
  EXPECT_EQ(text.GetText(), "标题");

  Localization::ChangeLanguage("EN-US");
  EXPECT_EQ(Localization::CurrentLanguage(), "en-us");
  // Brackets the pause closely: 0.099 s still shows the old phrase, 0.101 s the new one.
  Frame(0.099f);
  EXPECT_EQ(text.GetText(), "标题") << "not before 100 ms";
  Frame(0.002f);
  EXPECT_EQ(text.GetText(), "Title");

  // The label goes away while its text is registered, and the change that follows must not fail on
  // it. text and localized refer to destroyed components from here on.
  Engine::Object::DestroyNow(&label);
  Localization::ChangeLanguage("zh-cn");
  Frame(0.2f);  // the destroyed text is passed over
  EXPECT_FALSE(Logged("Exception"));
}

}  // namespace
}  // namespace content_test
