/*
 * Pins down how package and file names turn into folders, read locations and server URLs. A name
 * is checked and its backslashes become slashes, then it is joined to a folder or URL; a refusal
 * comes back in the CheckedPath as an empty path with an error text. Most tests are tables of name
 * and expected result. Folders, load mode and server URL are process-wide settings, so the fixture
 * puts them back after each test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/asset_component_config.h"
#include "content/package_paths.h"
#include "engine/application.h"
#include "temp_folder.h"

namespace {

using Vessa::AssetComponentConfig;
using Vessa::AssetLoadMode;

// The tests change static settings freely and rely on this teardown, which runs even when an
// assertion has ended the test early. A new process-wide setting has to be reset here too, or it
// leaks into the next test.
class PackagePaths : public ::testing::Test {
 protected:
  void TearDown() override {
    AssetComponentConfig::ResetToDefaults();
    Engine::Application::Reset();
  }
};

TEST_F(PackagePaths, FileNameSafetyTable) {
  struct Case {
    std::string name;
    std::string relative;  // empty: refused
  };
  // Names are judged segment by segment, with both kinds of slash as separators. Only a segment
  // that is exactly "." or ".." is refused, so "..a" and "..." pass. "a/../evil" would resolve to
  // a place inside the folder and is refused all the same.
  const std::vector<Case> cases = {
      {"a.ab", "a.ab"},
      {"dir\\a.ab", "dir/a.ab"},
      {"a\\b\\c d.ab", "a/b/c d.ab"},
      {"a/b.ab", "a/b.ab"},
      {"..a\\a..b\\...", "..a/a..b/..."},
      {"", ""},
      {"..", ""},
      {"..\\evil.so", ""},
      {"a\\..\\..\\evil.so", ""},
      {"a/../evil", ""},
      {".\\a.ab", ""},
      {"\\a.ab", ""},       // rooted
      {"/etc/passwd", ""},  // rooted
      {"a\\\\b.ab", ""},    // empty segment
      {"a\\", ""},          // empty last segment
      {"C:\\x.ab", ""},     // drive
      {"x.ab:stream", ""},
      {std::string("x\0y", 3), ""},
  };
  for (const Case& c : cases) {
    const Vessa::CheckedPath result = Vessa::PackageRelativePath(c.name);
    if (c.relative.empty()) {
      EXPECT_FALSE(result.Ok()) << "accepted \"" << c.name << "\"";
      // A refusal must leave no path behind, so nothing usable comes out if Ok() is not checked.
      EXPECT_TRUE(result.Path.empty());
      EXPECT_NE(result.Error.find("refused file name"), std::string::npos) << result.Error;
    } else {
      EXPECT_TRUE(result.Ok()) << c.name << ": " << result.Error;
      EXPECT_EQ(result.Path, c.relative);
    }
  }
  // The result is an error text, so an empty string means accepted. A package name is a single
  // segment: either slash in it is refused, while in file names they separate folders.
  for (const char* good : {"Main", "main_2", "..x"}) EXPECT_EQ(Vessa::CheckPackageName(good), "") << good;
  for (const char* bad : {"", ".", "..", "a/b", "a\\b", "c:"}) EXPECT_NE(Vessa::CheckPackageName(bad), "") << bad;
}

TEST_F(PackagePaths, FoldersJoinOnceAndFollowTheEngineUntilSet) {
  // One slash is added when the left part lacks it, and none when the left part is empty, which
  // would make the path rooted.
  EXPECT_EQ(Vessa::JoinPath("a", "b"), "a/b");
  EXPECT_EQ(Vessa::JoinPath("a/", "b"), "a/b");
  EXPECT_EQ(Vessa::JoinPath("", "b"), "b");

  // No folder is set in the config yet, so the package folders are derived from the engine's at
  // the time of the call.
  Engine::Application::SetWritableDataFolder("/data/app");
  Engine::Application::SetContentFolder("/opt/app/content/");
  EXPECT_EQ(Vessa::WritablePackageFolder("Main").Path, "/data/app/Main");
  EXPECT_EQ(Vessa::ShippedPackageFile("Main", "ui\\a.ab").Path, "/opt/app/content/Main/ui/a.ab");
  // From here the writable folder is pinned to the content folder. Moving the engine's folder
  // afterwards changes nothing, so the next path still starts with /opt/app/content.
  AssetComponentConfig::SetHotfixPath(AssetComponentConfig::LocalBundlePath());  // as the Local-mode check does
  Engine::Application::SetWritableDataFolder("/elsewhere");
  EXPECT_EQ(Vessa::WritablePackageFile("Main", "VersionLogs.txt").Path, "/opt/app/content/Main/VersionLogs.txt");
  EXPECT_FALSE(Vessa::WritablePackageFile("..", "a.ab").Ok());
  EXPECT_FALSE(Vessa::ShippedPackageFolder("").Ok());
  EXPECT_EQ(Vessa::ShaderBundleName("MainPkg"), "shader_mainpkg");
}

// Nothing is written to the shipped folder, yet its locations are returned as Ok: the fallback is
// not checked for existence. The writable copy, by contrast, is chosen only where a regular file
// is found.
TEST_F(PackagePaths, ReadLocationTable) {
  content_test::TempFolder folder;
  AssetComponentConfig::SetHotfixPath(folder / "data");
  AssetComponentConfig::SetLocalBundlePath(folder / "shipped");
  content_test::WriteFile(folder.Path() / "data/Main/both.ab", "w");
  content_test::WriteFile(folder.Path() / "data/Main/ui/panel.ab", "w");
  // A directory with a bundle's name, to tell a test for a file from a test for mere existence.
  std::filesystem::create_directories(folder.Path() / "data/Main/folder.ab");
  const std::string writable = folder / "data/Main/";
  const std::string shipped = folder / "shipped/Main/";

  struct Case {
    AssetLoadMode mode;
    std::string name;
    std::string location;
  };
  const std::vector<Case> cases = {
      {AssetLoadMode::Local, "both.ab", shipped + "both.ab"},  // Local never reads the writable copy
      {AssetLoadMode::Build, "both.ab", "file://" + writable + "both.ab"},
      {AssetLoadMode::Build, "only_shipped.ab", shipped + "only_shipped.ab"},  // no prefix on the fallback
      {AssetLoadMode::Develop, "both.ab", "file://" + writable + "both.ab"},
      {AssetLoadMode::Build, "ui\\panel.ab", "file://" + writable + "ui/panel.ab"},  // where downloads put it
      {AssetLoadMode::Local, "ui\\panel.ab", shipped + "ui/panel.ab"},
      {AssetLoadMode::Build, "folder.ab", shipped + "folder.ab"},  // a folder is no file
  };
  for (const Case& c : cases) {
    AssetComponentConfig::AssetLoadMode = c.mode;
    const Vessa::CheckedPath location = Vessa::PackageFileReadLocation("Main", c.name);
    EXPECT_TRUE(location.Ok()) << location.Error;
    EXPECT_EQ(location.Path, c.location) << c.name << " in mode " << static_cast<int>(c.mode);
  }
  AssetComponentConfig::AssetLoadMode = AssetLoadMode::Build;
  // The name check applies before any folder is chosen, so no fallback location comes back either.
  const Vessa::CheckedPath refused = Vessa::PackageFileReadLocation("Main", "..\\..\\secret");
  EXPECT_FALSE(refused.Ok());
  EXPECT_TRUE(refused.Path.empty());
}

// Letters, digits and "-", ".", "_", "~" stay; other bytes become "%" and two upper-case hex
// digits. Escaping works on UTF-8 bytes, so a two-byte character gives two escapes. The slash is
// escaped as well, so a whole path must not be passed in one piece.
TEST_F(PackagePaths, UrlEscapingTable) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"abc.AB-_~09", "abc.AB-_~09"},
      {"my file", "my%20file"},
      {"a+b", "a%2Bb"},
      {"100%", "100%25"},
      {"a/b", "a%2Fb"},
      {"?#&=", "%3F%23%26%3D"},
      {"\xC3\xBC", "%C3%BC"},
      {"\xE4\xB8\xAD", "%E4%B8%AD"},
      {"", ""},
  };
  for (const auto& [text, escaped] : cases) EXPECT_EQ(Vessa::EscapeUrl(text), escaped) << text;
}

TEST_F(PackagePaths, ServerLocations) {
  AssetComponentConfig::BundleServerUrl = "http://127.0.0.1:8080/DLC/";
  struct Case {
    std::string name;
    std::string url;
  };
  // The name is split at its separators and the segments are escaped one by one, which keeps the
  // slashes: "a b\c+d\e f.ab" becomes "a%20b/c%2Bd/e%20f.ab".
  const std::vector<Case> cases = {
      {"dir\\my file.ab", "http://127.0.0.1:8080/DLC/Main/dir/my%20file.ab"},
      {"a b\\c+d\\e f.ab", "http://127.0.0.1:8080/DLC/Main/a%20b/c%2Bd/e%20f.ab"},
      {"x y.ab", "http://127.0.0.1:8080/DLC/Main/x%20y.ab"},
      {"\xE4\xB8\xAD.ab", "http://127.0.0.1:8080/DLC/Main/%E4%B8%AD.ab"},
  };
  for (const Case& c : cases) EXPECT_EQ(Vessa::RemoteBundleUrl("Main", c.name).Path, c.url) << c.name;
  EXPECT_FALSE(Vessa::RemoteBundleUrl("Main", "..\\x").Ok());
  EXPECT_EQ(Vessa::RemotePackageLogUrl("Main", Vessa::kVersionLogsName).Path,
            "http://127.0.0.1:8080/DLC/Main/VersionLogs.txt");
  // The same base without its final slash must give the same URL form, with one slash before the
  // package name.
  AssetComponentConfig::BundleServerUrl = "http://127.0.0.1:8080/DLC";
  EXPECT_EQ(Vessa::RemotePackageLogUrl("Main", Vessa::kFileLogsName).Path,
            "http://127.0.0.1:8080/DLC/Main/FileLogs.txt");
}

TEST_F(PackagePaths, ConfigDefaults) {
  AssetComponentConfig::ResetToDefaults();
  EXPECT_EQ(AssetComponentConfig::AssetLoadMode, AssetLoadMode::Local);
  EXPECT_EQ(AssetComponentConfig::MaxDownLoadCount, 8);
  EXPECT_EQ(AssetComponentConfig::ReDownLoadCount, 3);
  EXPECT_EQ(AssetComponentConfig::DefaultBundlePackageName, "");
  EXPECT_TRUE(AssetComponentConfig::BundleServerUrl.ends_with("/BundleData/"));
  // The numeric values of the modes are pinned too, so reordering the enum fails here.
  EXPECT_EQ(static_cast<int>(AssetLoadMode::Develop), 0);
  EXPECT_EQ(static_cast<int>(AssetLoadMode::Build), 2);
}

}  // namespace
