// The game's phrase tables over a real content package: three header lines, language codes, the code
// table's prefix and skipped column, every answer in zh-cn, damaged tables, and the texts that show them.

#include <gtest/gtest.h>

#include "engine/scene_object.h"
#include "game/localization/i18n_text.h"
#include "localization/table_package.h"
#include "ui/text.h"

namespace content_test {
namespace {

using Framework::i18N::I18NManager;
using Framework::i18N::I18NText;

// Only the first line carries language codes. The other two are header lines as well, so "键" must
// not be found as a key.
constexpr const char* kInterface =
    "key,zh_CN,en_US\n"
    "string,string,string\n"
    "键,中文,英文\n"
    "A,甲,a\n"
    "greet,\"{0}，你好，{1}\",\"hello {0} and {1}\"\n";
// Differs from the interface table on purpose: line ends are CR LF, and a comment column stands
// between the id and the languages. Ids get the prefix "code" when they join the phrases, so 101
// becomes code101.
constexpr const char* kCode =
    "id,comment,zh_CN,en_US\r\n"
    "int,string,string,string\r\n"
    "ID,注释,中文,英文\r\n"
    "101,not read,代码一,code one\r\n";

class PhraseTables : public TablePackage {
 protected:
  // Both tables go into one Ship call, because each call builds the package anew from just the
  // tables it is given.
  void ShipBoth(const std::string& interface = kInterface, const std::string& code = kCode) {
    Ship({{std::string(I18NManager::CsvLoc), interface}, {std::string(I18NManager::CodeCsvLoc), code}});
  }
};

TEST_F(PhraseTables, EveryRequestIsAnsweredInChineseWithoutStoringIt) {
  StoreLanguage("en-us");
  ShipBoth();
  // Must come before the first GetString, which loads the table. Asking for the region names does
  // not load it.
  EXPECT_EQ(I18NManager::GetRegionNames(), (std::vector<std::string>{""})) << "before the table exists";
  EXPECT_EQ(I18NManager::GetString("A"), "甲");
  EXPECT_EQ(I18NManager::CurrentLanguage(), "zh-cn");
  EXPECT_EQ(StoredLanguage(), "en-us") << "the answer's language is not stored";
  EXPECT_EQ(I18NManager::GetRegionNames(), (std::vector<std::string>{"zh-cn", "en-us"})) << "\"_\" became \"-\"";
  EXPECT_EQ(I18NManager::GetString("键"), "[invalid key: 键]") << "data starts at line 3";
  EXPECT_EQ(I18NManager::GetString("missing"), "[invalid key: missing]");

  // GetCodeString takes the id without its prefix, and its error text shows the id the same way.
  EXPECT_EQ(I18NManager::GetCodeString("101"), "代码一");
  EXPECT_EQ(I18NManager::GetString("code101"), "代码一") << "code keys join the interface map";
  EXPECT_EQ(I18NManager::GetCodeString("102"), "[invalid key: 102]");
  EXPECT_EQ(I18NManager::Table()->Find("en-us")->at("code101"), "code one") << "column 1 is not read";
  EXPECT_EQ(CountLogged("Localization模块无效"), 0u);
}

// The tables do hold en-us, yet there is no fallback to it: the answer stays bound to zh-cn and
// says that this language is missing.
TEST_F(PhraseTables, ATableWithoutChineseAnswersWithTheInvalidLanguageText) {
  ShipBoth("key,en_US\nstring,string\nKey,English\nA,a\n", "id,comment,en_US\nint,string,string\nID,c,E\n1,x,one\n");
  EXPECT_EQ(I18NManager::GetString("A"), "[invalid language: zh-cn key: A]");
  EXPECT_EQ(I18NManager::GetCodeString("1"), "[invalid language: zh-cn key: 1]");
}

TEST_F(PhraseTables, DamagedOrMissingTablesAreLoggedAndNeverThrow) {
  // The code table has three faults: fr-fr, which the interface table lacks, an id equal to the
  // interface key A, and a last line with one cell instead of four.
  ShipBoth(kInterface,
           "id,comment,zh_CN,fr_FR\nint,string,string,string\nID,c,中,F\n101,x,代码一,f\nA,x,重复,g\n102\n");
  EXPECT_EQ(I18NManager::GetCodeString("101"), "代码一");
  EXPECT_EQ(I18NManager::GetCodeString("102"), "");
  EXPECT_TRUE(Logged("the language fr-fr is not in the interface table"));
  EXPECT_TRUE(Logged("line 6 has 1 cells, the header 4"));
  EXPECT_EQ(I18NManager::GetString("A"), "甲");
  EXPECT_EQ(I18NManager::GetString("codeA"), "重复") << "a code key only clashes with an equal interface key";
}

TEST_F(PhraseTables, ACodeKeyEqualToAnInterfaceKeyKeepsTheInterfaceText) {
  // The id 7 becomes code7, which the interface table already defines.
  ShipBoth("key,zh_CN\nstring,string\nk,c\ncode7,界面\n", "id,comment,zh_CN\nint,string,string\nID,c,中\n7,x,代码\n");
  EXPECT_EQ(I18NManager::GetString("code7"), "界面");
  EXPECT_TRUE(Logged("the key code7 is given twice"));
}

TEST_F(PhraseTables, WithoutTablesTheLookupsAnswerAndTheLoadIsNotRepeated) {
  // Ships an unrelated asset, so that the package initialises while neither table can be found in
  // it.
  Ship({{"Assets/HotUpdateResources/DynamicCsv/Other.csv", "x"}});
  EXPECT_EQ(I18NManager::GetString("A"), "[invalid language: zh-cn key: A]");
  EXPECT_EQ(I18NManager::GetCodeString("A"), "[invalid language: zh-cn key: A]");
  // The message is the same for either table, hence two. Reading a missing table again on the
  // second lookup would raise the count.
  EXPECT_EQ(CountLogged("Localization模块无效，因为没有获取到表格文件"), 2u) << "once per table";
}

TEST_F(PhraseTables, TextsShowTheirPhraseAndFillItsFormat) {
  ShipBoth();
  Engine::SceneObject& panel = Engine::SceneObject::Create("Panel");
  auto& shown = panel.AddComponent<Engine::UI::Text>();
  shown.SetText("(unset)");
  auto& text = panel.AddComponent<I18NText>();
  Engine::SceneObject& other = Engine::SceneObject::Create("Other");
  other.AddComponent<Engine::UI::Text>();
  auto& titled = other.AddComponent<I18NText>();
  // Set before the first frame, in which the component starts. The component on the panel keeps an
  // empty key.
  titled.key = "A";
  Frame(0.01f);  // both start
  Frame(0.2f);
  EXPECT_EQ(shown.GetText(), "(unset)") << "an empty key never changes its text";
  EXPECT_EQ(other.GetComponent<Engine::UI::Text>()->GetText(), "甲");
  EXPECT_EQ(I18NManager::TextCount(), 2u);

  // Passing arguments along with the key updates the text at once; the call with a key alone,
  // further down, waits for 100 ms.
  text.SetKey("greet", {"小明", "小红"});
  EXPECT_EQ(shown.GetText(), "小明，你好，小红") << "at once, without the pause";
  text.SetParam({"甲", "乙"});
  EXPECT_EQ(shown.GetText(), "甲，你好，乙");
  // The phrase needs {0} and {1}, so one argument cannot fill it. The raw phrase is shown and the
  // misfit logged.
  text.SetParam({"only one"});
  EXPECT_EQ(shown.GetText(), "{0}，你好，{1}") << "a format the arguments do not fit shows unformatted";
  EXPECT_EQ(CountLogged("The phrase of greet does not fit its 1 arguments"), 1u);

  // The pause is counted over frames: 0.05 s is too early, 0.05 + 0.06 = 0.11 s is past 100 ms.
  text.SetKey("A");
  Frame(0.05f);
  EXPECT_EQ(shown.GetText(), "{0}，你好，{1}");
  Frame(0.06f);
  EXPECT_EQ(shown.GetText(), "甲") << "a new key shows 100 ms later";

  // Destroys the object while its text is still registered, so the language change has to cope
  // with an entry whose component is gone. other and titled must not be used from here on.
  Engine::Object::DestroyNow(&other);
  I18NManager::ChangeLanguage("EN_us");
  // The stored form is lower-cased but keeps its underscore, unlike the codes read from the table
  // header.
  EXPECT_EQ(StoredLanguage(), "en_us");
  EXPECT_EQ(I18NManager::TextCount(), 1u) << "the destroyed text is gone from the list";
  Frame(0.2f);
  EXPECT_FALSE(Logged("Exception"));
}

}  // namespace
}  // namespace content_test
