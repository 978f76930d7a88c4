// The update component's road in load mode Build against a content folder packed by the content builder,
// read through the scripted web backend (local files): what the screen sees, in order, for each version
// rule, the dialogs pressed through their buttons, and the failures that end at the server-error dialog.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "content/asset_component.h"
#include "content/asset_component_config.h"
#include "content/bundle_manager_fixture.h"
#include "content/message_box.h"
#include "content/updater.h"
#include "core/tools.h"
#include "engine/application.h"
#include "engine/culture.h"
#include "engine/scene_manager.h"
#include "package_builder.h"

namespace content_test {
namespace {

using Kavra::Core::IUpdater;
using Kavra::Core::MessageBox;
using Kavra::Core::Updater;
using Vessa::AssetComponent;
using Vessa::AssetComponentConfig;
using Vessa::AssetLoadMode;

// The two addresses are repeated in kPackJson and reused as file paths in Pack and as load
// addresses in the tests, so a change to one must be made in all of these places.
constexpr const char* kScene = "Assets/HotUpdateResources/Scene/Game.scene.json";
constexpr const char* kIntro = "Assets/HotUpdateResources/TextAsset/Intro.txt";
// Each asset has a bundle to itself, so a different intro text changes text/intro.ab and leaves
// the other two bundles as shipped. The count of 1 in the asking dialog rests on this split.
constexpr const char* kPackJson = R"({
  "bundles": [
    { "name": "scene/game.ab", "assets": ["Assets/HotUpdateResources/Scene/Game.scene.json"] },
    { "name": "text/intro.ab", "assets": ["Assets/HotUpdateResources/TextAsset/Intro.txt"] },
    { "name": "text/outro.ab", "assets": ["Assets/HotUpdateResources/TextAsset/Outro.txt"] }
  ]
})";

// Every report, as text, in order.
class Recorder final : public IUpdater {
 public:
  // Public because the tests write to it too: one inserts a "dialog" marker between reports, and
  // those that run the road more than once clear it between runs.
  std::vector<std::string> calls;
  void OnMessage(std::string_view msg) override { calls.push_back("message " + std::string(msg)); }
  // Numbers go through the culture formatting, which is why a full bar is expected as "progress 1"
  // and not "progress 1.0".
  void OnProgress(float p) override { calls.push_back("progress " + Engine::Culture::FormatFloat(p)); }
  void OnVersion(std::string_view ver) override { calls.push_back("version " + std::string(ver)); }
  void OnLoadSceneProgress(float p) override { calls.push_back("scene " + Engine::Culture::FormatFloat(p)); }
  void OnLoadSceneFinish() override { calls.push_back("scene finish"); }
  void OnUpdateFinish(bool r) override { calls.push_back(std::string("finish ") + (r ? "true" : "false")); }
  // Compares the whole entry, not a prefix. A message that carries a size or a percentage has to
  // be given in full.
  bool Has(std::string_view call) const {
    for (const auto& c : calls)
      if (c == call) return true;
    return false;
  }
};

// Each test starts from a shipped package of version 1 holding "intro one", an empty writable
// folder setting and no published server package. A test publishes what it needs, calls Start, and
// then turns frames through WaitForDialog or WaitFor until the expected report or dialog is there.
class UpdaterRoad : public BundleManagerTest {
 protected:
  void SetUp() override {
    BundleManagerTest::SetUp();
    // The updater defaults, the dialogs, the application settings and the load configuration are
    // all set through static calls, so they outlive a single test. Setting them here keeps one
    // test's choices, such as Local mode, from reaching the next.
    Updater::SetDefaults({});
    MessageBox::Dispose();
    Engine::Application::SetVersion("1.0.0");
    Engine::Application::SetWritableDataFolder((folder.Path() / "data").string());
    Pack(folder.Path() / "shipped", 1, "intro one");
    AssetComponentConfig::AssetLoadMode = AssetLoadMode::Build;
    // The server is a plain folder. Publish packs into the same place, so a published file is
    // found, and its requests are counted, under server/Main/ followed by the bundle name.
    AssetComponentConfig::BundleServerUrl = (folder.Path() / "server").string() + "/";
    recorder = std::make_shared<Recorder>();
  }
  void TearDown() override {
    // Some tests end with their dialog still open, for example the one with the failed
    // initialisation, so the dialogs are disposed of before the base fixture is torn down.
    MessageBox::Dispose();
    BundleManagerTest::TearDown();
  }

