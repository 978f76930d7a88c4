/*
 * Checks the bytes of a .NET assembly before the runtime loads them and describes the first
 * problem found, or returns an empty string. ImageCheck goes from the outside in: PE headers and
 * sections, metadata streams, heaps, table layout, table cells, signatures and method bodies. Each
 * stage stores what the next ones read, and later stages dereference optional reads without a test
 * because an earlier stage proved them in range, so the order is part of the design. Signature
 * blobs are parsed by a separate recursive reader, SignatureCheck.
 */
#include "runtime/image_check.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace Runtime {

namespace {

// Little-endian reads that fail (none) past the end instead of reading beyond it.
class Reader {
 public:
  explicit Reader(std::span<const std::byte> bytes) : bytes_(bytes) {}
  size_t Size() const { return bytes_.size(); }
  std::optional<uint32_t> U8(uint64_t at) const {
    if (at >= bytes_.size()) return std::nullopt;
    return std::to_integer<uint32_t>(bytes_[at]);
  }
  std::optional<uint32_t> U16(uint64_t at) const {
    // Offsets are 64-bit while the values they are built from come from 32-bit fields, so the sum
    // does not wrap.
    if (at + 2 > bytes_.size()) return std::nullopt;
    // The low byte comes first: the bytes 4D 5A read as 0x5A4D. Assembling single bytes also makes
    // unaligned offsets fine.
    return std::to_integer<uint32_t>(bytes_[at]) | std::to_integer<uint32_t>(bytes_[at + 1]) << 8;
  }
  std::optional<uint32_t> U32(uint64_t at) const {
    if (at + 4 > bytes_.size()) return std::nullopt;
    // The range test above covers both halves, so neither optional can be empty.
    return *U16(at) | *U16(at + 2) << 16;
  }
  std::optional<uint64_t> U64(uint64_t at) const {
    if (at + 8 > bytes_.size()) return std::nullopt;
    return uint64_t{*U32(at)} | uint64_t{*U32(at + 4)} << 32;
  }
  // Performs no range check: the caller must have proved that offset and size fit. Offsets into
  // the result count from its own start.
  Reader Sub(uint64_t offset, uint64_t size) const { return Reader(bytes_.subspan(offset, size)); }

 private:
  // A view, not a copy; the image must outlive each Reader made from it.
  std::span<const std::byte> bytes_;
};

// The order of these members differs from their order in the file, so Headers fills them from
// offsets 12, 8, 16 and 20 of a section row.
struct Section {
  uint32_t va, virtualSize, rawSize, rawOffset;
};

// --- The tables' schema -------------------------------------------------------------------------------------

// clang-format off
enum Table : uint8_t {
  kModule = 0x00, kTypeRef = 0x01, kTypeDef = 0x02, kFieldPtr = 0x03, kField = 0x04, kMethodPtr = 0x05,
  kMethodDef = 0x06, kParamPtr = 0x07, kParam = 0x08, kInterfaceImpl = 0x09, kMemberRef = 0x0A, kConstant = 0x0B,
  kCustomAttribute = 0x0C, kFieldMarshal = 0x0D, kDeclSecurity = 0x0E, kClassLayout = 0x0F, kFieldLayout = 0x10,
  kStandAloneSig = 0x11, kEventMap = 0x12, kEventPtr = 0x13, kEvent = 0x14, kPropertyMap = 0x15,
  kPropertyPtr = 0x16, kProperty = 0x17, kMethodSemantics = 0x18, kMethodImpl = 0x19, kModuleRef = 0x1A,
  kTypeSpec = 0x1B, kImplMap = 0x1C, kFieldRva = 0x1D, kEncLog = 0x1E, kEncMap = 0x1F, kAssembly = 0x20,
  kAssemblyProcessor = 0x21, kAssemblyOs = 0x22, kAssemblyRef = 0x23, kAssemblyRefProcessor = 0x24,
  kAssemblyRefOs = 0x25, kFile = 0x26, kExportedType = 0x27, kManifestResource = 0x28, kNestedClass = 0x29,
  kGenericParam = 0x2A, kMethodSpec = 0x2B, kGenericParamConstraint = 0x2C,
  // Sizes the per-table arrays and bounds the bit mask of present tables; a table number used as
  // an index must be below it.
  kTableCount = 0x2D,
  kNone = 0xFF,  // an unused tag of a coded index
};
// clang-format on

enum class Coded : uint8_t {
  TypeDefOrRef,
  HasConstant,
  HasCustomAttribute,
  HasFieldMarshal,
  HasDeclSecurity,
  MemberRefParent,
  HasSemantics,
  MethodDefOrRef,
  MemberForwarded,
  Implementation,
  CustomAttributeType,
  ResolutionScope,
  TypeOrMethodDef,
};

struct CodedKind {
  // The position in this list is the tag value, so entries must not be reordered, and unused tags
  // need a kNone placeholder.
  uint8_t tagBits;
  std::vector<uint8_t> tables;
};

// Indexed by the numeric value of Coded: the rows below must keep the order of that enum.
const CodedKind& KindOf(Coded coded) {
  static const std::array<CodedKind, 13> kinds = {{
      {2, {kTypeDef, kTypeRef, kTypeSpec}},
      {2, {kField, kParam, kProperty}},
      {5, {kMethodDef,        kField,        kTypeRef,
           kTypeDef,          kParam,        kInterfaceImpl,
           kMemberRef,        kModule,       kDeclSecurity,
           kProperty,         kEvent,        kStandAloneSig,
           kModuleRef,        kTypeSpec,     kAssembly,
           kAssemblyRef,      kFile,         kExportedType,
           kManifestResource, kGenericParam, kGenericParamConstraint,
           kMethodSpec}},
      {1, {kField, kParam}},
      {2, {kTypeDef, kMethodDef, kAssembly}},
      {3, {kTypeDef, kTypeRef, kModuleRef, kMethodDef, kTypeSpec}},
      {1, {kEvent, kProperty}},
      {1, {kMethodDef, kMemberRef}},
      {1, {kField, kMethodDef}},
      {2, {kFile, kAssemblyRef, kExportedType}},
      {3, {kNone, kNone, kMethodDef, kMemberRef, kNone}},
      {2, {kModule, kModuleRef, kAssemblyRef, kTypeRef}},
      {1, {kTypeDef, kMethodDef}},
  }};
  return kinds[static_cast<size_t>(coded)];
}

// One column: a constant of 1, 2 or 4 bytes, a heap index, a table index (a list start or one row) or a
// coded index.
struct Column {
  enum Kind : uint8_t { Const, String, Guid, Blob, Index, List, CodedIndex } kind;
  // Its meaning depends on `kind`; the three heap kinds leave it 0 because their width is the same
  // throughout the image.
  uint8_t arg = 0;  // bytes of a constant, the table of an index or list, the Coded kind

