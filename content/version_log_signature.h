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
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace Vessa {

inline constexpr std::string_view kVersionLogSignatureName = "VersionLogs.txt.sig";

using Ed25519PublicKey = std::array<uint8_t, 32>;
using Ed25519Signature = std::array<uint8_t, 64>;

std::optional<Ed25519PublicKey> ParseEd25519PublicKey(std::string_view text);
std::optional<Ed25519Signature> ParseVersionLogSignature(std::span<const uint8_t> file);
// The text the builder writes: base64 of the signature and one "\n".
std::string FormatVersionLogSignature(const Ed25519Signature& signature);

// True when `signatureFile` holds a valid signature of `log` by `key` (libcrypto's EVP_DigestVerify).
bool VerifyVersionLogSignature(std::span<const uint8_t> log, std::span<const uint8_t> signatureFile,
                               const Ed25519PublicKey& key);

// Standard base64 with padding; none for anything else.
std::optional<std::string> DecodeBase64(std::string_view text);
std::string EncodeBase64(std::span<const uint8_t> bytes);

}  // namespace Vessa