  // Writes a small source tree and builds package "Main" from it into `out`. Everything except the
  // version and the intro text is the same on each call, so two packs with equal intro text have
  // matching bundles and differ in version alone.
  Kavra::Pack::PackResult Pack(const std::filesystem::path& out, int32_t version, const std::string& intro) {
    // A new source folder per call: SetUp uses src-0 and the first Publish uses src-1. Files of an
    // earlier pack therefore cannot slip into a later one.
    const auto src = folder.Path() / ("src-" + std::to_string(packs_++));
    WriteFile(src / "pack.json", kPackJson);
    WriteFile(src / kScene, R"({"name": "Game", "objects": [{"name": "GameRoot"}]})");
    WriteFile(src / kIntro, intro);
    WriteFile(src / "Assets/HotUpdateResources/TextAsset/Outro.txt", "outro");
    Kavra::Pack::PackOptions options;
    options.source = src;
    options.output = out;
    options.package = "Main";
    options.version = version;
    // A constant build time keeps the packs independent of the clock.
    options.buildTime = "2026-12-27 10:00";
    return Kavra::Pack::BuildPackage(options);
  }
  // Publishes a version on the "server"; the intro text decides whether text/intro.ab differs.
  void Publish(int32_t version, const std::string& intro = "intro two") {
    // The default text differs from the shipped "intro one", which makes exactly one bundle out of
    // date. Passing "intro one" publishes a new version with nothing to download.
    Pack(folder.Path() / "server", version, intro);
  }

  // The same recorder is handed over on each call, so a second run appends to the calls of the
  // first unless the test clears them.
  void Start() { Updater::UpdatePackage("Main", recorder, true, "", kScene); }
  // Frames until a dialog is on screen or the recorder saw `until`; fails after the limit.
  std::shared_ptr<MessageBox> WaitForDialog(int limit = 200) {
    // Stops at the first frame that shows a dialog. On a timeout the failure is recorded and null
    // is returned, so callers assert on the pointer before they press a button.
    for (int i = 0; i < limit && MessageBox::Showed().empty(); ++i) Frame();
    EXPECT_FALSE(MessageBox::Showed().empty()) << "no dialog after " << limit << " frames";
    return MessageBox::Showed().empty() ? nullptr : MessageBox::Showed().front();
  }
  void WaitFor(std::string_view call, int limit = 300) {
    // Looks through the whole history, not just new calls. Before a second run the calls must be
    // cleared, or a "scene finish" from the first run would satisfy the wait without a single
    // frame.
    for (int i = 0; i < limit && !recorder->Has(call); ++i) Frame();
    // A failed ASSERT leaves this helper but not the test that called it, so the lines after the
    // call still run.
    ASSERT_TRUE(recorder->Has(call)) << "no \"" << call << "\" after " << limit << " frames";
  }
  // The calls with each run of download reports folded into one "downloading" entry.
  std::vector<std::string> Folded() const {
    std::vector<std::string> out;
    for (size_t i = 0; i < recorder->calls.size(); ++i) {
      const std::string& c = recorder->calls[i];
      // The prefix covers both progress texts, "解压资源中..." of the silent download and "解压资源..." of
      // the asked one. It does not match "解压完毕", which has to stay a separate entry.
      const bool download = c.starts_with("message 解压资源");
      if (download) {
        EXPECT_LT(i + 1, recorder->calls.size());
        EXPECT_TRUE(i + 1 < recorder->calls.size() && recorder->calls[i + 1].starts_with("progress "))
            << "a download message comes with its progress";
        // Skips the progress that belongs to the message. For message, progress 0.5, message,
        // progress 1, progress 1, the two pairs become one "downloading" and the last, unpaired
        // "progress 1" is kept.
        ++i;
        if (out.empty() || out.back() != "downloading") out.push_back("downloading");
        continue;
      }
      // "scene finish" shares the prefix of the progress reports, so it is excluded here and
      // copied below as its own entry.
      if (c.starts_with("scene ") && c != "scene finish") {
        if (out.empty() || out.back() != "scene progress") out.push_back("scene progress");
        continue;
      }
      out.push_back(c);
    }
    return out;
  }
  // GameRoot is the one object Pack writes into the scene file, so finding it shows that the
  // packed scene was really loaded.
  bool GameSceneLoaded() const { return Engine::SceneObject::Find("GameRoot") != nullptr; }

