#pragma once
// The file format of content bundles: a header, a directory of named entries, then the entries' payloads.
// All numbers are little-endian.
//
//   header (32 bytes)
//     0  magic        8 bytes  "BNDL" 0D 0A 1A 0A   (the line-end bytes catch text-mode mangling)
//     8  version      u16      1
//    10  flags        u16      0 (no flag is defined; any other value is refused)
//    12  entry count  u32
//    16  total size   u64      the whole file, header included
//    24  checksum     u32      Adler-32 of the whole file, this field read as 0
//    28  name size    u32
//   then the bundle's name (UTF-8), then one record per entry:
//     kind u8, 3 zero bytes, name size u32, payload offset u64 (from the file start), payload size u64, name
//   then the payloads (each lies after the directory and inside the file).
//
// Entry names are unique and not empty; no name holds a NUL. Reading checks every size and offset before it
// is used and the checksum before the directory is trusted, so damaged or cut-off data is an error text.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

// What an entry holds.
enum class AssetKind : uint8_t {
  Text = 1,      // text (UTF-8); loads as a TextFile
  Bytes = 2,     // raw bytes; loads as a TextFile too, whose text is the bytes as they are
  Scene = 3,     // a scene file (engine/scene_file.h); served to the scene manager, not loadable as an asset
  Template = 4,  // one object of a scene file's "objects" list, with its children; loads as a detached SceneObject
  Shader = 5,    // a shader by name; the payload (its source, possibly empty) is kept as it is
};

bool IsKnownAssetKind(uint8_t kind);
std::string_view AssetKindName(AssetKind kind);

inline constexpr uint16_t kBundleFormatVersion = 1;
inline constexpr size_t kBundleHeaderSize = 32;
inline constexpr size_t kBundleRecordSize = 24;  // without the name

// A bundle to be written.
struct BundleEntry {
  std::string name;
  AssetKind kind = AssetKind::Bytes;
  std::vector<uint8_t> payload;
};

struct BundleContents {
  std::string name;
  std::vector<BundleEntry> entries;
};

// The file bytes. Throws Engine::Exception (System.ArgumentException) for an empty or NUL-holding name, a
// repeated entry name or an unknown kind.
std::vector<uint8_t> EncodeBundle(const BundleContents& contents);

// A read bundle; names and payloads point into the bytes it was read from.
struct BundleEntryView {
  std::string_view name;
  AssetKind kind = AssetKind::Bytes;
  size_t offset = 0;  // of the payload in the file
  size_t size = 0;
};

struct BundleView {
  std::string_view name;
  std::vector<BundleEntryView> entries;  // in file order
};

// Reads in steps, so an asynchronous creation can spread the checksum over frames.
class BundleDecoder {
 public:
  enum class State { Working, Done, Failed };

  // The bytes must outlive the decoder and the view.
  explicit BundleDecoder(std::span<const uint8_t> bytes);

  // Checks up to `budget` more bytes (at least one step is always made); reads the directory once all are
  // checked. Does nothing once done or failed.
  State Step(size_t budget);
  // Step with no budget limit.
  State Run() { return Step(SIZE_MAX); }

  State GetState() const { return state_; }
  // Why it failed; empty otherwise.
  const std::string& Error() const { return error_; }
  // Valid once done.
  const BundleView& View() const { return view_; }
  // Share of the bytes checked so far, 0 to 1.
  double Progress() const;

 private:
  State Fail(std::string error);
  bool Reject(std::string error);  // Fail, then false
  bool CheckHeader();
  bool ReadDirectory();

  std::span<const uint8_t> bytes_;
  State state_ = State::Working;
  bool headerChecked_ = false;
  size_t checked_ = 0;
  uint32_t a_ = 1, b_ = 0;  // Adler-32 registers
  uint32_t expected_ = 0;
  std::string error_;
  BundleView view_;
};

// One-shot read: the error text, empty when `out` holds the bundle.
std::string DecodeBundle(std::span<const uint8_t> bytes, BundleView& out);

}  // namespace Engine