  static Column C(uint8_t bytes) { return {Const, bytes}; }
  static Column T(Table table) { return {Index, table}; }
  static Column L(Table table) { return {List, table}; }
  static Column X(Coded coded) { return {CodedIndex, static_cast<uint8_t>(coded)}; }
};

// Lists a table's columns in file order. The position in the schema is the table number, and both
// row sizes and cell offsets are summed from these lists, so one wrong column shifts the tables
// after it as well.
const std::vector<Column>& ColumnsOf(uint8_t table) {
  using C = Column;
  const C S{C::String}, G{C::Guid}, B{C::Blob}, u2 = C::C(2), u4 = C::C(4);
  static const std::array<std::vector<Column>, kTableCount> schema = {{
      /* Module */ {u2, S, G, G, G},
      /* TypeRef */ {C::X(Coded::ResolutionScope), S, S},
      /* TypeDef */ {u4, S, S, C::X(Coded::TypeDefOrRef), C::L(kField), C::L(kMethodDef)},
      /* FieldPtr */ {C::T(kField)},
      /* Field */ {u2, S, B},
      /* MethodPtr */ {C::T(kMethodDef)},
      /* MethodDef */ {u4, u2, u2, S, B, C::L(kParam)},
      /* ParamPtr */ {C::T(kParam)},
      /* Param */ {u2, u2, S},
      /* InterfaceImpl */ {C::T(kTypeDef), C::X(Coded::TypeDefOrRef)},
      /* MemberRef */ {C::X(Coded::MemberRefParent), S, B},
      /* Constant */ {u2, C::X(Coded::HasConstant), B},
      /* CustomAttribute */ {C::X(Coded::HasCustomAttribute), C::X(Coded::CustomAttributeType), B},
      /* FieldMarshal */ {C::X(Coded::HasFieldMarshal), B},
      /* DeclSecurity */ {u2, C::X(Coded::HasDeclSecurity), B},
      /* ClassLayout */ {u2, u4, C::T(kTypeDef)},
      /* FieldLayout */ {u4, C::T(kField)},
      /* StandAloneSig */ {B},
      /* EventMap */ {C::T(kTypeDef), C::L(kEvent)},
      /* EventPtr */ {C::T(kEvent)},
      /* Event */ {u2, S, C::X(Coded::TypeDefOrRef)},
      /* PropertyMap */ {C::T(kTypeDef), C::L(kProperty)},
      /* PropertyPtr */ {C::T(kProperty)},
      /* Property */ {u2, S, B},
      /* MethodSemantics */ {u2, C::T(kMethodDef), C::X(Coded::HasSemantics)},
      /* MethodImpl */ {C::T(kTypeDef), C::X(Coded::MethodDefOrRef), C::X(Coded::MethodDefOrRef)},
      /* ModuleRef */ {S},
      /* TypeSpec */ {B},
      /* ImplMap */ {u2, C::X(Coded::MemberForwarded), S, C::T(kModuleRef)},
      /* FieldRVA */ {u4, C::T(kField)},
      /* EncLog */ {u4, u4},
      /* EncMap */ {u4},
      /* Assembly */ {u4, u2, u2, u2, u2, u4, B, S, S},
      /* AssemblyProcessor */ {u4},
      /* AssemblyOS */ {u4, u4, u4},
      /* AssemblyRef */ {u2, u2, u2, u2, u4, B, S, S, B},
      /* AssemblyRefProcessor */ {u4, C::T(kAssemblyRef)},
      /* AssemblyRefOS */ {u4, u4, u4, C::T(kAssemblyRef)},
      /* File */ {u4, S, B},
      /* ExportedType */ {u4, u4, S, S, C::X(Coded::Implementation)},
      /* ManifestResource */ {u4, u4, S, C::X(Coded::Implementation)},
      /* NestedClass */ {C::T(kTypeDef), C::T(kTypeDef)},
      /* GenericParam */ {u2, u2, C::X(Coded::TypeOrMethodDef), S},
      /* MethodSpec */ {C::X(Coded::MethodDefOrRef), B},
      /* GenericParamConstraint */ {C::T(kGenericParam), C::X(Coded::TypeDefOrRef)},
  }};
  return schema[table];
}

// --- Signatures -----------------------------------------------------------------------------------------------

// Reads one signature blob of the blob heap (ECMA-335 II.23.2) and checks that it is well formed: known
// element types, type tokens inside their tables, counts that fit the blob.
class SignatureCheck {
 public:
  // The number of generic arguments a type token takes, when the metadata says (none otherwise).
  using Arity = std::function<std::optional<uint32_t>(uint32_t tag, uint32_t row)>;

  // Keeps references to the heap, the row counts and the arity function, so these must outlive the
  // check. `start` and `end` bound this one blob within the heap.
  SignatureCheck(const Reader& blob, uint64_t start, uint64_t end, const std::array<uint32_t, kTableCount>& rows,
                 const Arity& arity)
      : blob_(blob), at_(start), end_(end), rows_(rows), arity_(arity) {}

