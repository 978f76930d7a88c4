/*
 * Builds a complete package in memory and then writes it out in place of the previous one.
 * BuildPackage reads the configuration, lets PlanPackage decide the contents, and runs BuildBundle
 * for each planned bundle, whose name, size and checksum go into the version log. Only then is the
 * package folder cleared and filled. With a signing key, hashes of the bundles and of the three
 * load logs are gathered along the way and signed together with the version text.
 */
#include "package_builder.h"

#include <ctime>
#include <fstream>
#include <iterator>
#include <system_error>

#include "assembly_cipher.h"
#include "content/crc32.h"
#include "content/package_paths.h"
#include "content/sha256.h"
#include "content/version_log.h"
#include "content/version_log_signature.h"
#include "content/xor_cipher.h"
#include "engine/exception.h"
#include "package_plan.h"
#include "version_log_signer.h"

namespace Kavra::Pack {
namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> ReadFile(const fs::path& path) {
  std::error_code ec;
  // The error_code overload returns false instead of throwing, so a missing file or a folder ends
  // as a PackError like other failures.
  if (!fs::is_regular_file(path, ec)) throw PackError("cannot read \"" + path.string() + "\": no such file");
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw PackError("cannot read \"" + path.string() + "\"");
  return bytes;
}

void WriteFile(const fs::path& path, const void* data, size_t size) {
  std::error_code ec;
  fs::create_directories(path.parent_path(), ec);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
  // Closing before the test flushes the buffer, so an error that shows up only then, such as a
  // full disk, is still caught. A folder that could not be created also ends here, because the
  // open fails.
  out.close();
  if (!out) throw PackError("cannot write \"" + path.string() + "\"");
}

void WriteText(const fs::path& path, const std::string& text) { WriteFile(path, text.data(), text.size()); }

std::string LocalTimeNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

// A finished bundle waiting to be written: `bytes` is exactly what goes to disk, and `info`
// describes those bytes.
struct Built {
  std::string relativePath;
  std::vector<uint8_t> bytes;
  BuiltBundle info;
};

// The steps depend on their order. The assembly is encrypted alone before encoding, the package
// key then covers the whole encoded bundle, and size and CRC are taken last so that they match the
// stored file.
Built BuildBundle(const PlannedBundle& planned, const PackOptions& options) {
  Engine::BundleContents contents{planned.internalName, {}};
  for (const PlannedEntry& entry : planned.entries) {
    std::vector<uint8_t> payload = ReadFile(entry.source);
    if (entry.encryptAssembly) payload = EncryptAssembly(payload, options.assemblyKey);
    contents.entries.push_back({entry.name, entry.kind, std::move(payload)});
  }
  Built built;
  try {
    built.bytes = Engine::EncodeBundle(contents);
  } catch (const Engine::Exception& e) {
    throw PackError(e.Message());
  }
  if (!options.key.empty()) Vessa::XorCipher::FromText(options.key).Apply(built.bytes);
  built.relativePath = planned.relativePath;
  built.info = {planned.fileName, static_cast<int64_t>(built.bytes.size()), Vessa::Crc32Mpeg2::Compute(built.bytes),
                planned.entries.size()};
  return built;
}

}  // namespace

PackResult BuildPackage(const PackOptions& options) {
  // True when just one of the two is given: an assembly with an empty key compares true with
  // false.
  if (options.assembly.has_value() != !options.assemblyKey.empty())
    throw PackError("the assembly and its key go together: give both --dll and --dll-key, or neither");
  const fs::path configPath = options.config.value_or(options.source / "pack.json");
  const std::vector<uint8_t> configBytes = ReadFile(configPath);
  const PackConfig config =
      ParsePackConfig(std::string_view(reinterpret_cast<const char*>(configBytes.data()), configBytes.size()));
  const PackagePlan plan = PlanPackage(config, options.source, options.package, {options.assembly, options.symbols});

  std::optional<VersionLogSigner> signer;
  // The key is loaded before the old folder is cleared, so an unreadable key file costs nothing
  // but the run.
  if (options.signKey) signer = VersionLogSigner::FromFile(*options.signKey);
  const std::string buildTime = options.buildTime.value_or(LocalTimeNow());
  if (buildTime.find_first_of("|\n") != std::string::npos)
    throw PackError("the build time cannot hold | or a line break");
  Vessa::VersionLog versionLog;
  versionLog.Header.BuildTime = buildTime;
  // The command line wins over pack.json, and 1 is the last resort: option 7 with a configured 3
  // gives 7.
  versionLog.Header.Version = options.version.value_or(config.version.value_or(1));
  versionLog.Header.Type = options.key.empty() ? Vessa::PackageType::Normal : Vessa::PackageType::Encrypt;

  // All bundles are held in memory at once, so that a failure in the last one still leaves the old
  // folder untouched.
  std::vector<Built> built;
  for (const PlannedBundle& planned : plan.bundles) {
    built.push_back(BuildBundle(planned, options));
    versionLog.Files.push_back({built.back().info.name, built.back().info.size, built.back().info.crc});
  }

  PackResult result;
  result.packageFolder = options.output / options.package;
  std::error_code ec;
  // A folder that does not exist is no error for remove_all, so a first build passes.
  fs::remove_all(result.packageFolder, ec);
  if (ec) throw PackError("cannot clear \"" + result.packageFolder.string() + "\": " + ec.message());
  fs::create_directories(result.packageFolder, ec);
  if (ec) throw PackError("cannot create \"" + result.packageFolder.string() + "\": " + ec.message());
  std::string fileHashes;  // signed with the version log
  for (Built& b : built) {
    WriteFile(result.packageFolder / b.relativePath, b.bytes.data(), b.bytes.size());
    // Must run before the next line, which moves the name out of `b.info`.
    if (signer) fileHashes += b.info.name + "|" + Vessa::Sha256Hex(std::span<const uint8_t>(b.bytes)) + "\n";
    result.bundles.push_back(std::move(b.info));
  }
  // The log hashes follow the bundle hashes. The order is part of the signed text, so changing it
  // changes the signature.
  if (signer)
    for (const auto& [name, text] :
         {std::pair{Vessa::kFileLogsName, &plan.fileLogs}, std::pair{Vessa::kDependLogsName, &plan.dependLogs},
          std::pair{Vessa::kGroupLogsName, &plan.groupLogs}})
      fileHashes += std::string(name) + "|" + Vessa::Sha256Hex(*text) + "\n";
  WriteText(result.packageFolder / Vessa::kFileLogsName, plan.fileLogs);
  WriteText(result.packageFolder / Vessa::kDependLogsName, plan.dependLogs);
  WriteText(result.packageFolder / Vessa::kGroupLogsName, plan.groupLogs);
  // Built once, line break included, so that the text given to the signature and the text written
  // to disk are the same.
  const std::string versionText = Vessa::FormatVersionLog(versionLog) + "\n";
  if (signer) {
    const std::string signedData = Vessa::SignedVersionData(versionText, fileHashes);
    const Vessa::Ed25519Signature signature =
        signer->Sign({reinterpret_cast<const uint8_t*>(signedData.data()), signedData.size()});
    WriteText(result.packageFolder / Vessa::kFileHashesName, fileHashes);
    WriteText(result.packageFolder / Vessa::kVersionLogSignatureName, Vessa::FormatVersionLogSignature(signature));
  }
  // Written last: if an earlier write fails, the cleared folder is left without a version log.
  WriteText(result.packageFolder / Vessa::kVersionLogsName, versionText);
  return result;
}

}  // namespace Kavra::Pack
