#pragma once
// Detached Ed25519 signatures of a package's "VersionLogs.txt": the content builder signs the exact bytes
// of the log it writes into "VersionLogs.txt.sig"; the update check verifies the log it fetched when the
// application carries a public key (AssetComponentConfig::VersionLogPublicKey).
//
// Formats (text forms ignore surrounding white space):
//   public key  32 raw bytes as base64 or as 64 hexadecimal digits
//   signature   the 64 signature bytes as base64 text (what the builder writes), or the 64 raw bytes

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace Vessa {

inline constexpr std::string_view kVersionLogSignatureName = "VersionLogs.txt.sig";
// Signed with the version log: "name|sha256" (lower-case hexadecimal) for every file of the version and each
// load log, so that a signed package protects every byte the device uses, not only its CRCs.
inline constexpr std::string_view kFileHashesName = "FileHashes.txt";

using Ed25519PublicKey = std::array<uint8_t, 32>;
using Ed25519Signature = std::array<uint8_t, 64>;

std::optional<Ed25519PublicKey> ParseEd25519PublicKey(std::string_view text);
std::optional<Ed25519Signature> ParseVersionLogSignature(std::span<const uint8_t> file);
// The text the builder writes: base64 of the signature and one "\n".
std::string FormatVersionLogSignature(const Ed25519Signature& signature);

// The bytes a signature covers: the version log's bytes, one NUL, the file-hash list's bytes.
std::string SignedVersionData(std::string_view versionLog, std::string_view fileHashes);
// File name as the version log lists it -> SHA-256 in lower-case hexadecimal.
using FileHashes = std::map<std::string, std::string, std::less<>>;
// The file-hash list; none when a line is malformed or a name is listed twice.
std::optional<FileHashes> ParseFileHashes(std::string_view text);

// True when `signatureFile` holds a valid signature of `log` by `key` (libcrypto's EVP_DigestVerify).
bool VerifyVersionLogSignature(std::span<const uint8_t> log, std::span<const uint8_t> signatureFile,
                               const Ed25519PublicKey& key);

// Standard base64 with padding; none for anything else.
std::optional<std::string> DecodeBase64(std::string_view text);
std::string EncodeBase64(std::span<const uint8_t> bytes);

}  // namespace Vessa
