// Damaged assembly bytes give a clear, catchable error, never a crash, and leave the domain usable.

#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "runtime/class.h"
#include "runtime/fixture_support.h"
#include "runtime/method.h"

namespace Runtime::Testing {
namespace {

uint32_t U32(const std::vector<std::byte>& b, std::size_t at) {
  uint32_t v = 0;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}
uint16_t U16(const std::vector<std::byte>& b, std::size_t at) {
  uint16_t v = 0;
  std::memcpy(&v, b.data() + at, 2);
  return v;
}

// Where the metadata lies in the file: the CLI header (data directory 14) names it by address.
struct Range {
  std::size_t offset, size;
};
Range Metadata(const std::vector<std::byte>& image) {
  std::size_t pe = U32(image, 0x3c);
  std::size_t optional = pe + 24;
  std::size_t sections = optional + U16(image, pe + 20);
  auto fileOffset = [&](uint32_t rva) -> std::size_t {
    for (std::size_t s = 0; s < U16(image, pe + 6); ++s) {
      std::size_t at = sections + 40 * s;
      uint32_t va = U32(image, at + 12), size = U32(image, at + 16), raw = U32(image, at + 20);
      if (rva >= va && rva < va + size) return raw + (rva - va);
    }
    throw std::runtime_error("address outside every section");
  };
  std::size_t cli = fileOffset(U32(image, optional + 96 + 14 * 8));  // PE32 data directories start at 96
  return {fileOffset(U32(image, cli + 8)), U32(image, cli + 12)};
}

std::vector<std::byte> Random(std::size_t size, uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<std::byte> bytes(size);
  for (auto& b : bytes) b = static_cast<std::byte>(rng());
  return bytes;
}

std::vector<std::byte> Prefix(std::size_t size) {
  const auto& image = FixtureImage();
  return {image.begin(), image.begin() + static_cast<std::ptrdiff_t>(size)};
}

TEST(DamagedAssembly, GivesABadImageErrorAndTheDomainStaysUsable) {
  const auto& image = FixtureImage();
  Range metadata = Metadata(image);
  ASSERT_GT(metadata.size, 64u);
  ASSERT_LE(metadata.offset + metadata.size, image.size());

  std::vector<std::byte> badSignature = image;
  badSignature[metadata.offset] = std::byte{'X'};  // the metadata root starts with "BSJB"
  std::vector<std::byte> mzThenNoise = Random(image.size(), 11);
  mzThenNoise[0] = std::byte{'M'};
  mzThenNoise[1] = std::byte{'Z'};

  struct Case {
    const char* name;
    std::vector<std::byte> bytes;
  };
  const Case cases[] = {
      {"random bytes", Random(image.size(), 7)},
      {"a few random bytes", Random(40, 9)},
      {"random bytes behind an MZ mark", mzThenNoise},
      {"cut inside the PE headers", Prefix(200)},
      {"cut before the metadata", Prefix(metadata.offset)},
      {"cut in the middle of the metadata", Prefix(metadata.offset + metadata.size / 2)},
      {"cut just before the metadata ends", Prefix(metadata.offset + metadata.size - 1)},
      {"missing its last byte", Prefix(image.size() - 1)},
      {"metadata signature damaged", badSignature},
  };

  auto domain = Domain::Create("damaged");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      domain->LoadAssembly(c.bytes);
      ADD_FAILURE() << "damaged bytes loaded";
    } catch (const Engine::Exception& e) {
      EXPECT_EQ(e.Type(), "System.BadImageFormatException");
      EXPECT_EQ(e.Message().rfind("Cannot load the assembly", 0), 0u) << e.Message();
    }
  }
  EXPECT_THROW(domain->LoadAssembly(std::span<const std::byte>()), Engine::Exception);

  // Nothing was left half-loaded: the intact assembly loads and runs in the same domain.
  Assembly& hot = domain->LoadAssembly(image, FixtureSymbols());
  EXPECT_EQ(hot.FindClass("HotUpdateScripts.Maths")->FindMethod("Add", 2)->Invoke(nullptr, {20, 22}).Unbox<int32_t>(), 42);
}

TEST(DamagedAssembly, DamagedSymbolsAreRefusedWithTheAssembly) {
  auto domain = Domain::Create("damaged-symbols");
  std::vector<std::byte> symbols = FixtureSymbols();
  symbols.resize(symbols.size() / 2);
  for (auto& damaged : {Random(512, 3), symbols}) {
    try {
      domain->LoadAssembly(FixtureImage(), damaged);
      ADD_FAILURE() << "damaged symbols accepted";
    } catch (const Engine::Exception& e) {
      EXPECT_EQ(e.Type(), "System.BadImageFormatException") << e.Message();
    }
  }
  EXPECT_TRUE(domain->LoadAssembly(FixtureImage(), FixtureSymbols()).HasSymbols());
}

}  // namespace
}  // namespace Runtime::Testing