  std::shared_ptr<Recorder> recorder;
  int packs_ = 0;
};

// 301 leaves a remainder of 1 when divided by 100, so the user is asked before the download.
TEST_F(UpdaterRoad, TheAskedRoadReportsInOrderAndFetchesOnlyTheChangedBundle) {
  Publish(301);
  Start();
  auto box = WaitForDialog();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->Title(), "提示");
  EXPECT_EQ(box->OkText(), "下载");
  EXPECT_EQ(box->NoText(), "退出");
  // The expected size is read from the packed file and not written as a number, so a change in the
  // bundle format does not break the text comparison.
  const std::string size = Kavra::Core::Tools::GetDisplaySize(
      static_cast<float>(std::filesystem::file_size(folder.Path() / "server/Main/text/intro.ab")));
  EXPECT_EQ(box->Content(), "发现1个资源有更新，总计需要下载 " + size);
  // The marker records when the button was pressed. In the expected list it proves that the
  // version and size came before the press and the download reports after it.
  recorder->calls.push_back("dialog");
  box->OkButton()->Click();
  WaitFor("scene finish");

  EXPECT_EQ(Folded(), (std::vector<std::string>{"version 资源版本号: v1.0.0res301", "message 需要更新, 大小: " + size,
                                                "dialog", "downloading", "progress 1", "message 下载完成",
                                                "finish true", "message 加载场景", "scene progress", "scene finish"}));
  EXPECT_TRUE(GameSceneLoaded());
  // The scene bundle equals the shipped one, so it is neither requested nor stored in the writable
  // folder, yet the scene loads.
  EXPECT_EQ(web->GetCount((folder.Path() / "server/Main/text/intro.ab").string()), 1);
  EXPECT_EQ(web->GetCount((folder.Path() / "server/Main/scene/game.ab").string()), 0);
  EXPECT_TRUE(std::filesystem::exists(Writable("Main") / "text/intro.ab"));
  EXPECT_FALSE(std::filesystem::exists(Writable("Main") / "scene/game.ab"));
}

TEST_F(UpdaterRoad, MultiplesOfAHundredDownloadWithoutAsking) {
  // Both 300 and 0 leave no remainder when divided by 100. Version 0 is also lower than the
  // shipped version 1, so the case shows that a lower server version is still downloaded.
  for (int32_t version : {300, 0}) {
    SCOPED_TRACE(version);
    // The first pass leaves downloaded files and a registered package behind. Both are removed so
    // that the second pass starts from the shipped state again.
    std::filesystem::remove_all(Writable("Main"));
    AssetComponent::UnInitializeAll();
    recorder->calls.clear();
    Publish(version, "intro " + std::to_string(version));
    Start();
    WaitFor("scene finish");
    EXPECT_TRUE(MessageBox::Showed().empty());
    std::vector<std::string> folded = Folded();
    // Guards the four index accesses that follow.
    ASSERT_GE(folded.size(), 4u);
    EXPECT_EQ(folded[0], "version 资源版本号: v1.0.0res" + std::to_string(version));
    EXPECT_EQ(folded[1], "downloading");
    EXPECT_EQ(folded[2], "progress 1");
    EXPECT_EQ(folded[3], "message 解压完毕");
    EXPECT_TRUE(recorder->Has("finish true"));
  }
}

TEST_F(UpdaterRoad, QuitInTheAskingDialogQuitsAndFetchesNothing) {
  Publish(301);
  Start();
  auto box = WaitForDialog();
  ASSERT_NE(box, nullptr);
  box->NoButton()->Click();
  // The extra frames give a wrongly started download the chance to show up in the request count.
  for (int i = 0; i < 10; ++i) Frame();
  EXPECT_TRUE(Engine::Application::QuitRequested());
  EXPECT_EQ(web->GetCount((folder.Path() / "server/Main/text/intro.ab").string()), 0);
  EXPECT_FALSE(recorder->Has("finish true"));
}