  // The bytes 06 08 pass: the field mark, no modifiers, a 32-bit integer, and nothing left over.
  // Trailing bytes make a signature malformed.
  bool Field() { return Byte() == 0x06u && Mods() && Type(false) && AtEnd(); }
  bool Method() { return MethodBody() && AtEnd(); }
  bool Property() {
    const std::optional<uint32_t> head = Byte();
    // Bit 0x20 marks an instance property and is masked out, so 0x08 and 0x28 are both accepted.
    if (!head || (*head & ~0x20u) != 0x08) return false;
    const std::optional<uint32_t> count = Number();
    if (!count || !Mods() || !Type(false)) return false;
    for (uint32_t i = 0; i < *count; ++i)
      if (!Param()) return false;
    return AtEnd();
  }
  // A StandAloneSig: local variables, or the method signature of an indirect call.
  bool StandAlone() {
    // Peeks without consuming, because Method has to read the same byte as its calling convention.
    const std::optional<uint32_t> head = Peek();
    if (!head) return false;
    if (*head != 0x07) return Method();
    ++at_;
    const std::optional<uint32_t> count = Number();
    if (!count) return false;
    for (uint32_t i = 0; i < *count; ++i) {
      // Param handles modifiers but not the pinned mark, so both are consumed here, in any order
      // and number, until something else comes.
      for (;;) {  // custom modifiers and the pinned mark
        const std::optional<uint32_t> next = Peek();
        if (!next) return false;
        if (*next == 0x45) {
          ++at_;
          continue;
        }
        if (*next == 0x1F || *next == 0x20) {
          if (!Mod()) return false;
          continue;
        }
        break;
      }
      if (!Param()) return false;
    }
    return AtEnd();
  }
  // A MemberRef: a field or a method.
  bool Member() {
    const std::optional<uint32_t> head = Peek();
    return head && (*head == 0x06 ? Field() : Method());
  }
  bool TypeSpec() { return Type(false) && AtEnd(); }
  bool MethodSpec() {
    if (Byte() != 0x0Au) return false;
    const std::optional<uint32_t> count = Number();
    // A method instance without type arguments makes no sense, so a count of zero is refused.
    if (!count || *count == 0) return false;
    for (uint32_t i = 0; i < *count; ++i)
      if (!Type(false)) return false;
    return AtEnd();
  }

 private:
  // Types nest, and each level costs several stack frames. Without a limit, a long run of array or
  // pointer marks could exhaust the stack.
  static constexpr int kMaxDepth = 64;

  // Bounded by the end of this blob, not of the heap, so a short signature cannot borrow bytes
  // from the next one.
  std::optional<uint32_t> Peek() const { return at_ < end_ ? blob_.U8(at_) : std::nullopt; }
  std::optional<uint32_t> Byte() {
    std::optional<uint32_t> b = Peek();
    if (b) ++at_;
    return b;
  }
  bool AtEnd() const { return at_ == end_; }
  // A compressed unsigned integer.
  std::optional<uint32_t> Number() {
    // The top bits of the first byte give the length: 7F is 127 in one byte, 80 80 is 128 in two,
    // C0 00 40 00 is 16384 in four. A first byte of E0 or above is no valid number.
    const std::optional<uint32_t> first = Byte();
    if (!first) return std::nullopt;
    if ((*first & 0x80) == 0) return *first;
    if ((*first & 0xC0) == 0x80) {
      const std::optional<uint32_t> b = Byte();
      if (!b) return std::nullopt;
      return (*first & 0x3F) << 8 | *b;
    }
    if ((*first & 0xE0) == 0xC0) {
      // The three declarations are evaluated from left to right, which keeps the bytes in order.
      const std::optional<uint32_t> b1 = Byte(), b2 = Byte(), b3 = Byte();
      if (!b1 || !b2 || !b3) return std::nullopt;
      return (*first & 0x1F) << 24 | *b1 << 16 | *b2 << 8 | *b3;
    }
    return std::nullopt;
  }
  bool TypeToken(uint32_t* tagOut = nullptr, uint32_t* rowOut = nullptr) {
    const std::optional<uint32_t> token = Number();
    if (!token) return false;
    static constexpr uint8_t kTables[] = {kTypeDef, kTypeRef, kTypeSpec};
    // The low two bits choose the table and the rest is a row counted from 1: the token 0x49 is
    // 73, so tag 1 (TypeRef) and row 18.
    const uint32_t tag = *token & 3, row = *token >> 2;
    if (tagOut) *tagOut = tag;
    if (rowOut) *rowOut = row;
    // The tag test must come first, since tag 3 has no place in the array. The outputs are written
    // even when the token is refused.
    return tag < 3 && row >= 1 && row <= rows_[kTables[tag]];
  }
  bool Mod() {
    // The caller has already peeked at the modifier mark, so it is skipped without a look.
    ++at_;  // CMOD_REQD or CMOD_OPT
    return TypeToken();
  }
  bool Mods() {
    for (std::optional<uint32_t> next; (next = Peek()) && (*next == 0x1F || *next == 0x20);)
      if (!Mod()) return false;
    // Modifiers have to stand before something, so a blob that ends right after them fails here,
    // as does one with nothing left to begin with.
    return Peek().has_value();
  }
  // Reads a whole method signature but does not demand the end of the blob, because a function
  // pointer type embeds one in the middle of another signature. Method adds that test.
  bool MethodBody() {
    const std::optional<uint32_t> head = Byte();
    // The low four bits are the calling convention, accepted from 0 to 5. Bit 0x10 announces a
    // generic parameter count, read next.
    if (!head || (*head & 0x0F) > 5 || (*head & 0x80)) return false;
    if (*head & 0x10) {
      const std::optional<uint32_t> generic = Number();
      if (!generic || *generic == 0) return false;
    }
    const std::optional<uint32_t> count = Number();
    if (!count || !Mods()) return false;
    // The return type: void or a type, possibly by reference.
    if (Peek() == 0x01u) {
      // Void is consumed here because the ordinary type reader refuses it outside pointers.
      ++at_;
    } else if (!Param()) {
      return false;
    }
    // The count itself needs no upper limit: each parameter uses at least one byte, so an
    // excessive count fails when the blob runs out.
    for (uint32_t i = 0; i < *count; ++i) {
      if (Peek() == 0x41u) ++at_;  // the vararg sentinel
      if (!Mods() || !Param()) return false;
    }
    return true;
  }
  // A parameter or local: by reference or not, or a typed reference.
  bool Param() {
    if (!Mods()) return false;
    if (Peek() == 0x16u) {
      ++at_;
      return true;
    }
    // The by-reference mark is optional and precedes the type.
    if (Peek() == 0x10u) ++at_;
    return Type(false);
  }
  bool Type(bool voidAllowed) {
    // Leaving early without lowering the depth does no harm: a false result passes straight up and
    // ends the whole check.
    if (++depth_ > kMaxDepth) return false;
    const bool ok = TypeInner(voidAllowed);
    --depth_;
    return ok;
  }
  bool TypeInner(bool voidAllowed) {
    const std::optional<uint32_t> element = Byte();
    if (!element) return false;
    switch (*element) {
      // Void counts as a type only directly below a pointer, where the caller passes true.
      case 0x01: return voidAllowed;
      case 0x02:
      case 0x03:
      case 0x04:
      case 0x05:
      case 0x06:
      case 0x07:
      case 0x08:
      case 0x09:
      case 0x0A:
      case 0x0B:
      case 0x0C:
      case 0x0D:
      case 0x0E:
      case 0x16:
      case 0x18:
      case 0x19:
      case 0x1C: return true;
      // The bytes 0F 01 are a pointer to void.
      case 0x0F: return Mods() && Type(true);  // a pointer, to void too
      case 0x10: return Type(false);           // by reference
      case 0x11:
      case 0x12: return TypeToken();
      case 0x13:
      // The number is read but not compared with how many generic parameters are in scope.
      case 0x1E: return Number().has_value();  // a generic parameter
      case 0x14: {                             // an array with its shape
        if (!Type(false)) return false;
        const std::optional<uint32_t> rank = Number();
        if (!rank || *rank == 0 || *rank > 32) return false;
        // Two lists follow the rank, sizes and then lower bounds, and each may be shorter than the
        // rank. A two-dimensional int array without either is 14 08 02 00 00: element type, rank
        // 2, two empty lists.
        for (int list = 0; list < 2; ++list) {
          const std::optional<uint32_t> count = Number();
          if (!count || *count > *rank) return false;
          // Lower bounds are signed, but they use the same length encoding, which is what matters
          // for stepping over them.
          for (uint32_t i = 0; i < *count; ++i)
            if (!Number()) return false;
        }
        return true;
      }
      case 0x15: {  // a generic instance
        const std::optional<uint32_t> kind = Byte();
        uint32_t tag = 0, row = 0;
        // TypeToken must succeed before the arity function runs, since that function indexes by
        // the row without testing it.
        if (!kind || (*kind != 0x11 && *kind != 0x12) || !TypeToken(&tag, &row)) return false;
        const std::optional<uint32_t> count = Number();
        if (!count || *count == 0) return false;
        // The runtime stops the process on an instance whose argument count is not the type's.
        if (const std::optional<uint32_t> expected = arity_(tag, row); expected && *expected != *count) return false;
        // Arguments can be generic instances themselves; the depth limit in Type covers this
        // recursion.
        for (uint32_t i = 0; i < *count; ++i)
          if (!Type(false)) return false;
        return true;
      }
      case 0x1B: return MethodBody();  // a function pointer
      case 0x1D: return Mods() && Type(false);
      default: return false;
    }
  }

