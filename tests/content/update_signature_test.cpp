// Signed version logs: the content builder signs, the check accepts a good signature and refuses a bad
// or missing one when the application carries a public key, and says once that it does not verify
// without one.

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <algorithm>

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "command_line.h"
#include "content/crc32.h"
#include "content/sha256.h"
#include "content/update_fixture.h"
#include "content/version_log_signature.h"
#include "version_log_signer.h"

namespace update_test {
namespace {

using Kavra::Pack::VersionLogSigner;

std::vector<uint8_t> Seed(uint8_t first) {
  std::vector<uint8_t> seed(32);
  for (size_t i = 0; i < seed.size(); ++i) seed[i] = static_cast<uint8_t>(first + i * 7);
  return seed;
}

std::string Hex(std::span<const uint8_t> bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text;
  for (uint8_t b : bytes) (text += kHex[b >> 4]) += kHex[b & 15];
  return text;
}

// The seed as a PEM file, as `openssl genpkey -algorithm ed25519` writes one.
std::string PemOf(const std::vector<uint8_t>& seed) {
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
      EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr, seed.data(), seed.size()), &EVP_PKEY_free);
  std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), &BIO_free);
  PEM_write_bio_PrivateKey(bio.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr);
  char* data = nullptr;
  const long size = BIO_get_mem_data(bio.get(), &data);
  return std::string(data, static_cast<size_t>(size));
}

class SignedUpdateTest : public UpdateTest {
 protected:
  void SetUp() override {
    UpdateTest::SetUp();
    keyFile = folder.Path() / "sign.pem";
    WriteFile(keyFile, PemOf(Seed(1)));
    const auto publicKey = VersionLogSigner::FromFile(keyFile).PublicKey();
    publicKeyBase64 = Vessa::EncodeBase64(publicKey);
    publicKeyHex = Hex(publicKey);
  }
  std::filesystem::path keyFile;
  std::string publicKeyBase64, publicKeyHex;
};

TEST_F(SignedUpdateTest, KeyFormsAgreeAndTheBuilderSignsTheLogItWrites) {
  // The same key as PEM, raw binary, hex and base64.
  const std::vector<uint8_t> seed = Seed(1);
  WriteFile(folder.Path() / "raw.key", std::string(seed.begin(), seed.end()));
  WriteFile(folder.Path() / "hex.key", Hex(seed) + "\n");
  WriteFile(folder.Path() / "b64.key", Vessa::EncodeBase64(seed) + "\n");
  for (const char* file : {"raw.key", "hex.key", "b64.key"})
    EXPECT_EQ(Vessa::EncodeBase64(VersionLogSigner::FromFile(folder.Path() / file).PublicKey()), publicKeyBase64)
        << file;
  EXPECT_EQ(Vessa::ParseEd25519PublicKey(publicKeyHex), Vessa::ParseEd25519PublicKey(" " + publicKeyBase64 + "\n"));
  EXPECT_FALSE(Vessa::ParseEd25519PublicKey("not a key").has_value());
  WriteFile(folder.Path() / "bad.key", "-----BEGIN PRIVATE KEY-----\nAAAA\n-----END PRIVATE KEY-----\n");
  EXPECT_THROW(VersionLogSigner::FromFile(folder.Path() / "bad.key"), Kavra::Pack::PackError);

  // The command line signs and prints the device's key.
  const auto src = folder.Path() / "src";
  WriteFile(src / "pack.json", R"({"bundles": [{"name": "a.ab", "assets": ["Assets/a.txt"]}]})");
  WriteFile(src / "Assets/a.txt", "a");
  std::ostringstream out, err;
  ASSERT_EQ(Kavra::Pack::RunCommand(
                {src.string(), ServerRoot().string(), "--package", kPackage, "--sign-key", keyFile.string()}, out, err),
            0)
      << err.str();
  EXPECT_NE(out.str().find("VersionLogPublicKey " + publicKeyBase64), std::string::npos) << out.str();
  // The signature covers the version log and the SHA-256 of every file, load logs included.
  const std::string log =
      Vessa::SignedVersionData(ReadFile(Served("VersionLogs.txt")), ReadFile(Served("FileHashes.txt")));
  const std::string signature = ReadFile(Served("VersionLogs.txt.sig"));
  const auto hashes = Vessa::ParseFileHashes(ReadFile(Served("FileHashes.txt")));
  ASSERT_TRUE(hashes.has_value());
  for (const char* file : {"a.ab", "FileLogs.txt", "DependLogs.txt", "GroupLogs.txt"})
    EXPECT_EQ(hashes->at(file), Vessa::Sha256Hex(ReadFile(Served(file)))) << file;
  const auto key = *Vessa::ParseEd25519PublicKey(publicKeyBase64);
  const auto bytes = [](const std::string& s) {
    return std::span(reinterpret_cast<const uint8_t*>(s.data()), s.size());
  };
  EXPECT_TRUE(Vessa::VerifyVersionLogSignature(bytes(log), bytes(signature), key));
  EXPECT_FALSE(Vessa::VerifyVersionLogSignature(bytes(log + " "), bytes(signature), key));
  const auto raw = Vessa::ParseVersionLogSignature(bytes(signature));
  ASSERT_TRUE(raw.has_value());
  EXPECT_TRUE(Vessa::VerifyVersionLogSignature(bytes(log), *raw, key)) << "the raw 64-byte form too";
}