// 301 would normally ask, but with no differing bundle the dialog is skipped and the road goes
// straight to the completion reports.
TEST_F(UpdaterRoad, NothingToFetchInitialisesAtOnce) {
  Publish(301, "intro one");  // same bundles as shipped
  Start();
  WaitFor("scene finish");
  EXPECT_TRUE(MessageBox::Showed().empty());
  std::vector<std::string> folded = Folded();
  // Compares the first four entries, up to the successful finish. The scene reports come after
  // them.
  EXPECT_EQ(
      std::vector<std::string>(folded.begin(), folded.begin() + 4),
      (std::vector<std::string>{"version 资源版本号: v1.0.0res301", "progress 1", "message 下载完成", "finish true"}));
}

TEST_F(UpdaterRoad, ALaterRoadReadsTheRegisteredPackageAgain) {
  Publish(301, "intro one");
  Start();
  WaitFor("scene finish");
  // As after a hot reload: the start scene's road runs again, now with a download.
  recorder->calls.clear();
  // 400 is a multiple of 100, so this second run downloads without a dialog that would have to be
  // pressed.
  Publish(400, "intro four");
  Start();
  WaitFor("scene finish");
  EXPECT_TRUE(recorder->Has("finish true"));
  EXPECT_FALSE(Logged("重复初始化"));
  ASSERT_NE(AssetComponent::FindPackage("Main"), nullptr);
  auto* intro = AssetComponent::Load<Engine::TextFile>(kIntro);
  ASSERT_NE(intro, nullptr);
  EXPECT_EQ(intro->Text(), "intro four") << "the package was read from the updated files";
}

TEST_F(UpdaterRoad, NoServerGivesTheServerErrorDialog) {
  // The order matters: the pass with 返回 expects no quit request, and nothing in the loop resets
  // that flag, so the pass that quits has to come last.
  for (bool back : {true, false}) {
    SCOPED_TRACE(back ? "返回" : "退出");
    recorder->calls.clear();
    Start();  // nothing published
    auto box = WaitForDialog();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->Title(), "错误");
    EXPECT_EQ(box->Content(), "无法获取服务器信息");
    EXPECT_EQ(box->OkText(), "返回");
    EXPECT_EQ(box->NoText(), "退出");
    (back ? box->OkButton() : box->NoButton())->Click();
    for (int i = 0; i < 10; ++i) Frame();
    // Going back reports one "finish false", while quitting reports nothing at all. Neither run
    // gets as far as a version report.
    EXPECT_EQ(recorder->calls, back ? std::vector<std::string>{"finish false"} : std::vector<std::string>{});
    EXPECT_EQ(Engine::Application::QuitRequested(), !back);
    EXPECT_EQ(AssetComponent::FindPackage("Main"), nullptr) << "nothing is initialised";
    EXPECT_FALSE(GameSceneLoaded());
  }
}

TEST_F(UpdaterRoad, AFailedDownloadEndsAtTheServerErrorDialogAndNeverReportsSuccess) {
  // A multiple of 100 starts the download without asking, so the first dialog to appear is the
  // error dialog.
  Publish(300);
  std::filesystem::remove(folder.Path() / "server/Main/text/intro.ab");  // listed, but not served
  Start();
  auto box = WaitForDialog(600);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->Content(), "无法获取服务器信息");
  EXPECT_FALSE(recorder->Has("finish true"));
  EXPECT_FALSE(recorder->Has("message 解压完毕"));
  box->OkButton()->Click();
  // No frame is turned after the click, so the failure has to be reported from within the button
  // press itself.
  EXPECT_TRUE(recorder->Has("finish false"));
  EXPECT_FALSE(GameSceneLoaded());
}

TEST_F(UpdaterRoad, AFailedInitialisationIsNotReportedAsSuccess) {
  Publish(301, "intro one");
  // Nothing needs downloading here, so the road passes "下载完成" and fails afterwards, when the
  // shipped package is initialised without this file.
  std::filesystem::remove(Shipped("Main") / "FileLogs.txt");
  Start();
  auto box = WaitForDialog();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->Content(), "无法获取服务器信息");
  EXPECT_TRUE(recorder->Has("message 下载完成"));
  EXPECT_FALSE(recorder->Has("finish true"));
}

