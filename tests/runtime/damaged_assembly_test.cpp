// Damaged assembly bytes give a clear, catchable error, never a crash, and leave the domain usable.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <thread>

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
  EXPECT_EQ(hot.FindClass("HotUpdateScripts.Maths")->FindMethod("Add", 2)->Invoke(nullptr, {20, 22}).Unbox<int32_t>(),
            42);
}

// The image with `from` replaced by `to` (same length) at its first place inside the metadata.
std::vector<std::byte> Replaced(std::string_view from, std::string_view to) {
  std::vector<std::byte> image = FixtureImage();
  const Range metadata = Metadata(image);
  const auto begin = image.begin() + static_cast<std::ptrdiff_t>(metadata.offset);
  const auto found = std::search(begin, begin + static_cast<std::ptrdiff_t>(metadata.size), from.begin(), from.end(),
                                 [](std::byte b, char c) { return b == static_cast<std::byte>(c); });
  if (found == begin + static_cast<std::ptrdiff_t>(metadata.size)) throw std::runtime_error("no " + std::string(from));
  for (size_t i = 0; i < to.size(); ++i) found[static_cast<std::ptrdiff_t>(i)] = static_cast<std::byte>(to[i]);
  return image;
}

// The offset of the TypeDef row count in the tables stream.
std::size_t TypeDefRowCount(const std::vector<std::byte>& image) {
  const Range metadata = Metadata(image);
  const std::size_t versionLength = U32(image, metadata.offset + 12);
  std::size_t at = metadata.offset + 16 + versionLength + 4;
  for (;;) {  // the stream headers: offset, size, name padded to 4 bytes
    const std::size_t offset = U32(image, at);
    const char* name = reinterpret_cast<const char*>(image.data() + at + 8);
    if (std::string_view(name) == "#~") {
      const std::size_t tables = metadata.offset + offset;
      uint64_t valid = 0;
      std::memcpy(&valid, image.data() + tables + 8, 8);
      EXPECT_TRUE(valid & 4) << "a TypeDef table";
      return tables + 24 + 4 * static_cast<std::size_t>(__builtin_popcountll(valid & 3));
    }
    at += 8 + (std::strlen(name) + 4) / 4 * 4;
  }
}

// Damage inside the metadata that the runtime itself would stop the process on (an assertion) is found
// before it is used: the load fails with the usual error. (A type that does not resolve is found only once
// the runtime holds the image, so that domain keeps it; the start-up loads each attempt in a new domain.)
TEST(DamagedAssembly, MetadataDamageTheRuntimeWouldStopOnIsRefused) {
  std::vector<std::byte> moreTypes = FixtureImage();
  moreTypes[TypeDefRowCount(moreTypes) + 1] ^= std::byte{0x01};  // 256 more type rows than there are
  struct Case {
    const char* name;
    std::vector<std::byte> bytes;
  };
  const Case cases[] = {
      {"a referenced type renamed", Replaced(std::string_view("\0Object\0", 8), std::string_view("\0Pbject\0", 8))},
      {"a row count past the tables", moreTypes},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto domain = Domain::Create("metadata-damage");
    try {
      Assembly& loaded = domain->LoadAssembly(c.bytes);
      (void)loaded.Types();
      ADD_FAILURE() << "damaged metadata loaded";
    } catch (const Engine::Exception& e) {
      EXPECT_EQ(e.Type(), "System.BadImageFormatException");
      EXPECT_EQ(e.Message().rfind("Cannot load the assembly", 0), 0u) << e.Message();
    }
  }
  auto domain = Domain::Create("after-metadata-damage");
  Assembly& hot = domain->LoadAssembly(FixtureImage(), FixtureSymbols());
  EXPECT_EQ(hot.FindClass("HotUpdateScripts.Maths")->FindMethod("Add", 2)->Invoke(nullptr, {20, 22}).Unbox<int32_t>(),
            42);
}

// The child of the sweep below: loads the fixture with one byte changed (KAVRA_DAMAGE_AT, KAVRA_DAMAGE_XOR)
// and walks every type, its fields, methods and base type. Skipped when run on its own.
TEST(DamagedAssembly, SweepChild) {
  const char* at = std::getenv("KAVRA_DAMAGE_AT");
  if (!at) GTEST_SKIP() << "run by OneChangedMetadataByteNeverStopsTheProcess";
  std::vector<std::byte> image = FixtureImage();
  image[std::strtoul(at, nullptr, 10)] ^=
      static_cast<std::byte>(std::strtoul(std::getenv("KAVRA_DAMAGE_XOR"), nullptr, 10));
  auto domain = Domain::Create("sweep");
  try {
    Assembly& hot = domain->LoadAssembly(image);
    for (Class* type : hot.Types()) {
      (void)type->Fields();
      (void)type->Methods();
      (void)type->Parent();
    }
  } catch (const Engine::Exception&) {
  }
}

// Bytes all over the metadata changed one at a time, each in a child process (the runtime cannot be
// forked): none may stop or hang the process; each loads or fails with an error. The children run a few at
// a time, and each ends itself by alarm if it outlives its bound, so the sweep never outlasts its test.
TEST(DamagedAssembly, OneChangedMetadataByteNeverStopsTheProcess) {
  const Range metadata = Metadata(FixtureImage());
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  struct Damage {
    std::size_t at;
    int flip;
  };
  std::vector<Damage> damages;
  for (std::size_t at = metadata.offset; at < metadata.offset + metadata.size; at += 211)
    for (int flip : {0x01, 0x80}) damages.push_back({at, flip});

  constexpr unsigned kChildSeconds = 60;
  const std::size_t parallel = std::clamp<std::size_t>(std::thread::hardware_concurrency() / 2, 2, 8);
  std::map<pid_t, Damage> running;
  std::vector<std::string> stopped;
  std::size_t next = 0;
  while (next < damages.size() || !running.empty()) {
    while (next < damages.size() && running.size() < parallel) {
      const Damage damage = damages[next++];
      const pid_t child = fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        const std::string position = std::to_string(damage.at), value = std::to_string(damage.flip);
        setenv("KAVRA_DAMAGE_AT", position.c_str(), 1);
        setenv("KAVRA_DAMAGE_XOR", value.c_str(), 1);
        // Quiet, and no crash report files: the parent only reads the status.
        const int null = ::open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        alarm(kChildSeconds);  // kept across exec
        execl(self.c_str(), self.c_str(), "--gtest_filter=DamagedAssembly.SweepChild", static_cast<char*>(nullptr));
        _exit(127);
      }
      running.emplace(child, damage);
    }
    int status = 0;
    const pid_t ended = waitpid(-1, &status, 0);
    ASSERT_GT(ended, 0) << std::strerror(errno);
    const auto found = running.find(ended);
    if (found == running.end()) continue;
    const Damage damage = found->second;
    running.erase(found);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) continue;
    const bool hung = WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM;
    stopped.push_back(std::to_string(damage.at - metadata.offset) + "^" + std::to_string(damage.flip) +
                      (hung ? " (hung)" : ""));
  }
  EXPECT_TRUE(stopped.empty()) << "the process stopped for metadata bytes (offset^flip): "
                               << testing::PrintToString(stopped);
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
