// Signed version logs: the content builder signs, the check accepts a good signature and refuses a bad
// or missing one when the application carries a public key, and says once that it does not verify
// without one.

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "command_line.h"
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
  ASSERT_EQ(Kavra::Pack::RunCommand({src.string(), ServerRoot().string(), "--package", kPackage, "--sign-key",
                                     keyFile.string()},
                                    out, err),
            0)
      << err.str();
  EXPECT_NE(out.str().find("VersionLogPublicKey " + publicKeyBase64), std::string::npos) << out.str();
  const std::string log = ReadFile(Served("VersionLogs.txt"));
  const std::string signature = ReadFile(Served("VersionLogs.txt.sig"));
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
