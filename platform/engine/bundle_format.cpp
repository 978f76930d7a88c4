/*
 * Encodes and decodes bundles: a fixed header, the bundle name, a directory of records each
 * followed by its entry name, then the payloads, with integers in little-endian order. The encoder
 * builds the whole file in one buffer and fills in the checksum last. The decoder checks the
 * header, sums the bytes in steps of limited size, and reads the directory only once the checksum
 * matches; after Done or Failed, further steps change nothing. Decoded names are views into the
 * caller's bytes, which must outlive them.
 */
#include "engine/bundle_format.h"

#include <algorithm>
#include <cstring>
#include <set>

#include "engine/exception.h"

namespace Engine {
namespace {

constexpr uint8_t kMagic[8] = {'B', 'N', 'D', 'L', 0x0D, 0x0A, 0x1A, 0x0A};
constexpr size_t kChecksumAt = 24;
constexpr uint32_t kAdlerModulus = 65521;
constexpr size_t kAdlerRun = 5552;  // the longest run before the registers could overflow 32 bits

// The readers join single bytes, so neither alignment nor the host's byte order matters: bytes 01
// 02 give 0x0201, or 513. They check no bounds; callers make sure that the bytes exist.
uint16_t Read16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t Read32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}
uint64_t Read64(const uint8_t* p) {
  return static_cast<uint64_t>(Read32(p)) | static_cast<uint64_t>(Read32(p + 4)) << 32;
}

// The Put functions append to the growing file, while the Store functions overwrite bytes that
// must already be there.
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void Put64(std::vector<uint8_t>& out, uint64_t v) {
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void Store16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
void Store32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
void Store64(uint8_t* p, uint64_t v) {
  for (int i = 0; i < 8; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// The sums live with the caller, so one checksum can be spread over many calls. Both are reduced
// after each run, so the next run starts from values below the modulus.
void AdlerUpdate(uint32_t& a, uint32_t& b, const uint8_t* data, size_t size) {
  while (size > 0) {
    size_t run = std::min(size, kAdlerRun);
    size -= run;
    while (run-- > 0) {
      a += *data++;
      b += a;
    }
    a %= kAdlerModulus;
    b %= kAdlerModulus;
  }
}

// Adler-32 over bytes [from, to) of the file, with the checksum field read as zeros.
void AdlerRange(uint32_t& a, uint32_t& b, const uint8_t* file, size_t from, size_t to) {
  static constexpr uint8_t kZeros[4] = {};
  while (from < to) {
    // A range may start or end inside the field. Bytes 0 to 26 take 24 from the file and two
    // zeros, and a next call from 26 takes the other two, so the split never changes the sum. The
    // zeros cannot be skipped, as each still adds a to b.
    if (from >= kChecksumAt && from < kChecksumAt + 4) {
      const size_t n = std::min(to, kChecksumAt + 4) - from;
      AdlerUpdate(a, b, kZeros, n);
      from += n;
      continue;
    }
    const size_t end = from < kChecksumAt ? std::min(to, kChecksumAt) : to;
    AdlerUpdate(a, b, file + from, end - from);
    from = end;
  }
}

// An empty result means that the name is acceptable; otherwise it is a phrase for the caller to
// build its message around.
std::string CheckName(std::string_view name, const char* what) {
  if (name.empty()) return std::string(what) + " is empty";
  if (name.find('\0') != std::string_view::npos) return std::string(what) + " holds a NUL character";
  return {};
}

}  // namespace

// Guards the cast from a stored byte to AssetKind. A new kind must be admitted here too, or both
// the encoder and the decoder refuse it.
bool IsKnownAssetKind(uint8_t kind) { return kind >= 1 && kind <= 5; }

std::string_view AssetKindName(AssetKind kind) {
  switch (kind) {
    case AssetKind::Text: return "text";
    case AssetKind::Bytes: return "bytes";
    case AssetKind::Scene: return "scene";
    case AssetKind::Template: return "template";
    case AssetKind::Shader: return "shader";
  }
  return "unknown";
}

// --- Writing -----------------------------------------------------------------------------------------------

std::vector<uint8_t> EncodeBundle(const BundleContents& contents) {
  if (std::string fault = CheckName(contents.name, "the bundle name"); !fault.empty())
    throw Exception::Argument("The bundle cannot be written: " + fault + ".");
  std::set<std::string_view> seen;
  // Grows to the size of everything before the payloads. A bundle "ui" with one entry "a.txt" adds
  // 2 + 24 + 5 = 31 bytes to the header size, and the first payload starts there.
  size_t directoryEnd = kBundleHeaderSize + contents.name.size();
  for (const BundleEntry& e : contents.entries) {
    if (std::string fault = CheckName(e.name, "an entry name"); !fault.empty())
      throw Exception::Argument("Bundle '" + contents.name + "' cannot be written: " + fault + ".");
    // The set holds views into contents, which stays unchanged for the whole call.
    if (!seen.insert(e.name).second)
      throw Exception::Argument("Bundle '" + contents.name + "' cannot be written: the entry '" + e.name +
                                "' is listed twice.");
    if (!IsKnownAssetKind(static_cast<uint8_t>(e.kind)))
      throw Exception::Argument("Bundle '" + contents.name + "' cannot be written: the entry '" + e.name +
                                "' has an unknown kind.");
    directoryEnd += kBundleRecordSize + e.name.size();
  }
  if (contents.name.size() > UINT32_MAX || contents.entries.size() > UINT32_MAX)
    throw Exception::Argument("Bundle '" + contents.name + "' cannot be written: it is too large.");

  std::vector<uint8_t> out;
  size_t total = directoryEnd;
  for (const BundleEntry& e : contents.entries) total += e.payload.size();
  out.reserve(total);
  // Resizing fills the header with zeros. The header pointer serves only until the name is
  // appended; the checksum step asks for out.data() again.
  out.resize(kBundleHeaderSize);
  uint8_t* header = out.data();
  std::memcpy(header, kMagic, sizeof kMagic);
  Store16(header + 8, kBundleFormatVersion);
  Store16(header + 10, 0);
  Store32(header + 12, static_cast<uint32_t>(contents.entries.size()));
  Store64(header + 16, total);
  Store32(header + kChecksumAt, 0);  // filled in below
  Store32(header + 28, static_cast<uint32_t>(contents.name.size()));
  out.insert(out.end(), contents.name.begin(), contents.name.end());
  // Offsets count from the start of the file. This loop and the payload loop below must visit the
  // entries in the same order, or the recorded offsets would point at the wrong payloads. An empty
  // payload has size 0 and shares its offset with the next entry.
  uint64_t offset = directoryEnd;
  for (const BundleEntry& e : contents.entries) {
    out.push_back(static_cast<uint8_t>(e.kind));
    out.insert(out.end(), 3, 0);
    Put32(out, static_cast<uint32_t>(e.name.size()));
    Put64(out, offset);
    Put64(out, e.payload.size());
    out.insert(out.end(), e.name.begin(), e.name.end());
    offset += e.payload.size();
  }
  for (const BundleEntry& e : contents.entries) out.insert(out.end(), e.payload.begin(), e.payload.end());

  // Adler-32 starts from a = 1 and b = 0. This comes last because the sum covers the finished
  // header, directory and payloads; both halves are below 65521, so each fits its 16 bits.
  uint32_t a = 1, b = 0;
  AdlerRange(a, b, out.data(), 0, out.size());
  Store32(out.data() + kChecksumAt, b << 16 | a);
  return out;
}

// --- Reading -----------------------------------------------------------------------------------------------

BundleDecoder::BundleDecoder(std::span<const uint8_t> bytes) : bytes_(bytes) {}

BundleDecoder::State BundleDecoder::Fail(std::string error) {
  error_ = "the bundle data is damaged: " + std::move(error);
  // Drops whatever part of the directory had been read, so a failed decoder exposes no partial
  // view.
  view_ = {};
  state_ = State::Failed;
  return state_;
}

// Lets the checks that return bool record the failure and leave in one statement.
bool BundleDecoder::Reject(std::string error) {
  Fail(std::move(error));
  return false;
}

// With 500 of 2000 bytes summed this gives 0.25. A failed decoder stays at the fraction it
// reached, and empty data gives 0 instead of dividing by zero.
double BundleDecoder::Progress() const {
  if (state_ == State::Done) return 1;
  return bytes_.empty() ? 0 : static_cast<double>(checked_) / static_cast<double>(bytes_.size());
}

bool BundleDecoder::CheckHeader() {
  // Handled apart from Reject so that the message does not call absent data damaged.
  if (bytes_.empty()) {
    error_ = "there is no data";
    state_ = State::Failed;
    return false;
  }
  // The size test comes first, so memcmp never reads past short data. Twelve bytes that begin
  // correctly are reported as ending inside the header, other short data as not being a bundle.
  if (bytes_.size() < kBundleHeaderSize || std::memcmp(bytes_.data(), kMagic, sizeof kMagic) != 0) {
    const bool magic = bytes_.size() >= sizeof kMagic && std::memcmp(bytes_.data(), kMagic, sizeof kMagic) == 0;
    return Reject(magic ? "it ends inside the header" : "it does not start like a bundle");
  }
  const uint8_t* p = bytes_.data();
  if (const uint16_t version = Read16(p + 8); version != kBundleFormatVersion) {
    return Reject("format version " + std::to_string(version) + " is not supported");
  }
  if (Read16(p + 10) != 0) {
    return Reject("it has unknown flags");
  }
  const uint64_t total = Read64(p + 16);
  // The length must match exactly, so trailing bytes are refused as well as missing ones. Testing
  // it before the checksum gives a cut-off file a clearer message without summing it.
  if (total != bytes_.size()) {
    return Reject("its header gives " + std::to_string(total) + " bytes, but " + std::to_string(bytes_.size()) +
                  (total > bytes_.size() ? " are there (cut off)" : " were given"));
  }
  expected_ = Read32(p + kChecksumAt);
  headerChecked_ = true;
  return true;
}

BundleDecoder::State BundleDecoder::Step(size_t budget) {
  if (state_ != State::Working) return state_;
  if (!headerChecked_ && !CheckHeader()) return state_;
  // A budget of zero would otherwise leave a working decoder where it is, and a loop waiting for
  // it would never end.
  budget = std::max<size_t>(budget, 1);
  // Comparing what is left with the budget avoids an overflow in checked_ + budget when the budget
  // is huge. With 10 bytes and a budget of 4, the steps end at 4, 8 and 10.
  const size_t end = bytes_.size() - checked_ > budget ? checked_ + budget : bytes_.size();
  AdlerRange(a_, b_, bytes_.data(), checked_, end);
  checked_ = end;
  if (checked_ < bytes_.size()) return state_;
  // A match shows that the bytes agree with the stored sum, not that the sizes in them make sense,
  // so ReadDirectory still checks each one.
  if ((b_ << 16 | a_) != expected_) return Fail("its checksum does not match");
  if (!ReadDirectory()) return state_;
  state_ = State::Done;
  return state_;
}

bool BundleDecoder::ReadDirectory() {
  const uint8_t* p = bytes_.data();
  const size_t size = bytes_.size();
  const uint32_t count = Read32(p + 12);
  const uint32_t nameSize = Read32(p + 28);
  size_t at = kBundleHeaderSize;
  // Sizes are compared with the room left, size - at, which cannot wrap because at never passes
  // size; adding first could overflow where size_t has 32 bits.
  if (nameSize > size - at) return Reject("the bundle name runs past the end");
  view_.name = std::string_view(reinterpret_cast<const char*>(p + at), nameSize);
  at += nameSize;
  if (std::string fault = CheckName(view_.name, "the bundle name"); !fault.empty()) return Reject(fault);
  // Bounds the count before reserve, so a huge stored value cannot ask for memory that the data
  // could never fill.
  if (count > (size - at) / kBundleRecordSize) return Reject("the entry count does not fit the data");

  view_.entries.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    // Still needed after the count check, because the entry names also use up the room that check
    // measured.
    if (size - at < kBundleRecordSize) return Reject("the directory runs past the end");
    const uint8_t* r = p + at;
    BundleEntryView e;
    if (!IsKnownAssetKind(r[0])) return Reject("entry " + std::to_string(i) + " has an unknown kind");
    if (r[1] != 0 || r[2] != 0 || r[3] != 0) return Reject("entry " + std::to_string(i) + " has unknown flags");
    e.kind = static_cast<AssetKind>(r[0]);
    const uint32_t entryNameSize = Read32(r + 4);
    const uint64_t offset = Read64(r + 8);
    const uint64_t payloadSize = Read64(r + 16);
    at += kBundleRecordSize;
    if (entryNameSize > size - at) return Reject("the name of entry " + std::to_string(i) + " runs past the end");
    e.name = std::string_view(reinterpret_cast<const char*>(p + at), entryNameSize);
    at += entryNameSize;
    if (std::string fault = CheckName(e.name, "an entry name"); !fault.empty()) return Reject(fault);
    // The first test keeps size - offset from wrapping. In 100 bytes, offset 90 allows a payload
    // of 10 but not 11, and offset 100 allows only an empty one.
    if (offset > size || payloadSize > size - offset)
      return Reject("the payload of '" + std::string(e.name) + "' lies outside the data");
    e.offset = static_cast<size_t>(offset);
    e.size = static_cast<size_t>(payloadSize);
    view_.entries.push_back(e);
  }
  // Where the directory ends is known only after the last record, so the overlap test needs this
  // second pass.
  const size_t directoryEnd = at;
  std::vector<std::string_view> names;
  names.reserve(view_.entries.size());
  for (const BundleEntryView& e : view_.entries) {
    if (e.offset < directoryEnd) return Reject("the payload of '" + std::string(e.name) + "' overlaps the directory");
    names.push_back(e.name);
  }
  // Sorting puts equal names side by side for adjacent_find; it works on a separate list, so the
  // view keeps the file order.
  std::sort(names.begin(), names.end());
  if (auto dup = std::adjacent_find(names.begin(), names.end()); dup != names.end())
    return Reject("the entry '" + std::string(*dup) + "' is listed twice");
  return true;
}

// An empty string means success. On failure out is cleared, so the caller cannot go on with an
// earlier result.
std::string DecodeBundle(std::span<const uint8_t> bytes, BundleView& out) {
  BundleDecoder decoder(bytes);
  if (decoder.Run() != BundleDecoder::State::Done) {
    out = {};
    return decoder.Error();
  }
  out = decoder.View();
  return {};
}

}  // namespace Engine