TEST_F(SignedUpdateTest, WithAKeyOnlyAValidSignatureIsAccepted) {
  struct Case {
    const char* what;
    bool accepted;
  };
  for (const Case& c : {Case{"good", true}, Case{"hex key", true}, Case{"tampered log", false},
                        Case{"missing signature", false}, Case{"other key", false}}) {
    SCOPED_TRACE(c.what);
    log->Clear();
    Publish(2, {{"a.ab", "a"}}, keyFile);
    const std::string what = c.what;
    AssetComponentConfig::VersionLogPublicKey = what == "hex key" ? publicKeyHex : publicKeyBase64;
    if (what == "tampered log")
      WriteFile(Served("VersionLogs.txt"), ReadFile(Served("VersionLogs.txt")) + "b.ab|1|1\n");
    if (what == "missing signature") std::filesystem::remove(Served("VersionLogs.txt.sig"));
    if (what == "other key") {
      WriteFile(folder.Path() / "other.pem", PemOf(Seed(99)));
      Publish(2, {{"a.ab", "a"}}, folder.Path() / "other.pem");
    }
    if (!server) StartServer();
    auto info = Check(false);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->GetVersion(kPackage).has_value(), c.accepted);
    EXPECT_EQ(info->NeedUpdate, c.accepted);
    EXPECT_EQ(Logged("未找到远程分包: Main"), !c.accepted);
    if (c.accepted) {
      ASSERT_EQ(Download(info), true);
      EXPECT_EQ(ReadFile(Writable("VersionLogs.txt")), ReadFile(Served("VersionLogs.txt")) + "\n");
      std::filesystem::remove_all(Writable());
    }
  }
}

// The same bytes as `original` but for the start, changed, and the last four, which bring the CRC-32 back
// to the original's: what an attacker can do against a version log that lists sizes and CRCs only.
std::string ForgedWithTheSameCrc(const std::string& original) {
  std::string forged = original;
  for (size_t i = 0; i + 4 < forged.size() && i < 8; ++i) forged[i] = static_cast<char>(forged[i] ^ 0x55);
  for (size_t i = forged.size() - 4; i < forged.size(); ++i) forged[i] = 0;
  // Equal lengths: the CRCs differ by the zero-start CRC of the difference, linear in the last four bytes.
  const auto zeroStart = [](uint32_t bits) {
    const uint8_t bytes[4] = {uint8_t(bits >> 24), uint8_t(bits >> 16), uint8_t(bits >> 8), uint8_t(bits)};
    return Vessa::Crc32Mpeg2::Update(0, bytes);
  };
  uint32_t want = Vessa::Crc32Mpeg2::Compute(forged) ^ Vessa::Crc32Mpeg2::Compute(original);
  std::vector<std::pair<uint32_t, uint32_t>> rows;  // (image, bits) reduced to echelon form
  for (int bit = 0; bit < 32; ++bit) rows.push_back({zeroStart(1u << bit), 1u << bit});
  uint32_t solution = 0;
  for (int pivot = 31; pivot >= 0; --pivot) {
    const auto row = std::find_if(rows.begin(), rows.end(), [&](const auto& r) { return r.first >> pivot == 1; });
    if (row == rows.end()) continue;
    const auto chosen = *row;
    rows.erase(row);
    for (auto& other : rows)
      if (other.first >> pivot & 1) other = {other.first ^ chosen.first, other.second ^ chosen.second};
    if (want >> pivot & 1) {
      want ^= chosen.first;
      solution ^= chosen.second;
    }
  }
  for (int i = 0; i < 4; ++i) forged[forged.size() - 4 + i] = static_cast<char>(solution >> (24 - 8 * i));
  return forged;
}

