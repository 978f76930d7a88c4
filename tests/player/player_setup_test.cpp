/*
 * Checks what the player accepts from outside: its command line, an application folder with its
 * app.json, and text shown on the terminal. The refusal tests walk a table of bad inputs and put
 * the input or the error text into the failure message, so one bad row does not hide the others.
 * Each manifest test gets a temporary folder holding one real scene, where Write puts an app.json
 * for ReadAppManifest to read.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "player/app_manifest.h"
#include "player/player_options.h"
#include "player/terminal.h"

namespace Player {
namespace {

namespace fs = std::filesystem;

// ParseOptions takes writable C strings, so argv points into args and the static program name,
// which both outlive the call.
PlayerOptions Parse(std::vector<std::string> args) {
  std::vector<char*> argv;
  static std::string program = "kavra-player";
  argv.push_back(program.data());
  for (auto& a : args) argv.push_back(a.data());
  return ParseOptions(static_cast<int>(argv.size()), argv.data());
}

TEST(PlayerOptions, ReadsFramesSecondsDataAndLaterLayersOptions) {
  auto o = Parse({"app", "--frames", "10", "--data", "/tmp/d", "--mode", "Develop"});
  EXPECT_EQ(o.appFolder, "app");
  EXPECT_EQ(o.frames, 10);
  EXPECT_FALSE(o.seconds);
  EXPECT_EQ(o.dataFolder, "/tmp/d");
  // An option the player does not know is kept together with its value, in command-line order.
  EXPECT_EQ(o.extra, (std::vector<std::string>{"--mode", "Develop"}));
  EXPECT_EQ(Parse({"--seconds", "1.5", "app"}).seconds, 1.5);
  auto update = Parse({"app", "--server", "http://127.0.0.1:8000/DLC", "--answer", "no"});
  EXPECT_EQ(update.server, "http://127.0.0.1:8000/DLC");
  EXPECT_EQ(update.answer, "no");
  EXPECT_TRUE(update.extra.empty());
}

TEST(PlayerOptions, RefusesBadCommandLines) {
  const std::vector<std::vector<std::string>> bad = {
      {},
      {"--frames", "10"},
      {"app", "--frames"},
      {"app", "--frames", "-1"},
      {"app", "--frames", "ten"},
      {"app", "--seconds", "nan"},
      {"app", "--frames", "1", "--seconds", "1"},
      {"app", "other"},
      {"app", "--answer", "yes"},
      {"app", "--server", ""},
      {"app", "--server"},
  };
  for (const auto& args : bad) EXPECT_THROW(Parse(args), std::invalid_argument) << ::testing::PrintToString(args);
}

class ManifestTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running side by side out of each other's folder.
    folder_ = fs::temp_directory_path() / ("kavra-app-" + std::to_string(::getpid()));
    fs::create_directories(folder_ / "Scenes");
    std::ofstream(folder_ / "Scenes/Start.scene.json") << R"({"objects": []})";
  }
  void TearDown() override { fs::remove_all(folder_); }
  // The temporary stream closes at the end of the statement, so the file is complete before it is
  // read; a second call replaces the first content.
  void Write(const std::string& manifest) { std::ofstream(folder_ / "app.json") << manifest; }
  fs::path folder_;
};

TEST_F(ManifestTest, ReadsTheManifestWithDefaults) {
  // Game.scene.json does not exist here and the read still succeeds, while the table below refuses
  // a missing scene that comes first in its list.
  Write(R"({"buildScenes": ["Scenes/Start.scene.json", "Scenes/Game.scene.json"], "settings": {"k": 1}})");
  AppManifest m = ReadAppManifest(folder_);
  EXPECT_EQ(m.name, folder_.filename().string());
  EXPECT_EQ(m.version, "1.0");
  EXPECT_EQ(m.targetFrameRate, 60);
  EXPECT_EQ(m.buildScenes.size(), 2u);
  EXPECT_EQ(m.contentFolder, m.folder / "Content");
  EXPECT_EQ(m.settings["k"], 1);
}

TEST_F(ManifestTest, MissingOrMalformedFoldersGiveClearErrors) {
  struct Case {
    const char* manifest;  // null: no app.json
    const char* fragment;
  };
  const Case cases[] = {
      {nullptr, "no app.json"},
      {"{", "not valid JSON"},
      {"[]", "must be a JSON object"},
      {R"({"name": "x"})", "buildScenes"},
      {R"({"buildScenes": []})", "lists no scene"},
      {R"({"buildScenes": ["Scenes/Missing.scene.json"]})", "is missing"},
      {R"({"buildScenes": ["Scenes/Start.scene.json"], "targetFrameRate": 0})", "targetFrameRate"},
      {R"({"buildScenes": [1]})", "app.json"},
      // Paths stay inside their folders; the name is one folder name.
      {R"({"buildScenes": ["Scenes/Start.scene.json", "../outside.scene.json"]})", "not inside the application folder"},
      {R"({"buildScenes": ["/etc/Start.scene.json"]})", "not inside the application folder"},
      {R"({"buildScenes": ["Scenes/../../Start.scene.json"]})", "not inside the application folder"},
      {R"({"buildScenes": ["Scenes/Start.scene.json"], "content": "../Content"})", "\"content\" must be"},
      {R"({"buildScenes": ["Scenes/Start.scene.json"], "name": "../../.ssh"})", "plain folder name"},
      {R"({"buildScenes": ["Scenes/Start.scene.json"], "name": ".."})", "plain folder name"},
      {R"({"buildScenes": ["Scenes/Start.scene.json"], "name": "a\u001b[2J"})", "plain folder name"},
  };
  for (const auto& c : cases) {
    // Clears the previous row's file so that the null row finds none wherever it stands; removing
    // an absent file is not an error.
    fs::remove(folder_ / "app.json");
    if (c.manifest) Write(c.manifest);
    try {
      ReadAppManifest(folder_);
      // Reached only when nothing was thrown. It records a failure without throwing, so the
      // remaining rows still run.
      ADD_FAILURE() << "accepted: " << (c.manifest ? c.manifest : "(none)");
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.fragment), std::string::npos) << e.what();
    }
  }
  EXPECT_THROW(ReadAppManifest(folder_ / "absent"), std::runtime_error);
}

// Names from a content server reach the terminal with their control bytes escaped.
TEST(Terminal, EscapesControlBytes) {
  struct Case {
    std::string text, shown;
  };
  // Newline, tab and UTF-8 text pass unchanged, while ESC becomes the four characters \x1B. The
  // NUL row gives its length, 12, because a plain C string would end at the NUL.
  const Case cases[] = {
      {"plain 名字", "plain 名字"},
      {"line\nand\ttab", "line\nand\ttab"},
      {"\x1b]0;title\x07\x1b[2J", "\\x1B]0;title\\x07\\x1B[2J"},
      {std::string("nul\0cr\r del\x7f", 12), "nul\\x00cr\\x0D del\\x7F"},
  };
  for (const Case& c : cases) EXPECT_EQ(EscapeControlBytes(c.text), c.shown);
}

}  // namespace
}  // namespace Player