  const Reader& blob_;
  uint64_t at_, end_;
  const std::array<uint32_t, kTableCount>& rows_;
  const Arity& arity_;
  int depth_ = 0;
};

// --- The check ----------------------------------------------------------------------------------------------

using Problem = std::optional<std::string>;

// Holds the state that the stages hand on: the sections, one Reader per metadata stream, heap
// index widths, and the row count, row size and start of each table. An object serves a single
// Run, since the section list is appended to and a stream already set counts as a duplicate.
class ImageCheck {
 public:
  explicit ImageCheck(std::span<const std::byte> image) : image_(image) {}

  // The first problem stops the run, because later stages read without range tests what the
  // earlier ones have proved. An empty string means that none was found.
  std::string Run() {
    if (Problem p = Headers()) return *p;
    if (Problem p = MetadataRoot()) return *p;
    if (Problem p = Heaps()) return *p;
    if (Problem p = TablesHeader()) return *p;
    if (Problem p = Cells()) return *p;
    if (Problem p = Signatures()) return *p;
    if (Problem p = MethodBodies()) return *p;
    return {};
  }

 private:
  // The file offset of `size` bytes at the address `rva`, when they lie inside one section's data.
  std::optional<uint64_t> Map(uint64_t rva, uint64_t size) const {
    for (const Section& s : sections_) {
      if (rva < s.va) continue;
      const uint64_t into = rva - s.va;
      // Addresses past the data stored in the file have no bytes to read, so they do not map even
      // if the section is larger in memory. With a section at address 0x2000 stored at offset
      // 0x200, address 0x2050 maps to 0x250.
      if (into + size <= s.rawSize && into + size <= std::max(s.virtualSize, s.rawSize)) return s.rawOffset + into;
    }
    return std::nullopt;
  }

  Problem Headers() {
    // The size of 0x40 is just enough for the four bytes at 0x3c that are read next without a
    // test.
    if (image_.Size() < 0x40 || image_.U16(0) != 0x5A4Du) return "it is not a PE image (no MZ header)";
    const uint64_t pe = *image_.U32(0x3c);
    // An offset beyond the image yields an empty optional, which compares unequal and so ends in
    // this message too.
    if (image_.U32(pe) != 0x00004550u) return "it is not a PE image (no PE signature)";
    const std::optional<uint32_t> count = image_.U16(pe + 6), optionalSize = image_.U16(pe + 20);
    if (!count || !optionalSize) return "the image ends inside its headers";
    // Skips the 4-byte signature and the 20-byte file header.
    const uint64_t optional = pe + 24;
    const std::optional<uint32_t> magic = image_.U16(optional);
    if (!magic || (*magic != 0x10b && *magic != 0x20b)) return "its optional header is not PE32 or PE32+";
    // The directories start at 96 in PE32 and at 112 in PE32+, whose address fields are wider.
    // Their count sits in the four bytes just before.
    const uint64_t directories = optional + (*magic == 0x10b ? 96 : 112);
    const std::optional<uint32_t> directoryCount = image_.U32(directories - 4);
    // The CLI header is entry 14, so at least 15 entries of 8 bytes must exist and fit in the
    // optional header. For PE32 that takes 96 + 120 = 216 bytes.
    if (!directoryCount || *directoryCount < 15 || directories + 15 * 8 > optional + *optionalSize)
      return "its optional header has no CLI header entry";
    const uint64_t table = optional + *optionalSize;
    // Section rows are 40 bytes each. Proving that the table fits also proves the optional header
    // before it, which the later reads of the directory entry depend on.
    if (*count == 0 || *count > 96 || table + 40ull * *count > image_.Size())
      return "the image ends inside its section table";
    for (uint32_t i = 0; i < *count; ++i) {
      const uint64_t at = table + 40ull * i;
      Section s{*image_.U32(at + 12), *image_.U32(at + 8), *image_.U32(at + 16), *image_.U32(at + 20)};
      // A section without file data may carry any offset, so its offset is not tested. The sum is
      // done in 64 bits, as two 32-bit values could wrap around to a small number.
      if (s.rawSize != 0 && uint64_t{s.rawOffset} + s.rawSize > image_.Size())
        return "the image is cut short (a section ends at byte " + std::to_string(uint64_t{s.rawOffset} + s.rawSize) +
               " of " + std::to_string(image_.Size()) + ")";
      sections_.push_back(s);
    }
    const uint32_t cliRva = *image_.U32(directories + 14 * 8), cliSize = *image_.U32(directories + 14 * 8 + 4);
    // Mapping all 72 bytes at once covers the reads of the metadata and resource entries below.
    const std::optional<uint64_t> cli = Map(cliRva, 72);
    if (cliRva == 0 || cliSize < 72 || !cli) return "its CLI header lies outside its sections";
    if (image_.U32(*cli) < 72u) return "its CLI header is too short";
    const uint32_t metadataRva = *image_.U32(*cli + 8), metadataSize = *image_.U32(*cli + 12);
    const std::optional<uint64_t> metadata = Map(metadataRva, metadataSize);
    if (metadataSize < 20 || !metadata) return "its metadata lies outside its sections";
    // From here on, stream offsets are relative to the metadata root and not to the file.
    metadata_ = image_.Sub(*metadata, metadataSize);
    const uint32_t resourcesRva = *image_.U32(*cli + 24), resourcesSize = *image_.U32(*cli + 28);
    if (resourcesSize != 0 && !Map(resourcesRva, resourcesSize)) return "its resources lie outside its sections";
    return std::nullopt;
  }