TEST_F(UpdaterRoad, LocalModeAsksNoServerAndWarns) {
  AssetComponentConfig::AssetLoadMode = AssetLoadMode::Local;
  Start();
  WaitFor("scene finish");
  EXPECT_TRUE(MessageBox::Showed().empty());
  EXPECT_EQ(recorder->calls.front(), "version 资源版本号: v1.0.0res-1");
  EXPECT_TRUE(Logged("非Build模式会忽略版本索引"));
  // The remainder keeps the sign in C++: -1 % 100 is -1 and not 99 or 0, so Local mode does not
  // count as a multiple of 100.
  EXPECT_TRUE(Logged("ver = -1  取余100 = -1"));
  EXPECT_TRUE(GameSceneLoaded());
}

TEST_F(UpdaterRoad, TheVersionsOfARun) {
  Publish(301);
  // Nothing has been downloaded, so the local version is that of the shipped package, 1, while the
  // remote one comes from the published package.
  auto local = Updater::GetLocalPackageVersion("Main");
  auto remote = Updater::GetRemotePackageVersion("Main");
  RunUntil(local, 100);
  RunUntil(remote, 100);
  EXPECT_EQ(local.Result(), 1);
  EXPECT_EQ(remote.Result(), 301);
}

TEST_F(UpdaterRoad, ClearPackageAsksThenDeletesOnlyAPlainPackageFolder) {
  const auto data = folder.Path() / "data";
  WriteFile(data / "Main/CRCLog.txt", "\n");
  WriteFile(data / "keep.txt", "keep");
  Updater::ClearPackage("Main");
  // The dialog must be there without a frame being turned, since ClearPackage is a direct call
  // here.
  ASSERT_EQ(MessageBox::Showed().size(), 1u);
  auto box = MessageBox::Showed().front();
  EXPECT_EQ(box->Content(), "确定要删除缓存吗");
  box->NoButton()->Click();  // "取消"
  EXPECT_TRUE(std::filesystem::exists(data / "Main"));
  Updater::ClearPackage("Main");
  MessageBox::Showed().front()->OkButton()->Click();
  EXPECT_FALSE(std::filesystem::exists(data / "Main"));
  EXPECT_TRUE(std::filesystem::exists(data / "keep.txt"));

  Updater::ClearPackage("Missing");  // no folder: nothing after the dialog
  MessageBox::Showed().front()->OkButton()->Click();
  // None of these names a folder directly inside the data folder: ".." is its parent, the empty
  // name and "Main/.." lead to the data folder itself, and "/tmp" is absolute. They are refused
  // before a dialog appears.
  for (const char* bad : {"..", "", "Main/..", "/tmp"}) {
    Updater::ClearPackage(bad);
    EXPECT_TRUE(MessageBox::Showed().empty()) << bad;
  }
  EXPECT_TRUE(std::filesystem::exists(data / "keep.txt"));
}

TEST(UpdaterText, ProgressPercentagesRoundTiesToEvenInShortestForm) {
  struct Case {
    float percent;
    const char* text;
  };
  // 12.125, 12.375 and 0.125 are exact in binary, so they are true ties and go to the even digit:
  // 12.12, 12.38 and 0.12. 1.005f is stored slightly below 1.005, so it rounds to 1.00 and is
  // written as "1" once the trailing zeros are dropped.
  for (const Case& c :
       {Case{12.125f, "12.12"}, Case{12.375f, "12.38"}, Case{50.0f, "50"}, Case{33.3333f, "33.33"}, Case{0.0f, "0"},
        Case{100.0f, "100"}, Case{0.125f, "0.12"}, Case{1.005f, "1"}, Case{0.5f, "0.5"}, Case{66.66667f, "66.67"}}) {
    EXPECT_EQ(Updater::FormatPercent(c.percent), c.text) << c.percent;
  }
  EXPECT_EQ(Updater::SilentProgressText(12.125f), "解压资源中...进度：12.12%");
  // 2048 bytes are 2 * 1024, hence 2.00KB/s. The speed keeps its two decimals, unlike the
  // percentage next to it.
  EXPECT_EQ(Updater::AskedProgressText(2048, 50), "解压资源...2.00KB/s, 进度：50%");
  Engine::Culture::SetDecimalSeparator(",");
  EXPECT_EQ(Updater::FormatPercent(12.375f), "12,38") << "the device culture writes the percentage";
  // The separator is set through a static call, so without the reset later tests would format
  // their numbers with a comma.
  Engine::Culture::Reset();
}

}  // namespace
}  // namespace content_test
