#pragma once
// The repeating-key XOR of encrypted package bundles: byte i of a file is XOR-ed with the low 8 bits of
// the key's UTF-16 unit (i mod key length). The operation is its own inverse; the content builder applies
// the same one. It scrambles the stored form only; it is no protection of the content.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Vessa {

class XorCipher {
 public:
  // An empty key is no key: it raises Engine::Exception (System.ArgumentException).
  explicit XorCipher(std::u16string_view keyUnits);
  static XorCipher FromText(std::string_view utf8Key);  // the key text's UTF-16 units

  size_t KeyLength() const { return length_; }
  std::span<const uint8_t> KeyBytes() const { return {pattern_.data(), length_}; }

  // XORs data in place; data[0] is byte `offset` of the file, so a file may be processed in pieces.
  void Apply(std::span<uint8_t> data, uint64_t offset = 0) const;

 private:
  size_t length_;
  std::vector<uint8_t> pattern_;  // the key bytes repeated, so that every phase has a whole block after it
};

// The cipher of a package's configured key: none for no key and for an empty key (not encrypted).
std::optional<XorCipher> PackageCipher(const std::optional<std::string>& secretKey);

// UTF-16 units of UTF-8 text; a malformed byte becomes U+FFFD as the runtime's decoder does.
std::u16string Utf16Units(std::string_view utf8);

}  // namespace Vessa