  Problem MetadataRoot() {
    const Reader& m = metadata_;
    if (m.U32(0) != 0x424A5342u) return "its metadata root has no signature";
    const std::optional<uint32_t> versionLength = m.U32(12);
    if (!versionLength || *versionLength > 255 || *versionLength % 4 != 0) return "its metadata version is malformed";
    // The version text has a variable length, so what follows is computed from it: with a length
    // of 12 the flags are at 28, the stream count at 30 and the first stream header at 32.
    const uint64_t flags = 16 + uint64_t{*versionLength};
    const std::optional<uint32_t> streams = m.U16(flags + 2);
    if (!streams || *streams == 0 || *streams > 16) return "its metadata has no stream table";
    uint64_t at = flags + 4;
    for (uint32_t i = 0; i < *streams; ++i) {
      const std::optional<uint32_t> offset = m.U32(at), size = m.U32(at + 4);
      if (!offset || !size) return "its metadata ends inside the stream table";
      std::string name;
      uint64_t end = at + 8;
      for (;; ++end) {
        const std::optional<uint32_t> c = m.U8(end);
        // The terminating zero must be among the first 32 bytes of the name, so a missing one
        // cannot make the scan run on through the metadata.
        if (!c || end - at - 8 >= 32) return "a metadata stream name is malformed";
        if (*c == 0) break;
        name += static_cast<char>(*c);
      }
      if (uint64_t{*offset} + *size > m.Size()) return "the metadata stream " + name + " lies outside the metadata";
      // Both spellings of the tables stream share one Reader, so an image that has both is refused
      // as a duplicate.
      Reader* stream = name == "#~" || name == "#-" ? &tables_
                       : name == "#Strings"         ? &strings_
                       : name == "#US"              ? &userStrings_
                       : name == "#GUID"            ? &guids_
                       : name == "#Blob"            ? &blobs_
                                                    : nullptr;
      if (!stream) return "the metadata has an unknown stream " + name;
      // A non-empty Reader means the stream was seen before. This works because a stream of size
      // zero is refused on the next line.
      if (stream->Size() != 0) return "the metadata stream " + name + " is there twice";
      if (*size == 0) return "the metadata stream " + name + " is empty";
      *stream = m.Sub(*offset, *size);
      // Headers are padded to 4 bytes. For a header at 32 named "#~", the name starts at 40, its
      // zero is at 42, and the next header starts at 44.
      at = (end + 1 + 3) / 4 * 4;
    }
    // The other streams may be missing; their Readers then stay empty and the later checks treat
    // them as heaps of size zero.
    if (tables_.Size() == 0) return "the metadata has no tables stream";
    return std::nullopt;
  }

  Problem Heaps() {
    // The final zero guarantees that a name starting anywhere in the heap ends inside it.
    if (strings_.Size() != 0 && (strings_.U8(0) != 0u || strings_.U8(strings_.Size() - 1) != 0u))
      return "the string heap does not start and end with an empty string";
    if (guids_.Size() % 16 != 0) return "the GUID heap is not a whole number of GUIDs";
    if (blobs_.Size() != 0 && blobs_.U8(0) != 0u) return "the blob heap does not start with an empty blob";
    if (userStrings_.Size() != 0 && userStrings_.U8(0) != 0u)
      return "the user-string heap does not start with an empty string";
    // Every user string is a blob of an odd length (UTF-16 code units and a final flag byte).
    for (uint64_t at = 1; at < userStrings_.Size();) {
      // Each step moves on by at least the length byte, so the walk ends. Zero bytes used as
      // padding at the end read as empty blobs.
      const std::optional<uint64_t> next = BlobEnd(userStrings_, at);
      if (!next) return "a user string overruns its heap";
      at = *next;
    }
    return std::nullopt;
  }

  // The end of the blob at `at` of the heap, or none when its length header or data overrun the heap.
  static std::optional<uint64_t> BlobEnd(const Reader& heap, uint64_t at) {
    // Decodes the length header in the same three forms as Number in SignatureCheck. A first byte
    // of 03 at offset 10 means one header byte and three data bytes, so the end is 14.
    const std::optional<uint32_t> first = heap.U8(at);
    if (!first) return std::nullopt;
    uint64_t length = 0, header = 0;
    if ((*first & 0x80) == 0) {
      length = *first, header = 1;
    } else if ((*first & 0xC0) == 0x80) {
      const std::optional<uint32_t> second = heap.U8(at + 1);
      if (!second) return std::nullopt;
      length = (*first & 0x3F) << 8 | *second, header = 2;
    } else if ((*first & 0xE0) == 0xC0) {
      const std::optional<uint32_t> b1 = heap.U8(at + 1), b2 = heap.U8(at + 2), b3 = heap.U8(at + 3);
      if (!b1 || !b2 || !b3) return std::nullopt;
      length = (*first & 0x1F) << 24 | *b1 << 16 | *b2 << 8 | *b3, header = 4;
    } else {
      return std::nullopt;
    }
    // The end may equal the heap size, since it lies one past the last byte.
    if (at + header + length > heap.Size()) return std::nullopt;
    return at + header + length;
  }

