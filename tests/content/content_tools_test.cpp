// The content tools' helpers: emptying folders, the build side of the bundle cipher, the text digest, file
// lengths and the float minimum.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "content/delete_helper.h"
#include "content/temp_folder.h"
#include "content/value_helper.h"
#include "content/verify_helper.h"
#include "content/xor_cipher.h"
#include "engine/exception.h"
#include "engine/log.h"

namespace content_test {
namespace {

namespace fs = std::filesystem;
using Vessa::DeleteHelper;
using Vessa::VerifyHelper;

// Lists the direct children only. The set sorts them, so comparisons do not depend on the order in
// which the file system returns entries.
std::set<std::string> Listing(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

// Mixes the four entries to keep with ones that must go. The folder "video" differs from a kept
// name only in case, which checks for an exact match on file systems that tell the two apart.
void MakeStreamingFolder(const fs::path& root) {
  WriteFile(root / "Video/intro.mp4", "v");
  WriteFile(root / "DialogueVideo/a.mp4", "v");
  WriteFile(root / "Video.meta", "m");
  WriteFile(root / "DialogueVideo.meta", "m");
  WriteFile(root / "video/lower.mp4", "v");
  WriteFile(root / "Main/FileLogs.txt", "<a|b>");
  WriteFile(root / "build_info", "2024");
}

TEST(DeleteHelperTest, StreamingFolderKeepsExactlyTheVideoEntries) {
  TempFolder folder;
  MakeStreamingFolder(folder.Path());
  DeleteHelper::DeleteStreamingDir(folder.Path());
  EXPECT_EQ(Listing(folder.Path()),
            (std::set<std::string>{"Video", "DialogueVideo", "Video.meta", "DialogueVideo.meta"}));
  EXPECT_TRUE(fs::exists(folder.Path() / "Video/intro.mp4")) << "kept with its contents";
}

TEST(DeleteHelperTest, DeleteDirLeavesTheFolderEmpty) {
  TempFolder folder;
  MakeStreamingFolder(folder.Path());
  DeleteHelper::DeleteDir(folder.Path());
  // Only the contents go: the folder itself must survive, so that a build can write into it again
  // straight away.
  EXPECT_TRUE(fs::is_directory(folder.Path()));
  EXPECT_TRUE(Listing(folder.Path()).empty());
}

TEST(DeleteHelperTest, AMissingFolderIsLoggedAndRaised) {
  TempFolder folder;
  Engine::ScopedLogCapture log;
  // The failure is reported twice, as a log line naming the exception type and as an exception, so
  // the capture has to exist before the call.
  EXPECT_THROW(DeleteHelper::DeleteDir(folder.Path() / "nope"), Engine::Exception);
  EXPECT_TRUE(log->Contains("System.IO.DirectoryNotFoundException"));
}

TEST(VerifyHelperTest, EncryptDataIsTheRepeatingKeyXorAndItsOwnInverse) {
  TempFolder folder;
  const std::string plain = "0123456789abcdefghij";
  WriteFile(folder.Path() / "bundle", plain);
  // The key is a single character stored as two UTF-8 bytes. The cipher takes the low byte of its
  // code, 0x01, so '0' (0x30) becomes 0x31; using the UTF-8 bytes would alternate between 0xC4 and
  // 0x81.
  const std::vector<uint8_t> once = VerifyHelper::CreateEncryptData(folder.Path() / "bundle", "\xC4\x81");  // U+0101
  ASSERT_EQ(once.size(), plain.size());
  for (size_t i = 0; i < plain.size(); ++i)
    EXPECT_EQ(once[i], static_cast<uint8_t>(plain[i] ^ 0x01)) << "one character: its low byte on every byte";
  EXPECT_EQ(ReadFile(folder.Path() / "bundle"), plain) << "the file is unchanged";

  // The key repeats every 3 bytes: '0' at index 0 and '3' at index 3 both meet 'a', giving 0x51
  // and 0x52. A second pass with 'a' turns them back into 0x30 and 0x33. The result goes through a
  // file because the helper takes a path.
  const std::vector<uint8_t> keyed = VerifyHelper::CreateEncryptData(folder.Path() / "bundle", "abc");
  WriteFile(folder.Path() / "encrypted", std::string(keyed.begin(), keyed.end()));
  const std::vector<uint8_t> twice = VerifyHelper::CreateEncryptData(folder.Path() / "encrypted", "abc");
  EXPECT_EQ(std::string(twice.begin(), twice.end()), plain);
  std::vector<uint8_t> decrypted = keyed;
  Vessa::XorCipher::FromText("abc").Apply(decrypted);
  EXPECT_EQ(std::string(decrypted.begin(), decrypted.end()), plain) << "what the bundle loading undoes";

  EXPECT_THROW(VerifyHelper::CreateEncryptData(folder.Path() / "bundle", ""), Engine::Exception) << "no empty key";
  EXPECT_THROW(VerifyHelper::CreateEncryptData(folder.Path() / "missing", "k"), Engine::Exception);
}

TEST(VerifyHelperTest, Md5HashesTheTextItself) {
  EXPECT_EQ(VerifyHelper::GetMd5Hash(""), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(VerifyHelper::GetMd5Hash("abc"), "900150983cd24fb0d6963f7d28e17f72");
  TempFolder folder;
  WriteFile(folder.Path() / "f", "abc");
  // The file holds "abc", so getting the digest of "abc" here would mean that the helper had
  // opened the file.
  EXPECT_NE(VerifyHelper::GetMd5Hash((folder.Path() / "f").string()), "900150983cd24fb0d6963f7d28e17f72")
      << "a path is hashed as text, not read";
}

TEST(VerifyHelperTest, FileLengthOfAnExistingFile) {
  TempFolder folder;
  WriteFile(folder.Path() / "f", std::string(1234, 'x'));
  EXPECT_EQ(VerifyHelper::GetFileLength(folder.Path() / "f"), 1234);
  // A missing file raises an exception instead of returning 0, so callers can tell it from an
  // empty one.
  EXPECT_THROW(VerifyHelper::GetFileLength(folder.Path() / "missing"), Engine::Exception);
}

TEST(ValueHelperTest, MinValue) {
  // Covers a smaller second argument, equal arguments and a negative first one.
  EXPECT_EQ(Vessa::ValueHelper::GetMinValue(2, 1), 1);
  EXPECT_EQ(Vessa::ValueHelper::GetMinValue(1, 1), 1);
  EXPECT_EQ(Vessa::ValueHelper::GetMinValue(-1, 3), -1);
}

}  // namespace
}  // namespace content_test