// With a key, a file that matches its signed line by size and CRC-32 but not by SHA-256 is refused, on the
// server and in the data folder, and so is a load log that is not the signed one.
TEST_F(SignedUpdateTest, ForgedFilesWithTheSignedSizeAndCrcAreRefused) {
  AssetComponentConfig::VersionLogPublicKey = publicKeyBase64;
  AssetComponentConfig::ReDownLoadCount = 1;
  Publish(2, {{"a.ab", "the real assembly bundle of version two"}, {"b.ab", "b"}}, keyFile);
  const std::string real = ReadFile(Served("a.ab"));
  const std::string forged = ForgedWithTheSameCrc(real);
  ASSERT_NE(forged, real);
  ASSERT_EQ(Vessa::Crc32Mpeg2::Compute(forged), Vessa::Crc32Mpeg2::Compute(real));
  StartServer();

  WriteFile(Served("a.ab"), forged);
  FolderState before = OutsideDataFolder();
  auto info = Check(false);
  ASSERT_TRUE(info);
  EXPECT_EQ(Download(info), false);
  EXPECT_TRUE(Logged("SHA-256 differs from the signed version's"));
  EXPECT_FALSE(std::filesystem::exists(Writable("a.ab")));
  ExpectNothingWrittenOutsideDataFolder(before);

  // A load log changed on the server.
  WriteFile(Served("a.ab"), real);
  const std::string fileLogs = ReadFile(Served("FileLogs.txt"));
  WriteFile(Served("FileLogs.txt"), fileLogs + "<Assets/Evil.txt|a.ab>");
  before = OutsideDataFolder();
  info = Check(false);
  ASSERT_TRUE(info);
  EXPECT_EQ(Download(info), false);
  EXPECT_FALSE(std::filesystem::exists(Writable("FileLogs.txt")));
  ExpectNothingWrittenOutsideDataFolder(before);

  // The genuine version goes in; then a forged copy in the data folder is found at the next start.
  WriteFile(Served("FileLogs.txt"), fileLogs);
  before = OutsideDataFolder();
  info = Check(false);
  ASSERT_TRUE(info);
  ASSERT_EQ(Download(info), true);
  WriteFile(Writable("a.ab"), forged);
  info = Check(false);
  ASSERT_TRUE(info);
  EXPECT_EQ(ToFetch(*info), std::vector<std::string>{"a.ab"});
  ASSERT_EQ(Download(info), true);
  EXPECT_EQ(ReadFile(Writable("a.ab")), real);
  ExpectNothingWrittenOutsideDataFolder(before);
}

TEST_F(SignedUpdateTest, WithoutAKeyTheLogIsTakenAndTheLogSaysSoOnce) {
  Publish(2, {{"a.ab", "a"}});  // unsigned
  WriteFile(folder.Path() / "server/Other/VersionLogs.txt", ReadFile(Served("VersionLogs.txt")));
  StartServer();
  auto task = AssetComponent::CheckAllBundlePackageUpdate({{kPackage, false}, {"Other", false}});
  ASSERT_TRUE(RunUntil(task));
  ASSERT_FALSE(task.IsFaulted());
  EXPECT_TRUE(task.Result()->GetVersion(kPackage).has_value());
  EXPECT_TRUE(task.Result()->GetVersion("Other").has_value());
  EXPECT_EQ(CountLogged("VersionLogPublicKey"), 1u);
  EXPECT_EQ(server->GetStats().Gets("Main/VersionLogs.txt.sig"), 0);
}

}  // namespace
}  // namespace update_test