  Problem TablesHeader() {
    const Reader& t = tables_;
    const std::optional<uint32_t> heapSizes = t.U8(6);
    const std::optional<uint64_t> valid = t.U64(8);
    if (!heapSizes || !valid || t.U8(4) != 2u) return "the tables stream has an unknown layout";
    // The lowest three bits set the index widths below; the other two accepted bits do not change
    // the layout computed here.
    if (*heapSizes & ~0xA7u) return "the tables stream has unknown heap-size flags";
    // Bit i stands for table i. A bit at or above kTableCount would mean a table whose row size
    // cannot be computed, and so neither the place of what follows.
    if (*valid >> kTableCount) return "the tables stream has tables of unknown kinds";
    stringBytes_ = *heapSizes & 0x01 ? 4 : 2;
    guidBytes_ = *heapSizes & 0x02 ? 4 : 2;
    blobBytes_ = *heapSizes & 0x04 ? 4 : 2;
    uint64_t at = 24;
    for (uint8_t i = 0; i < kTableCount; ++i) {
      // Row counts are stored for present tables only, packed without gaps. An absent table keeps
      // zero rows and takes no space.
      if (!(*valid >> i & 1)) continue;
      const std::optional<uint32_t> count = t.U32(at);
      if (!count) return "the tables stream ends inside its row counts";
      // Metadata tokens keep the row in their low 24 bits, so a larger table could not be
      // addressed.
      if (*count == 0 || *count > 0x00FFFFFF) return "a metadata table has an impossible row count";
      rows_[i] = *count;
      at += 4;
    }
    if (rows_[kModule] != 1) return "the metadata has no single module row";
    if (rows_[kAssembly] > 1) return "the metadata has more than one assembly row";
    // Row sizes, then the tables one after the other.
    for (uint8_t i = 0; i < kTableCount; ++i) {
      // Cell widths depend on the row counts of other tables, including later ones. That is why
      // the counts are read in a loop of their own first.
      uint32_t size = 0;
      for (const Column& c : ColumnsOf(i)) size += CellBytes(c);
      rowBytes_[i] = size;
      tableStart_[i] = at;
      at += uint64_t{size} * rows_[i];
      // Once this holds for each table, its rows can be read without further range tests, and
      // Cells, BlobOf and CellValue rely on it.
      if (at > t.Size()) return "the metadata tables run past the end of their stream";
    }
    return std::nullopt;
  }

  uint32_t CellBytes(const Column& c) const {
    switch (c.kind) {
      case Column::Const: return c.arg;
      case Column::String: return stringBytes_;
      case Column::Guid: return guidBytes_;
      case Column::Blob: return blobBytes_;
      case Column::Index:
      // An index takes 2 bytes while the target has at most 65535 rows, and 4 from 65536 on.
      case Column::List: return rows_[c.arg] < 0x10000 ? 2 : 4;
      case Column::CodedIndex: {
        const CodedKind& kind = KindOf(static_cast<Coded>(c.arg));
        uint32_t most = 0;
        for (uint8_t table : kind.tables)
          if (table != kNone) most = std::max(most, rows_[table]);
        // The tag takes bits away from the row, and the largest possible target decides. With 2
        // tag bits, 14 remain: 16383 rows still fit in 2 bytes, while 16384 need 4.
        return most < (1u << (16 - kind.tagBits)) ? 2 : 4;
      }
    }
    return 0;
  }

  // Every cell of every row points inside what exists; list starts do not go back.
  Problem Cells() {
    for (uint8_t table = 0; table < kTableCount; ++table) {
      const std::vector<Column>& columns = ColumnsOf(table);
      // Remembers the previous row's start for each list column. Beginning at 1 matches the lowest
      // valid row number.
      std::vector<uint32_t> lastList(columns.size(), 1);
      for (uint32_t row = 0; row < rows_[table]; ++row) {
        uint64_t at = tableStart_[table] + uint64_t{rowBytes_[table]} * row;
        for (size_t col = 0; col < columns.size(); ++col) {
          const Column& c = columns[col];
          const uint32_t bytes = CellBytes(c);
          const uint32_t value = bytes == 1 ? *tables_.U8(at) : bytes == 2 ? *tables_.U16(at) : *tables_.U32(at);
          at += bytes;
          if (Problem p = Cell(c, value, lastList[col])) {
            // Rows count from 0 in the loop but from 1 in metadata, and the message uses the
            // latter.
            return "row " + std::to_string(row + 1) + " of metadata table 0x" + Hex(table) + ": " + *p;
          }
        }
      }
    }
    return std::nullopt;
  }

  static std::string Hex(uint8_t value) {
    constexpr char kDigits[] = "0123456789ABCDEF";
    return {kDigits[value >> 4], kDigits[value & 15]};
  }

  Problem Cell(const Column& c, uint32_t value, uint32_t& lastList) const {
    switch (c.kind) {
      case Column::Const: return std::nullopt;
      case Column::String:
        // Index 0 is the empty name and stays valid even when the image has no string heap, hence
        // the minimum of 1.
        if (value >= std::max<size_t>(strings_.Size(), 1)) return "a name lies outside the string heap";
        return std::nullopt;
      case Column::Guid:
        // GUIDs are numbered from 1 and 0 means none, so a heap of 16 bytes allows the indexes 0
        // and 1.
        if (value > guids_.Size() / 16) return "a GUID index lies outside the GUID heap";
        return std::nullopt;
      case Column::Blob:
        if (value == 0) return std::nullopt;
        if (!BlobEnd(blobs_, value)) return "a blob lies outside the blob heap";
        return std::nullopt;
      case Column::Index:
        // Plain index columns must name a row: 0 is refused here, while a coded index may be null.
        if (value == 0 || value > rows_[c.arg]) return "it refers to a missing row of table 0x" + Hex(c.arg);
        return std::nullopt;
      case Column::List:
        // One past the last row is valid and stands for an empty list at the end: with 5 fields, a
        // type without fields may start at 6.
        if (value == 0 || value > rows_[c.arg] + 1) return "its list starts outside table 0x" + Hex(c.arg);
        // A row's list ends where the next row's begins, so a start that went back would give a
        // list of negative length. Equal starts are fine and mean an empty list.
        if (value < lastList) return "its list of table 0x" + Hex(c.arg) + " starts before the previous row's";
        lastList = value;
        return std::nullopt;
      case Column::CodedIndex: {
        const CodedKind& kind = KindOf(static_cast<Coded>(c.arg));
        // With 2 tag bits, the value 0x0D splits into tag 1 and row 3.
        const uint32_t tag = value & ((1u << kind.tagBits) - 1), row = value >> kind.tagBits;
        if (tag >= kind.tables.size() || kind.tables[tag] == kNone) return "a coded index has an unknown tag";
        // Row 0 passes as a null reference, such as the base of a type that has none. The tag test
        // above has to come first, as the tag indexes the list of tables.
        if (row > rows_[kind.tables[tag]]) return "it refers to a missing row of table 0x" + Hex(kind.tables[tag]);
        return std::nullopt;
      }
    }
    return std::nullopt;
  }

  // The blob of one cell, as [start, end) of the blob heap; none for an empty one.
  std::optional<std::pair<uint64_t, uint64_t>> BlobOf(uint8_t table, uint32_t row, size_t column) const {
    uint64_t at = tableStart_[table] + uint64_t{rowBytes_[table]} * row;
    const std::vector<Column>& columns = ColumnsOf(table);
    for (size_t c = 0; c < column; ++c) at += CellBytes(columns[c]);
    const uint32_t index = blobBytes_ == 2 ? *tables_.U16(at) : *tables_.U32(at);
    // None means index 0. A non-zero index to a blob of length zero gives an empty range instead,
    // which the signature parsers then refuse.
    if (index == 0) return std::nullopt;
    const uint64_t end = *BlobEnd(blobs_, index);  // checked with the cells
    const uint32_t first = *blobs_.U8(index);
    // Works out the length header's size again, so that the returned range starts at the data
    // itself.
    const uint64_t header = (first & 0x80) == 0 ? 1 : (first & 0xC0) == 0x80 ? 2 : 4;
    return std::pair{index + header, end};
  }

  uint32_t CellValue(uint8_t table, uint32_t row, size_t column) const {
    // `row` counts from 0 here, so callers that hold a metadata row number subtract 1. The column
    // may have any width.
    uint64_t at = tableStart_[table] + uint64_t{rowBytes_[table]} * row;
    const std::vector<Column>& columns = ColumnsOf(table);
    for (size_t c = 0; c < column; ++c) at += CellBytes(columns[c]);
    const uint32_t bytes = CellBytes(columns[column]);
    return bytes == 1 ? *tables_.U8(at) : bytes == 2 ? *tables_.U16(at) : *tables_.U32(at);
  }

  // The generic parameter count of each type definition, and, for a top-level type reference, the count its
  // name carries ("List`1"): compilers name generic types so, and nested ones may add their outer types'.
  SignatureCheck::Arity Arities() const {
    // Shared ownership keeps the counts alive inside the returned function after this method ends.
    // Slot 0 stays unused because rows count from 1.
    auto defined = std::make_shared<std::vector<uint32_t>>(rows_[kTypeDef] + 1, 0);
    for (uint32_t row = 0; row < rows_[kGenericParam]; ++row) {
      const uint32_t owner = CellValue(kGenericParam, row, 2);
      // The lowest bit of the owner tells a type (0) from a method (1), and the rest is the row: 6
      // means type 3. Parameters of generic methods are skipped.
      if ((owner & 1) == 0 && (owner >> 1) <= rows_[kTypeDef]) ++(*defined)[owner >> 1];
    }
    // The function also captures `this`, so it must not outlive the ImageCheck. It expects a tag
    // and row that TypeToken has accepted.
    return [this, defined](uint32_t tag, uint32_t row) -> std::optional<uint32_t> {
      if (tag == 0) return (*defined)[row];
      // A type specification has no arity of its own here, so the argument count goes unchecked.
      if (tag != 1) return std::nullopt;
      const uint32_t scope = CellValue(kTypeRef, row - 1, 0);
      if ((scope & 3) == 3) return std::nullopt;  // nested in another reference
      const uint32_t name = CellValue(kTypeRef, row - 1, 1);
      uint64_t end = name;
      while (end < strings_.Size() && *strings_.U8(end) != 0) ++end;
      uint64_t digits = end;
      while (digits > name && *strings_.U8(digits - 1) >= '0' && *strings_.U8(digits - 1) <= '9') --digits;
      // The digits must follow a backtick and number at most four. "List`1" gives 1; "Vector3"
      // gives none, because its digit follows a letter. Testing for the start of the name comes
      // before reading the character ahead of the digits.
      if (digits == end || digits == name || *strings_.U8(digits - 1) != '`' || end - digits > 4) return std::nullopt;
      uint32_t count = 0;
      for (uint64_t at = digits; at < end; ++at) count = count * 10 + (*strings_.U8(at) - '0');
      return count;
    };
  }

  // Every signature the runtime decodes is well formed.
  Problem Signatures() const {
    const SignatureCheck::Arity arity = Arities();
    // One row per kind of signature: the table, its blob column as a position in ColumnsOf, the
    // parser to run, and the word for the message. A change to a table's columns must be followed
    // here.
    struct Kind {
      uint8_t table;
      size_t column;
      bool (SignatureCheck::*check)();
      const char* what;
    };
    static constexpr Kind kKinds[] = {
        {kField, 2, &SignatureCheck::Field, "field"},
        {kMethodDef, 4, &SignatureCheck::Method, "method"},
        {kMemberRef, 2, &SignatureCheck::Member, "member reference"},
        {kStandAloneSig, 0, &SignatureCheck::StandAlone, "stand-alone"},
        {kProperty, 2, &SignatureCheck::Property, "property"},
        {kTypeSpec, 0, &SignatureCheck::TypeSpec, "type"},
        {kMethodSpec, 1, &SignatureCheck::MethodSpec, "method instance"},
    };
    // A custom attribute's value starts with its prolog, which the runtime asserts.
    for (uint32_t row = 0; row < rows_[kCustomAttribute]; ++row) {
      const auto blob = BlobOf(kCustomAttribute, row, 2);
      // An attribute without a blob is accepted. If there is one, it has to begin with the bytes
      // 01 00.
      if (blob && (blob->second - blob->first < 2 || blobs_.U16(blob->first) != 0x0001u))
        return "the value of custom attribute " + std::to_string(row + 1) + " is malformed";
    }
    for (const Kind& kind : kKinds) {
      for (uint32_t row = 0; row < rows_[kind.table]; ++row) {
        const auto blob = BlobOf(kind.table, row, kind.column);
        if (!blob)
          return "the " + std::string(kind.what) + " signature of row " + std::to_string(row + 1) + " is empty";
        // Each signature gets a fresh parser, since the read position and the depth belong to one
        // blob.
        SignatureCheck check(blobs_, blob->first, blob->second, rows_, arity);
        if (!(check.*kind.check)())
          return "the " + std::string(kind.what) + " signature of row " + std::to_string(row + 1) + " is malformed";
      }
    }
    return std::nullopt;
  }

  // A method's header and code lie inside one section, and so do the exception clauses after them.
  Problem MethodBodies() {
    for (uint32_t row = 0; row < rows_[kMethodDef]; ++row) {
      const uint64_t at = tableStart_[kMethodDef] + uint64_t{rowBytes_[kMethodDef]} * row;
      // The address is the first column of a method row, so it is read at the row's start.
      const uint32_t rva = *tables_.U32(at);
      // Address 0 means that the method has no body, as with abstract and internal-call methods.
      if (rva == 0) continue;
      if (Problem p = MethodBody(rva)) return "method " + std::to_string(row + 1) + ": " + *p;
    }
    return std::nullopt;
  }

  Problem MethodBody(uint32_t rva) const {
    const std::optional<uint64_t> first = Map(rva, 1);
    if (!first) return "its body lies outside the sections";
    const uint32_t header = *image_.U8(*first);
    if ((header & 3) == 2) {
      // The small header is one byte whose upper six bits are the code size: 0x2A has the low bits
      // 2 and a size of 10, so 11 bytes must lie in the section.
      if (!Map(rva, 1 + (header >> 2))) return "its code runs past its section";
      return std::nullopt;
    }
    if ((header & 3) != 3) return "its body header is malformed";
    const std::optional<uint64_t> fat = Map(rva, 12);
    if (!fat) return "its body header runs past its section";
    const uint32_t flags = *image_.U16(*fat);
    // The top four bits give the header length in 4-byte units, and 3 matches the 12 bytes mapped
    // above.
    if ((flags >> 12) != 3) return "its body header has the wrong size";
    const uint32_t codeSize = *image_.U32(*fat + 4), locals = *image_.U32(*fat + 8);
    // Header and code are mapped together from the start of the body, so they must share one
    // section.
    if (!Map(rva, 12 + uint64_t{codeSize})) return "its code runs past its section";
    if (locals != 0 &&
        ((locals >> 24) != kStandAloneSig || (locals & 0xFFFFFF) == 0 || (locals & 0xFFFFFF) > rows_[kStandAloneSig]))
      return "its locals signature token is invalid";
    // Without this flag nothing follows the code and the body is done.
    if (!(flags & 0x8)) return std::nullopt;
    // Extra sections follow the code, 4-byte aligned.
    uint64_t section = (uint64_t{rva} + 12 + codeSize + 3) / 4 * 4;
    // The limit stops a long chain of small sections from keeping the loop busy.
    for (int guard = 0; guard < 64; ++guard) {
      const std::optional<uint64_t> head = Map(section, 4);
      if (!head) return "its exception clauses lie outside the section";
      const uint32_t kind = *image_.U8(*head);
      // The wide form keeps a 24-bit size in the upper three bytes of the header, the narrow form
      // a single byte. The size includes the 4-byte header.
      const uint64_t size = kind & 0x40 ? (*image_.U32(*head) >> 8) : *image_.U8(*head + 1);
      // A size below 4 would not even cover the header, would wrap the subtraction below and, at
      // 0, would keep the loop in place.
      if (size < 4 || !Map(section, size)) return "its exception clauses run past the section";
      if (kind & 0x01) {
        // Each clause's protected and handler ranges lie inside the code.
        const bool wide = kind & 0x40;
        const uint64_t clause = wide ? 24 : 12;
        // After the header there must be whole clauses: one narrow clause makes a size of 4 + 12 =
        // 16, one wide clause 4 + 24 = 28.
        if ((size - 4) % clause != 0) return "its exception clauses are malformed";
        for (uint64_t at = *head + 4; at < *head + size; at += clause) {
          // The narrow form packs its fields at odd offsets, such as the handler start at 5, which
          // Reader handles byte by byte.
          const uint64_t tryStart = wide ? *image_.U32(at + 4) : *image_.U16(at + 2);
          const uint64_t tryLength = wide ? *image_.U32(at + 8) : *image_.U8(at + 4);
          const uint64_t handlerStart = wide ? *image_.U32(at + 12) : *image_.U16(at + 5);
          const uint64_t handlerLength = wide ? *image_.U32(at + 16) : *image_.U8(at + 7);
          // The sums are 64-bit, so a huge start and length cannot wrap to a value inside the
          // code. A range may end exactly at the code size.
          if (tryStart + tryLength > codeSize || handlerStart + handlerLength > codeSize)
            return "an exception clause lies outside its code";
        }
      }
      // Bit 0x80 says that another section follows; without it the body is complete.
      if (!(kind & 0x80)) return std::nullopt;
      section += (size + 3) / 4 * 4;
    }
    return "it has too many extra sections";
  }

  Reader image_;
  std::vector<Section> sections_;
  Reader metadata_{{}}, tables_{{}}, strings_{{}}, userStrings_{{}}, guids_{{}}, blobs_{{}};
  uint32_t stringBytes_ = 2, guidBytes_ = 2, blobBytes_ = 2;
  // Starts at zero, so a table absent from the image has no rows to walk, and an index into it is
  // refused as a missing row.
  std::array<uint32_t, kTableCount> rows_{};
  std::array<uint32_t, kTableCount> rowBytes_{};
  std::array<uint64_t, kTableCount> tableStart_{};
};

}  // namespace

// Builds a new ImageCheck for each call. The returned text is a copy, so it does not depend on the
// image's bytes.
std::string CheckAssemblyImage(std::span<const std::byte> image) { return ImageCheck(image).Run(); }

}  // namespace Runtime
